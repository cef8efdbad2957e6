// The Debian packages that ./package.sh makes, vortanel (the game) and
// vortanel-tools (kravtool), and its source tarball: their files in the
// places of Debian's games, their control fields, the one version and date
// they name, lintian's verdict, and the launchers of the unpacked packages
// starting the game from an empty home folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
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

const fs::path kSource = KRAV_SOURCE_DIR;

class Package : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KRAV_SANITIZED
    GTEST_SKIP() << "the package is built and tested once, in the build without sanitizers";
#endif
    for (const auto& f : fs::directory_iterator(KRAV_PACKAGE_DIR)) {
      const std::string name = f.path().filename();
      if (name.rfind("vortanel_", 0) == 0 && f.path().extension() == ".deb") game_ = f.path();
      if (name.rfind("vortanel-tools_", 0) == 0 && f.path().extension() == ".deb") tools_ = f.path();
    }
    ASSERT_FALSE(game_.empty()) << "no package vortanel in " KRAV_PACKAGE_DIR;
    ASSERT_FALSE(tools_.empty()) << "no package vortanel-tools in " KRAV_PACKAGE_DIR;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(scratch_, ignored);
  }

  // Runs a command in the scratch folder; its output in out().
  int run(const std::string& command) const {
    return shell("cd " + shellQuoted(scratch_.string()) + " && { " + command + "\n} >" +
                 shellQuoted((scratch_ / "out").string()) + " 2>&1 </dev/null");
  }
  std::string out() const { return readFile(scratch_ / "out"); }
  std::string field(const fs::path& deb, const std::string& name) const {
    EXPECT_EQ(run("dpkg-deb -f " + shellQuoted(deb.string()) + " " + name), 0) << out();
    return trimmed(out());
  }
  // Both packages unpacked into root(), as dpkg would put them under /.
  void unpack() const {
    for (const fs::path& deb : {game_, tools_})
      ASSERT_EQ(run("dpkg-deb -x " + shellQuoted(deb.string()) + " " + shellQuoted(root().string())), 0) << out();
  }
  fs::path root() const { return scratch_ / "root"; }
  // The top changelog entry's time, as dpkg-parsechangelog reads it.
  std::string changelog(const std::string& what) const {
    EXPECT_EQ(run("dpkg-parsechangelog -l " + shellQuoted((kSource / "install/changelog").string()) + " -S " + what),
              0)
        << out();
    return trimmed(out());
  }
  std::string appId() const {
    for (const auto& f : fs::directory_iterator(root() / "usr/share/metainfo"))
      return f.path().filename().string().substr(0, f.path().filename().string().size() - 13);  // .metainfo.xml
    return "";
  }

  fs::path game_, tools_;
  fs::path scratch_ = test::freshFolder();
};

