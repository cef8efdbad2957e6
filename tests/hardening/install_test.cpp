// The installed game: cmake --install into a temporary prefix puts the
// programs, the launchers, the data, the desktop entries, the AppStream
// file, the icons and the manual pages in their places, and Debian's
// validators and man accept them; the launchers, started with an empty home
// folder, prepare the per-user game folder and run their program in it (on
// the headless host, through kravtool run, as VORTANEL_HEADLESS asks) and
// answer the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The exit status of a shell command, -1 if it did not exit.
int shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One installation into a fresh prefix for the whole suite, and a fresh,
// empty home folder for each test.
class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new fs::path(test::freshFolder());
    installStatus_ = shell("\"" CMAKE_COMMAND "\" --install \"" KRAV_BUILD_DIR "\" --prefix \"" + prefix_->string() +
                           "\" >\"" + (*prefix_ / "install.log").string() + "\" 2>&1");
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    fs::remove_all(*prefix_, ignored);
    delete prefix_;
  }
  void SetUp() override { ASSERT_EQ(installStatus_, 0) << readFile(*prefix_ / "install.log"); }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
  }

  static const fs::path& prefix() { return *prefix_; }
  fs::path gameFolder() const { return home_ / ".local/share/vortanel"; }

  // Runs a launcher with nothing of the environment but an empty home, the
  // system's PATH and the headless switch; `args` go to kravtool run.
  int launch(const std::string& launcher, const std::string& args, const std::string& extraEnv = "") const {
    return shell("cd \"" + home_.string() + "\" && env -i HOME=\"" + home_.string() +
                 "\" PATH=/usr/bin:/bin VORTANEL_HEADLESS=1 " + extraEnv + " \"" +
                 (prefix() / "bin" / launcher).string() + "\" " + args + " >\"" + (home_ / "run.log").string() +
                 "\" 2>&1");
  }
  std::string runLog() const { return readFile(home_ / "run.log"); }
  // Runs a launcher as from a desktop, with a video driver that does not
  // exist, so that opening a window would fail; its output goes to out() and err().
  int command(const std::string& launcher, const std::string& args) const {
    return shell("cd \"" + home_.string() + "\" && env -i HOME=\"" + home_.string() +
                 "\" PATH=/usr/bin:/bin SDL_VIDEODRIVER=no-such-driver \"" + (prefix() / "bin" / launcher).string() +
                 "\" " + args + " >\"" + (home_ / "out").string() + "\" 2>\"" + (home_ / "err").string() + "\"");
  }
  std::string out() const { return readFile(home_ / "out"); }
  // The AppStream file, named after the game's component id.
  static fs::path metainfo() {
    for (const auto& f : fs::directory_iterator(prefix() / "share/metainfo"))
      if (f.path().string().ends_with(".metainfo.xml")) return f.path();
    return {};
  }
  std::string err() const { return readFile(home_ / "err"); }
  // A key script and the files the run writes go beside the home folder.
  fs::path scratch(const std::string& name) const { return home_.parent_path() / (home_.filename().string() + name); }

  fs::path home_ = test::freshFolder();

 private:
  static inline fs::path* prefix_ = nullptr;
  static inline int installStatus_ = -1;
};

bool executable(const fs::path& p) { return ::access(p.c_str(), X_OK) == 0 && fs::is_regular_file(p); }

TEST_F(Installed, EverythingIsInItsUsualPlace) {
  for (const char* program : {"bin/vortanel", "bin/vortanel-setup", "bin/kravtool", "libexec/vortanel/KRAV",
                              "libexec/vortanel/KRAV-SET"})
    EXPECT_TRUE(executable(prefix() / program)) << program;
  // Every shipped data file, byte for byte.
  int files = 0;
  for (const auto& shipped : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data")) {
    ++files;
    EXPECT_EQ(readFile(prefix() / "share/vortanel" / shipped.path().filename()), readFile(shipped.path()))
        << shipped.path().filename();
  }
  EXPECT_EQ(files, 10);
  const struct {
    const char* file;
    const char* exec;
  } entries[] = {{"vortanel.desktop", "Exec=vortanel\n"}, {"vortanel-setup.desktop", "Exec=vortanel-setup\n"}};
  for (const auto& e : entries) {
    const std::string text = readFile(prefix() / "share/applications" / e.file);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << e.file;
    EXPECT_NE(text.find(e.exec), std::string::npos) << e.file;
    EXPECT_NE(text.find("Icon=vortanel\n"), std::string::npos) << e.file;
  }
  // The icon: an RGBA PNG of each usual size, and the scalable one.
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
    const std::string dim = std::to_string(size) + "x" + std::to_string(size);
    const std::string icon = readFile(prefix() / "share/icons/hicolor" / dim / "apps/vortanel.png");
    ASSERT_GT(icon.size(), 33u) << dim;
    EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n") << dim;
    const std::string side{'\0', '\0', static_cast<char>(size >> 8), static_cast<char>(size & 0xFF)};
    EXPECT_EQ(icon.substr(16, 8), side + side) << dim;
    EXPECT_EQ(icon[25], 6) << dim << ": colour type RGBA";
  }
  EXPECT_EQ(readFile(prefix() / "share/icons/hicolor/scalable/apps/vortanel.svg").rfind("<?xml", 0), 0u);
  EXPECT_TRUE(fs::is_regular_file(metainfo())) << metainfo();
  for (const char* page : {"share/man/man6/vortanel.6.gz", "share/man/man6/vortanel-setup.6.gz",
                           "share/man/man1/kravtool.1.gz"})
    EXPECT_EQ(readFile(prefix() / page).substr(0, 2), "\x1f\x8b") << page << " is gzip";
}

