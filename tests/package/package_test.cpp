// The Debian package that ./package.sh makes: its files in the places of
// Debian's games, its control fields, lintian's verdict, and the launcher of
// the unpacked package starting the game from an empty home folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::shellQuoted;

// The exit status of a shell command, -1 if it did not exit.
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KRAV_SANITIZED
    GTEST_SKIP() << "the package is built and tested once, in the build without sanitizers";
#endif
    for (const auto& f : fs::directory_iterator(KRAV_PACKAGE_DIR))
      if (f.path().extension() == ".deb") deb_ = f.path();
    ASSERT_FALSE(deb_.empty()) << "no package in " KRAV_PACKAGE_DIR;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  // Runs a command in the scratch folder; its output in out().
  int run(const std::string& command) const {
    return shell("cd " + shellQuoted(scratch_.string()) + " && " + command + " >" +
                 shellQuoted((scratch_ / "out").string()) + " 2>&1 </dev/null");
  }
  std::string out() const { return readFile(scratch_ / "out"); }

  fs::path deb_;
  fs::path scratch_ = test::freshFolder();
};

TEST_F(Package, TheFilesAreWhereDebiansGamesKeepThem) {
  ASSERT_EQ(run("dpkg-deb -c " + shellQuoted(deb_.string())), 0) << out();
  std::set<std::string> executables, files;
  for (const std::string& line : test::linesOf(out())) {
    std::istringstream fields(line);
    std::string mode, owner, size, date, time, path;
    fields >> mode >> owner >> size >> date >> time >> path;
    EXPECT_EQ(owner, "root/root") << line;
    if (mode[0] == 'd') {
      EXPECT_EQ(mode, "drwxr-xr-x") << line;
      continue;
    }
    ASSERT_EQ(path.rfind("./", 0), 0u) << line;
    path = path.substr(1);
    if (mode == "-rwxr-xr-x") executables.insert(path);
    else if (mode == "-rw-r--r--") files.insert(path);
    else ADD_FAILURE() << "unexpected mode: " << line;
  }
  EXPECT_EQ(executables, (std::set<std::string>{"/usr/games/vortanel", "/usr/games/vortanel-setup", "/usr/bin/kravtool",
                                                "/usr/lib/games/vortanel/KRAV", "/usr/lib/games/vortanel/KRAV-SET"}));
  std::set<std::string> expected = {
      "/usr/share/applications/vortanel.desktop",
      "/usr/share/applications/vortanel-setup.desktop",
      "/usr/share/metainfo/example.vortanel.vortanel.metainfo.xml",
      "/usr/share/icons/hicolor/scalable/apps/vortanel.svg",
      "/usr/share/man/man6/vortanel.6.gz",
      "/usr/share/man/man6/vortanel-setup.6.gz",
      "/usr/share/man/man1/kravtool.1.gz",
      "/usr/share/doc/vortanel/copyright",
      "/usr/share/doc/vortanel/changelog.gz",
      "/usr/lib/games/vortanel/game_folder.sh",  // sourced by the launchers
  };
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
    expected.insert("/usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                    "/apps/vortanel.png");
  for (const auto& shipped : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data"))
    expected.insert("/usr/share/games/vortanel/" + shipped.path().filename().string());
  EXPECT_EQ(expected.size(), 10u + 9u + 10u);
  EXPECT_EQ(files, expected);
}

TEST_F(Package, TheControlFieldsNameTheGameAndTheLibrariesItNeeds) {
  ASSERT_EQ(run("dpkg --print-architecture"), 0);
  const std::string arch = trimmed(out());
  EXPECT_EQ(deb_.filename().string(), "vortanel_" KRAV_VERSION "_" + arch + ".deb");
  const struct {
    const char* field;
    std::string value;
  } fields[] = {{"Package", "vortanel"}, {"Version", KRAV_VERSION}, {"Architecture", arch}, {"Section", "games"}};
  for (const auto& f : fields) {
    ASSERT_EQ(run("dpkg-deb -f " + shellQuoted(deb_.string()) + " " + f.field), 0) << out();
    EXPECT_EQ(trimmed(out()), f.value) << f.field;
  }
  // Depends, worked out from the programs' libraries.
  ASSERT_EQ(run("dpkg-deb -f " + shellQuoted(deb_.string()) + " Depends"), 0) << out();
  const std::string depends = out();
  for (const char* library : {"libc6 ", "libsdl2-2.0-0 ", "libpng16-16 ", "libstdc++6 "})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
}

// Each screenshot that the AppStream file names is drawn beside the package,
// for the home page: a 960 x 600 PNG.
TEST_F(Package, TheScreenshotsOfTheAppStreamFileAreDrawn) {
  const fs::path root = scratch_ / "root";
  ASSERT_EQ(run("dpkg-deb -x " + shellQuoted(deb_.string()) + " " + shellQuoted(root.string())), 0) << out();
  const std::string metainfo = readFile(root / "usr/share/metainfo/example.vortanel.vortanel.metainfo.xml");
  int shots = 0;
  for (std::size_t at = metainfo.find("<image>"); at != std::string::npos; at = metainfo.find("<image>", at + 1)) {
    const std::size_t end = metainfo.find("</image>", at);
    const std::string url = metainfo.substr(at + 7, end - at - 7);
    const std::string name = url.substr(url.rfind('/') + 1);
    EXPECT_EQ(url, "https://vortanel.example/screenshots/" + name);
    const std::string png = readFile(fs::path(KRAV_PACKAGE_DIR) / "screenshots" / name);
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\xc0\0\0\x02\x58", 8)) << name << " is 960 x 600";
    ++shots;
  }
  EXPECT_EQ(shots, 3);
}

// Lintian, Debian's package checker, offline: no error, and the warnings
// are only the one that a games package with a developers' tool in
// /usr/bin gets. Its whole report goes to the test's output.
TEST_F(Package, LintianFindsNoErrorAndOnlyTheKnownWarning) {
  const int status = run("lintian --tag-display-limit 0 --display-level '>=pedantic' --display-experimental " +
                         shellQuoted(deb_.string()));
  std::cout << "lintian " << deb_.filename().string() << ":\n" << out();
  EXPECT_NE(status, -1) << out();
  std::set<std::string> warnings;
  for (const std::string& line : test::linesOf(out())) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    if (line.rfind("W: ", 0) == 0) {
      std::istringstream words(line);
      std::string level, package, tag;
      words >> level >> package >> tag;
      warnings.insert(tag);
    }
  }
  EXPECT_EQ(warnings, (std::set<std::string>{"package-section-games-but-has-usr-bin"})) << out();
}

// The package unpacked into a folder of its own (as dpkg would put it under
// /): its launchers find the programs, kravtool and the data from where
// they are, prepare the game folder of an empty home and start the game
// (headless, as VORTANEL_HEADLESS asks) or answer the command line.
TEST_F(Package, TheUnpackedLaunchersStartTheGameFromAnEmptyHome) {
  const fs::path root = scratch_ / "root", home = scratch_ / "home";
  fs::create_directories(home);
  ASSERT_EQ(run("dpkg-deb -x " + shellQuoted(deb_.string()) + " " + shellQuoted(root.string())), 0) << out();
  const auto launch = [&](const std::string& launcher, const std::string& env, const std::string& args) {
    return run("env -i HOME=" + shellQuoted(home.string()) + " PATH=/usr/bin:/bin " + env + " " +
               shellQuoted((root / "usr/games" / launcher).string()) + " " + args);
  };
  std::ofstream(scratch_ / "keys") << "1 state\n16 shot title.png\n";
  ASSERT_EQ(launch("vortanel", "VORTANEL_HEADLESS=1",
                   "--keys " + shellQuoted((scratch_ / "keys").string()) + " --until 17 --state " +
                       shellQuoted((scratch_ / "state").string()) + " --shots " + shellQuoted(scratch_.string())),
            0)
      << out();
  const fs::path gameFolder = home / ".local/share/vortanel";
  int copied = 0;
  for (const auto& shipped : fs::directory_iterator(root / "usr/share/games/vortanel")) {
    ++copied;
    EXPECT_EQ(readFile(gameFolder / shipped.path().filename()), readFile(shipped.path())) << shipped.path();
  }
  EXPECT_EQ(copied, 10);
  // It read CLOCK.DLL (a factor of 100) and drew the title.
  EXPECT_NE(readFile(scratch_ / "state").find("\"speedFactor\":100,"), std::string::npos) << readFile(scratch_ / "state");
  EXPECT_TRUE(fs::exists(scratch_ / "title.png"));

  // The setup program, left with Esc, stores the calibration it read.
  std::ofstream(scratch_ / "setup-keys") << "1 key ESC\n2 key SPACE\n3 key SPACE\n";
  ASSERT_EQ(launch("vortanel-setup", "VORTANEL_HEADLESS=1",
                   "--keys " + shellQuoted((scratch_ / "setup-keys").string()) + " --until 10"),
            0)
      << out();
  EXPECT_EQ(readFile(gameFolder / "CLOCK.DLL"), readFile(root / "usr/share/games/vortanel/CLOCK.DLL"));

  // From a desktop: the command line answers before any window (the video
  // driver does not exist).
  EXPECT_EQ(launch("vortanel", "SDL_VIDEODRIVER=no-such-driver", "--version"), 0) << out();
  EXPECT_EQ(out(), "vortanel " KRAV_VERSION "\n");
  EXPECT_EQ(launch("vortanel-setup", "SDL_VIDEODRIVER=no-such-driver", "--scale 99"), 2) << out();
  EXPECT_EQ(test::linesOf(out()).at(0),
            "vortanel-setup: option '--scale' takes a whole number from 1 to 32, not '99'");
  // And without that switch the unpacked game opens its window (SDL's
  // offscreen driver) and runs until it is stopped.
  EXPECT_EQ(launch("vortanel", "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 2", ""), 124) << out();
  EXPECT_EQ(out().find("Hit any key"), std::string::npos) << out();
}

}  // namespace
}  // namespace krav