TEST_F(Package, TheFilesAreWhereDebiansGamesKeepThemAndDatedByTheChangelog) {
  ASSERT_EQ(run("date -u -d @" + changelog("Timestamp") + " '+%F %H:%M'"), 0);
  const std::string released = trimmed(out());
  // The game's id names its entries and AppStream file.
  unpack();
  const std::string id = appId();
  std::set<std::string> gameFiles = {
      "/usr/share/applications/" + id + ".desktop",
      "/usr/share/applications/" + id + ".setup.desktop",
      "/usr/share/metainfo/" + id + ".metainfo.xml",
      "/usr/share/icons/hicolor/scalable/apps/vortanel.svg",
      "/usr/share/man/man6/vortanel.6.gz",
      "/usr/share/man/man6/vortanel-setup.6.gz",
      "/usr/share/doc/vortanel/copyright",
      "/usr/share/doc/vortanel/changelog.gz",
      "/usr/share/doc/vortanel/README.md.gz",
      "/usr/lib/games/vortanel/game_folder.sh",  // sourced by the launchers
  };
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512})
    gameFiles.insert("/usr/share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                     "/apps/vortanel.png");
  for (const auto& shipped : fs::directory_iterator(kSource / "data"))
    gameFiles.insert("/usr/share/games/vortanel/" + shipped.path().filename().string());
  // The player's guides and their pictures, where the source has them.
  for (const auto& doc : fs::directory_iterator(kSource / "docs")) {
    const std::string name = doc.path().filename();
    if (name.rfind("guide", 0) == 0 && doc.path().extension() == ".md")
      gameFiles.insert("/usr/share/doc/vortanel/" + name + (fs::file_size(doc.path()) > 4096 ? ".gz" : ""));
  }
  if (fs::is_directory(kSource / "docs/guide"))
    for (const auto& picture : fs::recursive_directory_iterator(kSource / "docs/guide"))
      if (picture.is_regular_file())
        gameFiles.insert("/usr/share/doc/vortanel/guide/" + fs::relative(picture.path(), kSource / "docs/guide").string());
  const struct {
    fs::path deb;
    std::set<std::string> executables, files;
  } packages[] = {
      {game_,
       {"/usr/games/vortanel", "/usr/games/vortanel-setup", "/usr/lib/games/vortanel/KRAV",
        "/usr/lib/games/vortanel/KRAV-SET"},
       gameFiles},
      {tools_,
       {"/usr/bin/kravtool"},
       {"/usr/share/man/man1/kravtool.1.gz", "/usr/share/doc/vortanel-tools/copyright",
        "/usr/share/doc/vortanel-tools/changelog.gz"}},
  };
  for (const auto& p : packages) {
    SCOPED_TRACE(p.deb.filename());
    ASSERT_EQ(run("TZ=UTC dpkg-deb -c " + shellQuoted(p.deb.string())), 0) << out();
    std::set<std::string> executables, files;
    for (const std::string& line : test::linesOf(out())) {
      std::istringstream fields(line);
      std::string mode, owner, size, date, time, path;
      fields >> mode >> owner >> size >> date >> time >> path;
      EXPECT_EQ(owner, "root/root") << line;
      EXPECT_EQ(date + " " + time, released) << line;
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
    EXPECT_EQ(executables, p.executables);
    EXPECT_EQ(files, p.files);
  }
}

TEST_F(Package, TheControlFieldsNameEachPackageTheFontAndTheLibraries) {
  ASSERT_EQ(run("dpkg --print-architecture"), 0);
  const std::string arch = trimmed(out());
  ASSERT_EQ(run("dpkg-query -W -f='${source:Package} (= ${source:Version})' console-data"), 0) << out();
  const std::string font = trimmed(out());
  const struct {
    fs::path deb;
    std::string name, section, suggests;
  } packages[] = {{game_, "vortanel", "games", "vortanel-tools"}, {tools_, "vortanel-tools", "devel", "vortanel"}};
  for (const auto& p : packages) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.deb.filename().string(), p.name + "_" KRAV_VERSION "_" + arch + ".deb");
    const std::map<std::string, std::string> fields = {{"Package", p.name},     {"Version", KRAV_VERSION},
                                                       {"Architecture", arch},  {"Section", p.section},
                                                       {"Suggests", p.suggests}, {"Built-Using", font},
                                                       {"Homepage", ""}};  // none configured: none made up
    for (const auto& [name, value] : fields) EXPECT_EQ(field(p.deb, name), value) << name;
    // Depends, worked out from the programs' libraries.
    const std::string depends = field(p.deb, "Depends");
    for (const char* library : {"libc6 ", "libsdl2-2.0-0 ", "libpng16-16 ", "libstdc++6 "})
      EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  }
}

// One version and one date in all that names the release: what the game's
// --version prints, the manual pages' headers, the AppStream file's first
// release and the changelog's top entry.
TEST_F(Package, TheVersionAndTheDateComeFromOneSource) {
  unpack();
  ASSERT_EQ(run("env -i PATH=/usr/bin:/bin " + shellQuoted((root() / "usr/games/vortanel").string()) + " --version"),
            0)
      << out();
  const std::string printed = trimmed(out());
  ASSERT_EQ(printed.rfind("vortanel ", 0), 0u) << printed;
  const std::string version = printed.substr(9);
  EXPECT_EQ(version, changelog("Version"));
  ASSERT_EQ(run("date -u -d @" + changelog("Timestamp") + " +%F"), 0);
  const std::string date = trimmed(out());
  for (const char* page :
       {"usr/share/man/man6/vortanel.6.gz", "usr/share/man/man6/vortanel-setup.6.gz", "usr/share/man/man1/kravtool.1.gz"}) {
    ASSERT_EQ(run("gunzip -c " + shellQuoted((root() / page).string()) + " | grep '^\\.TH'"), 0) << page;
    EXPECT_NE(out().find(" " + date + " \"vortanel " + version + "\" "), std::string::npos) << page << ": " << out();
  }
  const std::string xml = readFile(root() / "usr/share/metainfo" / (appId() + ".metainfo.xml"));
  EXPECT_NE(xml.find("<releases>\n    <release version=\"" + version + "\" date=\"" + date + "\">"), std::string::npos)
      << xml;
}