// desktop-file-validate and appstreamcli (offline) accept the menu entries
// and the AppStream file without a complaint.
TEST_F(Installed, TheValidatorsAcceptTheDesktopEntriesAndTheAppStreamFile) {
  const fs::path log = home_ / "validate.log";
  for (const char* entry : {"vortanel.desktop", "vortanel-setup.desktop"}) {
    EXPECT_EQ(shell("desktop-file-validate \"" + (prefix() / "share/applications" / entry).string() + "\" >\"" +
                    log.string() + "\" 2>&1"),
              0)
        << entry << ": " << readFile(log);
    EXPECT_EQ(readFile(log), "") << entry;
  }
  EXPECT_EQ(shell("appstreamcli validate --no-net --no-color \"" + metainfo().string() + "\" >\"" + log.string() +
                  "\" 2>&1"),
            0)
      << readFile(log);
  // The one remark left: the placeholder domain's top-level name is unknown to it.
  const std::string report = readFile(log);
  for (const char* level : {"E: ", "W: "}) EXPECT_EQ(report.find(level), std::string::npos) << report;
}

// The manual pages as man shows them: no warning from man or groff, every
// section they promise, every option of the programs' usage and every
// command of kravtool's.
TEST_F(Installed, TheManualPagesShowWithoutWarningsAndCoverTheCommandLines) {
  const auto show = [&](const std::string& page, std::string& warnings) {
    const fs::path out = home_ / "man.txt", err = home_ / "man.err";
    const int status = shell("MANWIDTH=200 MANROFFOPT=-rHY=0 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l \"" +
                             (prefix() / page).string() + "\" >\"" + out.string() + "\" 2>\"" + err.string() + "\"");
    warnings = readFile(err);
    EXPECT_EQ(status, 0) << page << ": " << warnings;
    return readFile(out);
  };
  // The options that a usage text names: every word "--name", each once.
  const auto options = [](const std::string& text) {
    std::set<std::string> found;
    const std::regex option("(^|[^-A-Za-z0-9])(--[a-z][a-z-]*)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option); it != std::sregex_iterator(); ++it)
      found.insert((*it)[2]);
    return found;
  };
  const struct {
    const char* page;
    const char* launcher;
    std::vector<std::string> sections;
  } pages[] = {
      {"share/man/man6/vortanel.6.gz", "vortanel",
       {"SYNOPSIS", "OPTIONS", "KEYS", "WINDOW KEYS", "GAME CONTROLLERS", "ENVIRONMENT", "FILES", "EXIT STATUS",
        "KRAV_SCALE", "KRAV_FULLSCREEN", "KRAV_MUTE", "KRAV_FILTER", "XDG_DATA_HOME", "VORTANEL_HEADLESS", "KRAV.REC",
        "CLOCK.DLL", "krav.LTR", "krav.hlp", "Alt+Enter", "F11", "F12", "Ctrl+M"}},
      {"share/man/man6/vortanel-setup.6.gz", "vortanel-setup",
       {"SYNOPSIS", "OPTIONS", "KEYS", "WINDOW KEYS", "GAME CONTROLLERS", "ENVIRONMENT", "FILES", "CLOCK.DLL"}},
  };
  for (const auto& p : pages) {
    std::string warnings;
    const std::string text = show(p.page, warnings);
    EXPECT_EQ(warnings, "") << p.page;
    for (const auto& word : p.sections) EXPECT_NE(text.find(word), std::string::npos) << p.page << ": " << word;
    ASSERT_EQ(command(p.launcher, "--help"), 0) << err();
    EXPECT_EQ(options(out()).size(), 9u) << out();
    for (const auto& option : options(out()))
      EXPECT_NE(text.find(option), std::string::npos) << p.page << " lacks " << option;
  }
  std::string warnings;
  const std::string text = show("share/man/man1/kravtool.1.gz", warnings);
  EXPECT_EQ(warnings, "");
  // kravtool's usage: one command a line, "  NAME ARGS".
  const test::ToolRun usage = test::runProgram((prefix() / "bin/kravtool").string(), {}, home_);
  int commands = 0;
  for (const std::string& line : test::linesOf(usage.err)) {
    if (line.size() < 3 || line[0] != ' ' || line[2] == ' ') continue;
    const std::string name = line.substr(2, line.find(' ', 2) - 2);
    ++commands;
    EXPECT_NE(text.find("kravtool " + name + " "), std::string::npos) << "kravtool.1 lacks " << name;
  }
  EXPECT_EQ(commands, 8) << usage.err;
  EXPECT_EQ(options(usage.err).size(), 13u) << usage.err;
  for (const std::string& option : options(usage.err))
    EXPECT_NE(text.find(option), std::string::npos) << "kravtool.1 lacks " << option;
  for (const char* word : {"KEY SCRIPTS", "EXIT STATUS", "press SHIFT", "shot", "state", "quit"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
}

// The launchers pass the command line on: help and version on standard
// output, a bad option named in one line with the usage and status 2 — and
// no window, which the video driver that does not exist would refuse.
TEST_F(Installed, TheLaunchersAnswerTheCommandLineWithoutAWindow) {
  for (const char* launcher : {"vortanel", "vortanel-setup"}) {
    EXPECT_EQ(command(launcher, "--help"), 0) << err();
    EXPECT_EQ(out().rfind(std::string("Usage: ") + launcher + " [OPTION]...\n", 0), 0u) << out();
    EXPECT_EQ(command(launcher, "--version"), 0) << err();
    EXPECT_EQ(out(), std::string(launcher) + " " KRAV_VERSION "\n");
    for (const char* bad : {"--scale 0", "--frobnicate", "--mute=yes"}) {
      EXPECT_EQ(command(launcher, bad), 2) << launcher << " " << bad << ": " << err();
      const std::vector<std::string> lines = test::linesOf(err());
      ASSERT_GE(lines.size(), 2u) << bad;
      EXPECT_EQ(lines[0].rfind(std::string(launcher) + ": ", 0), 0u) << lines[0];
      EXPECT_EQ(lines[1], std::string("Usage: ") + launcher + " [OPTION]...");
      EXPECT_EQ(out(), "");
    }
  }
}

TEST_F(Installed, TheGameStartsFromAnEmptyHomeAndKeepsThePlayersFiles) {
  writeFile(scratch(".keys"), "1 state\n16 shot title.png\n");
  const std::string args = "--keys \"" + scratch(".keys").string() + "\" --until 17 --state \"" +
                           scratch(".state").string() + "\" --shots \"" + home_.string() + "\"";
  ASSERT_EQ(launch("vortanel", args), 0) << runLog();
  for (const auto& shipped : fs::directory_iterator(prefix() / "share/vortanel"))
    EXPECT_EQ(readFile(gameFolder() / shipped.path().filename()), readFile(shipped.path()))
        << shipped.path().filename();
  // The program found its data there: start-up read CLOCK.DLL (10000, a
  // factor of 100) and the title was drawn.
  EXPECT_NE(readFile(scratch(".state")).find("\"speedFactor\":100,"), std::string::npos) << readFile(scratch(".state"));
  EXPECT_TRUE(fs::exists(home_ / "title.png"));

  // The player's records and calibration stay; the other files come anew.
  const std::string records = readFile(prefix() / "share/vortanel/KRAV.REC");
  std::string playersRecords = records;
  playersRecords[0] = 'Z';
  writeFile(gameFolder() / "KRAV.REC", playersRecords);
  writeFile(gameFolder() / "CLOCK.DLL", " 300 \r\n");
  writeFile(gameFolder() / "krav.hlp", "damaged");
  ASSERT_EQ(launch("vortanel", args), 0) << runLog();
  EXPECT_EQ(readFile(gameFolder() / "KRAV.REC"), playersRecords);
  EXPECT_EQ(readFile(gameFolder() / "CLOCK.DLL"), " 300 \r\n");
  EXPECT_EQ(readFile(gameFolder() / "krav.hlp"), readFile(prefix() / "share/vortanel/krav.hlp"));
  EXPECT_NE(readFile(scratch(".state")).find("\"speedFactor\":3,"), std::string::npos) << readFile(scratch(".state"));
}

TEST_F(Installed, TheSetupProgramRunsInTheFolderXdgDataHomeNames) {
  const fs::path dataHome = home_ / "data-home";
  // Esc leaves the menu, the program stores CLOCK.DLL and says goodbye.
  writeFile(scratch(".keys"), "1 key ESC\n2 key SPACE\n3 key SPACE\n");
  ASSERT_EQ(launch("vortanel-setup", "--keys \"" + scratch(".keys").string() + "\" --until 10",
                   "XDG_DATA_HOME=\"" + dataHome.string() + "\""),
            0)
      << runLog();
  EXPECT_FALSE(fs::exists(gameFolder()));
  EXPECT_EQ(readFile(dataHome / "vortanel/CLOCK.DLL"), readFile(prefix() / "share/vortanel/CLOCK.DLL"));
  EXPECT_TRUE(fs::exists(dataHome / "vortanel/KRAV.REC"));
}

// Without the headless switch the launcher starts the installed KRAV in a
// window (SDL's offscreen driver here). Two seconds later it is still
// running and has not taken its failure path: a program that lacked its data
// would have printed its failure and waited for a key.
TEST_F(Installed, TheLauncherStartsTheInstalledProgram) {
  const std::string command = "env -i HOME=\"" + home_.string() +
                              "\" PATH=/usr/bin:/bin SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 2 \"" +
                              (prefix() / "bin/vortanel").string() + "\" >\"" + (home_ / "run.log").string() + "\" 2>&1";
  EXPECT_EQ(shell(command), 124) << runLog();
  EXPECT_EQ(runLog().find("Hit any key to return to system"), std::string::npos) << runLog();
  EXPECT_TRUE(fs::exists(gameFolder() / "KRAV.REC"));
}

// The launchers' preparation of the game folder under the ways people start
// them: two at once (each copy is its own temporary, renamed into place),
// through a link of their own, with an XDG_DATA_HOME that is no absolute path
// (ignored), and with a link of someone else's in a shipped file's place
// (replaced, not written through).
TEST_F(Installed, TheLaunchersPrepareTheFolderHoweverTheyAreStarted) {
  const std::string quick = "--until 1";
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::error_code ignored;
    fs::remove_all(gameFolder(), ignored);
    const std::string one = "env -i HOME=\"" + home_.string() + "\" PATH=/usr/bin:/bin VORTANEL_HEADLESS=1 \"" +
                            (prefix() / "bin/vortanel").string() + "\" " + quick + " >/dev/null 2>&1";
    EXPECT_EQ(shell("(" + one + ") & (" + one + ") & wait %1 && wait %2"), 0);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(gameFolder())) ++entries;
    EXPECT_EQ(entries, 10) << "the ten data files and no temporary";
  }

  fs::create_directories(home_ / "bin");
  fs::create_symlink(prefix() / "bin/vortanel", home_ / "bin/vortanel");
  EXPECT_EQ(shell("cd / && env -i HOME=\"" + home_.string() + "\" PATH=/usr/bin:/bin VORTANEL_HEADLESS=1 \"" +
                  (home_ / "bin/vortanel").string() + "\" " + quick + " >\"" + (home_ / "run.log").string() + "\" 2>&1"),
            0)
      << runLog();

  const fs::path elsewhere = scratch(".elsewhere");
  writeFile(elsewhere, "somebody's file");
  fs::remove(gameFolder() / "krav.hlp");
  fs::create_symlink(elsewhere, gameFolder() / "krav.hlp");
  ASSERT_EQ(launch("vortanel", quick, "XDG_DATA_HOME=relative/data"), 0) << runLog();
  EXPECT_FALSE(fs::exists(home_ / "relative")) << "a relative XDG_DATA_HOME is ignored";
  EXPECT_EQ(readFile(elsewhere), "somebody's file");
  EXPECT_FALSE(fs::is_symlink(gameFolder() / "krav.hlp"));
  EXPECT_EQ(readFile(gameFolder() / "krav.hlp"), readFile(prefix() / "share/vortanel/krav.hlp"));
  fs::remove(elsewhere);
}

// The player's own link in place of the records (to keep them in a synced
// folder) is the player's records, even while it leads nowhere: the
// launcher never puts the shipped table there.
TEST_F(Installed, APlayersLinkedRecordsAreLeftAsTheyAre) {
  fs::create_directories(gameFolder());
  const fs::path synced = scratch(".synced");
  fs::create_symlink(synced / "KRAV.REC", gameFolder() / "KRAV.REC");
  ASSERT_EQ(launch("vortanel", "--until 1"), 1) << "the records cannot be read: " << runLog();
  EXPECT_TRUE(fs::is_symlink(gameFolder() / "KRAV.REC"));
  EXPECT_FALSE(fs::exists(synced));
}

}  // namespace
}  // namespace krav