// Without a home page the AppStream file names no address and no
// screenshot; the screenshots are drawn all the same, for a packager who
// has a home page to put them on: a 960 x 600 PNG each.
TEST_F(Package, TheAppStreamFileNamesNoAddressAndTheScreenshotsAreDrawn) {
  unpack();
  const std::string xml = readFile(root() / "usr/share/metainfo" / (appId() + ".metainfo.xml"));
  for (const char* element : {"<url", "<screenshot", "<image>", "example"})
    EXPECT_EQ(xml.find(element), std::string::npos) << element;
  for (const char* element : {"<languages>\n    <lang>pt</lang>\n  </languages>", "<content_rating type=\"oars-1.1\""})
    EXPECT_NE(xml.find(element), std::string::npos) << element;
  for (const char* name : {"title.png", "flight.png", "records.png"}) {
    const std::string png = readFile(fs::path(KRAV_PACKAGE_DIR) / "screenshots" / name);
    ASSERT_GT(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x03\xc0\0\0\x02\x58", 8)) << name << " is 960 x 600";
  }
}

// Lintian, Debian's package checker, offline, on both packages: no error
// and no warning. Its whole report goes to the test's output.
TEST_F(Package, LintianFindsNoErrorAndNoWarning) {
  // Its temporary files go into the scratch folder, which goes with the test.
  const int status = run("TMPDIR=" + shellQuoted(scratch_.string()) + " lintian --tag-display-limit 0 --display-level '>=pedantic' --display-experimental " +
                         shellQuoted(game_.string()) + " " + shellQuoted(tools_.string()));
  std::cout << "lintian:\n" << out();
  EXPECT_NE(status, -1) << out();
  for (const std::string& line : test::linesOf(out())) {
    EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    EXPECT_NE(line.rfind("W: ", 0), 0u) << line;
  }
}

// The source tarball: the commit as git holds it, in vortanel-VERSION/.
TEST_F(Package, TheSourceTarballHoldsTheCommitUnderItsVersion) {
  const fs::path tarball = fs::path(KRAV_PACKAGE_DIR) / "vortanel-" KRAV_VERSION ".tar.gz";
  if (!fs::exists(kSource / ".git")) GTEST_SKIP() << "not a git checkout: no tarball is made";
  ASSERT_EQ(run("tar -tzf " + shellQuoted(tarball.string())), 0) << out();
  const std::vector<std::string> names = test::linesOf(out());
  const std::set<std::string> listed(names.begin(), names.end());
  for (const char* file : {"CMakeLists.txt", "package.sh", "install/changelog", "data/KRAV.REC", "docs/man/vortanel.6"})
    EXPECT_TRUE(listed.count(std::string("vortanel-" KRAV_VERSION "/") + file)) << file;
  for (const std::string& name : names) EXPECT_EQ(name.rfind("vortanel-" KRAV_VERSION "/", 0), 0u) << name;
  ASSERT_EQ(run("git -C " + shellQuoted(kSource.string()) + " ls-tree -r --name-only HEAD | wc -l"), 0);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.back() != '/'; }),
            std::stol(out()));
}

// The packages unpacked into a folder of their own (as dpkg would put them
// under /): the launchers find the programs, kravtool and the data from
// where they are, prepare the game folder of an empty home and start the
// game (headless, as VORTANEL_HEADLESS asks) or answer the command line.
TEST_F(Package, TheUnpackedLaunchersStartTheGameFromAnEmptyHome) {
  const fs::path home = scratch_ / "home";
  fs::create_directories(home);
  unpack();
  const auto launch = [&](const std::string& launcher, const std::string& env, const std::string& args) {
    return run("env -i HOME=" + shellQuoted(home.string()) + " PATH=/usr/bin:/bin " + env + " " +
               shellQuoted((root() / "usr/games" / launcher).string()) + " " + args);
  };
  std::ofstream(scratch_ / "keys") << "1 state\n16 shot title.png\n";
  ASSERT_EQ(launch("vortanel", "VORTANEL_HEADLESS=1",
                   "--keys " + shellQuoted((scratch_ / "keys").string()) + " --until 17 --state " +
                       shellQuoted((scratch_ / "state").string()) + " --shots " + shellQuoted(scratch_.string())),
            0)
      << out();
  const fs::path gameFolder = home / ".local/share/vortanel";
  int copied = 0;
  for (const auto& shipped : fs::directory_iterator(root() / "usr/share/games/vortanel")) {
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
  EXPECT_EQ(readFile(gameFolder / "CLOCK.DLL"), readFile(root() / "usr/share/games/vortanel/CLOCK.DLL"));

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

  // Without vortanel-tools the headless switch says which package it needs.
  fs::remove(root() / "usr/bin/kravtool");
  EXPECT_EQ(launch("vortanel", "VORTANEL_HEADLESS=1", "--until 1"), 1);
  EXPECT_NE(out().find("(it comes with the package vortanel-tools)"), std::string::npos) << out();
}

}  // namespace
}  // namespace krav
