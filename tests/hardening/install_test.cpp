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

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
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
    fs::remove_all(scratch_, ignored);
    fs::remove_all(talk_, ignored);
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
  // exist, so that opening a window would fail; its output goes to out() and
  // err(), beside the home folder. Without `home` the environment has no HOME.
  int command(const std::string& launcher, const std::string& args, bool home = true) const {
    return shell("cd \"" + talk_.string() + "\" && env -i " + (home ? "HOME=\"" + home_.string() + "\" " : "") +
                 "PATH=/usr/bin:/bin SDL_VIDEODRIVER=no-such-driver \"" + (prefix() / "bin" / launcher).string() +
                 "\" " + args + " >\"" + (talk_ / "out").string() + "\" 2>\"" + (talk_ / "err").string() + "\"");
  }
  std::string out() const { return readFile(talk_ / "out"); }
  // The AppStream file, named after the game's component id.
  static fs::path metainfo() {
    for (const auto& f : fs::directory_iterator(prefix() / "share/metainfo"))
      if (f.path().string().ends_with(".metainfo.xml")) return f.path();
    return {};
  }
  std::string err() const { return readFile(talk_ / "err"); }
  // The game's id, as the AppStream file names it.
  static std::string appId() {
    const std::string xml = readFile(metainfo());
    const std::size_t at = xml.find("<id>"), end = xml.find("</id>");
    return at == std::string::npos || end == std::string::npos ? "" : xml.substr(at + 4, end - at - 4);
  }
  // A key script and the files the run writes go beside the home folder.
  // A file beside the home folder, not in it; gone with the test.
  fs::path scratch(const std::string& name) const {
    fs::create_directories(scratch_);
    return scratch_ / ("run" + name);
  }

  fs::path home_ = test::freshFolder();
  fs::path scratch_ = home_.string() + ".scratch";
  fs::path talk_ = test::freshFolder();  // the current folder of command() and its output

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
  // The menu entries: named by the game's id (the AppStream id) and by that
  // id with ".setup", each the class of its program's window; each starts its
  // launcher by its whole path, and names itself in English and Portuguese.
  const std::string id = appId();
  EXPECT_NE(id, "");
  EXPECT_EQ(id.find("example"), std::string::npos) << "a placeholder domain: " << id;
  const struct {
    std::string id;
    const char* launcher;
    const char* categories;
    std::vector<const char*> translated;  // besides Name and Comment in English
  } entries[] = {{id, "vortanel", "Game;Simulation;", {"GenericName[pt]", "Comment[pt]"}},
                 {id + ".setup", "vortanel-setup", "Settings;Game;", {"Name[pt]", "GenericName[pt]", "Comment[pt]"}}};
  std::set<std::string> entryFiles;
  for (const auto& f : fs::directory_iterator(prefix() / "share/applications")) entryFiles.insert(f.path().filename());
  EXPECT_EQ(entryFiles, (std::set<std::string>{id + ".desktop", id + ".setup.desktop"}));
  for (const auto& e : entries) {
    SCOPED_TRACE(e.id);
    const std::string text = readFile(prefix() / "share/applications" / (e.id + ".desktop"));
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    for (const std::string& line :
         {"Exec=" + (prefix() / "bin" / e.launcher).string(), "StartupWMClass=" + e.id, std::string("Icon=vortanel"),
          "Categories=" + std::string(e.categories)})
      EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << " in\n" << text;
    std::vector<const char*> keys = e.translated;
    keys.insert(keys.end(), {"Name", "Comment"});
    for (const char* key : keys) EXPECT_NE(text.find("\n" + std::string(key) + "="), std::string::npos) << key;
  }
  // The README, compressed as Debian's documentation is.
  EXPECT_EQ(readFile(prefix() / "share/doc/vortanel/README.md.gz").substr(0, 2), "\x1f\x8b");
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

// desktop-file-validate and appstreamcli (its most exacting checks, and
// those of the addresses, here none) accept the menu entries and the
// AppStream file. What they remark on, and why it stays: the setup entry is
// in two main categories (Settings and Game) on purpose, so that it is found
// in both menus; the id's top-level name "local" is not a registered one,
// which is what makes it claim no one's domain.
TEST_F(Installed, TheValidatorsAcceptTheDesktopEntriesAndTheAppStreamFile) {
  const fs::path log = talk_ / "validate.log";
  const std::string id = appId();
  const struct {
    std::string entry;
    std::string remark;
  } entries[] = {
      {id + ".desktop", ""},
      {id + ".setup.desktop", ": hint: value \"Settings;Game;\" for key \"Categories\" in group \"Desktop Entry\" contains "
                              "more than one main category; application might appear more than once in the "
                              "application menu\n"},
  };
  for (const auto& e : entries) {
    const fs::path path = prefix() / "share/applications" / e.entry;
    EXPECT_EQ(shell("desktop-file-validate \"" + path.string() + "\" >\"" + log.string() + "\" 2>&1"), 0)
        << e.entry << ": " << readFile(log);
    EXPECT_EQ(readFile(log), e.remark.empty() ? "" : path.string() + e.remark) << e.entry;
  }
  EXPECT_EQ(shell("appstreamcli validate --pedantic --no-color \"" + metainfo().string() + "\" >\"" + log.string() +
                  "\" 2>&1"),
            0)
      << readFile(log);
  for (const std::string& line : test::linesOf(readFile(log))) {
    if (line.size() < 3 || line[1] != ':') continue;
    EXPECT_TRUE(line.rfind("I: ", 0) == 0 && line.find(" cid-maybe-not-rdns ") != std::string::npos &&
                id.rfind("local.", 0) == 0)
        << line;
  }
}

// The release as the installed files name it: the AppStream file's first
// release and the manual pages' headers carry the project's version and the
// date of the changelog's top entry (as dpkg-parsechangelog reads it).
TEST_F(Installed, TheReleaseIsNamedByTheVersionAndTheChangelog) {
  const fs::path out = talk_ / "date";
  ASSERT_EQ(shell("date -u -d @\"$(dpkg-parsechangelog -l \"" KRAV_SOURCE_DIR "/install/changelog\" -S Timestamp)\" +%F >\"" +
                  out.string() + "\""),
            0);
  const std::string date = readFile(out).substr(0, 10);
  const std::string xml = readFile(metainfo());
  EXPECT_NE(xml.find("<releases>\n    <release version=\"" KRAV_VERSION "\" date=\"" + date + "\">"), std::string::npos)
      << xml;
  for (const char* page : {"man6/vortanel.6.gz", "man6/vortanel-setup.6.gz", "man1/kravtool.1.gz"}) {
    ASSERT_EQ(shell("gunzip -c \"" + (prefix() / "share/man" / page).string() + "\" | grep '^\\.TH' >\"" +
                    out.string() + "\""),
              0)
        << page;
    EXPECT_NE(readFile(out).find(" " + date + " \"vortanel " KRAV_VERSION "\" "), std::string::npos)
        << page << ": " << readFile(out);
  }
}

// The files that name the release, made from another changelog and
// version: each changelog entry a release (its items escaped for XML), the
// home page's address and screenshots only when one is given, and a version
// that the changelog has no entry for stops the build.
TEST(ReleaseFiles, FollowTheChangelogTheVersionAndTheHomePage) {
  const fs::path source = test::freshFolder(), out = source / "out";
  fs::create_directories(source / "install");
  fs::create_directories(source / "docs");
  fs::copy(fs::path(KRAV_SOURCE_DIR) / "install/vortanel.metainfo.xml.in", source / "install/vortanel.metainfo.xml.in");
  fs::copy(fs::path(KRAV_SOURCE_DIR) / "docs/man", source / "docs/man");
  writeFile(source / "install/changelog",
            "vortanel (1.1.0) unstable; urgency=medium\n\n  * Faster & <better>; the setup program\n"
            "    calibrates from a game pad.\n  * Another item.\n\n"
            " -- Someone <someone@localhost>  Mon, 01 Feb 2027 01:30:00 +0200\n\n" +
                readFile(fs::path(KRAV_SOURCE_DIR) / "install/changelog"));
  const auto make = [&](const std::string& version, const std::string& homepage) {
    fs::remove_all(out);
    return shell("\"" CMAKE_COMMAND "\" -DSOURCE_DIR=\"" + source.string() + "\" -DOUT_DIR=\"" + out.string() +
                 "\" -DVERSION=" + version + " -DAPP_ID=org.example.Test -DHOMEPAGE=" + homepage +
                 " \"-DMAN_PAGES=vortanel.6;kravtool.1\" -P \"" KRAV_SOURCE_DIR "/install/release_files.cmake\" >\"" +
                 (source / "log").string() + "\" 2>&1");
  };
  const struct {
    std::string homepage;
    std::vector<std::string> present, absent;
  } cases[] = {
      {"", {}, {"<url", "<screenshots>", "<image>"}},
      {"https://vortanel.example.org/",
       {"  <url type=\"homepage\">https://vortanel.example.org</url>\n",
        "<image>https://vortanel.example.org/screenshots/title.png</image>",
        "<image>https://vortanel.example.org/screenshots/flight.png</image>",
        "<image>https://vortanel.example.org/screenshots/records.png</image>", "<screenshot type=\"default\">"},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("home page '" + c.homepage + "'");
    ASSERT_EQ(make("1.1.0", c.homepage), 0) << readFile(source / "log");
    const std::string xml = readFile(out / "org.example.Test.metainfo.xml");
    // The new release first, on the day of its entry in UTC.
    const std::size_t newer = xml.find("<release version=\"1.1.0\" date=\"2027-01-31\">"),
                      older = xml.find("<release version=\"1.0.0\"");
    EXPECT_NE(newer, std::string::npos) << xml;
    EXPECT_LT(newer, older);
    EXPECT_NE(xml.find("<li>Faster &amp; &lt;better&gt;; the setup program calibrates from a game pad.</li>\n"
                       "            <li>Another item.</li>"),
              std::string::npos)
        << xml;
    EXPECT_NE(xml.find("<launchable type=\"desktop-id\">org.example.Test.desktop</launchable>"), std::string::npos);
    EXPECT_EQ(xml.find("\n\n"), std::string::npos) << "no empty line where a part was left out";
    for (const auto& text : c.present) EXPECT_NE(xml.find(text), std::string::npos) << text << " in\n" << xml;
    for (const auto& text : c.absent) EXPECT_EQ(xml.find(text), std::string::npos) << text << " in\n" << xml;
    EXPECT_EQ(test::linesOf(readFile(out / "man/kravtool.1")).at(1),
              ".TH KRAVTOOL 1 2027-01-31 \"vortanel 1.1.0\" \"User Commands\"");
    EXPECT_EQ(readFile(out / "source_date_epoch"), "1801438200\n");  // date -d "2027-02-01 01:30 +0200" +%s
  }
  EXPECT_NE(make("1.2.0", ""), 0);
  std::string said = readFile(source / "log");  // as CMake wraps it
  said = std::regex_replace(said, std::regex("\\s+"), " ");
  EXPECT_NE(said.find("install/changelog begins with version 1.1.0, but the project is version 1.2.0"), std::string::npos)
      << said;
  fs::remove_all(source);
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
    EXPECT_EQ(options(out()).size(), 11u) << out();
    for (const auto& option : options(out()))
      EXPECT_NE(text.find(option), std::string::npos) << p.page << " lacks " << option;
  }
  std::string warnings;
  const std::string text = show("share/man/man1/kravtool.1.gz", warnings);
  EXPECT_EQ(warnings, "");
  // kravtool's usage: one command a line, "  kravtool NAME ARGS".
  const test::ToolRun usage = test::runProgram((prefix() / "bin/kravtool").string(), {}, home_);
  int commands = 0;
  for (const std::string& line : test::linesOf(usage.err)) {
    if (line.rfind("  kravtool ", 0) != 0) continue;
    const std::string name = line.substr(11, line.find(' ', 11) - 11);
    ++commands;
    EXPECT_NE(text.find("kravtool " + name + " "), std::string::npos) << "kravtool.1 lacks " << name;
  }
  EXPECT_EQ(commands, 8) << usage.err;
  EXPECT_EQ(options(usage.err).size(), 15u) << usage.err;
  for (const std::string& option : options(usage.err))
    EXPECT_NE(text.find(option), std::string::npos) << "kravtool.1 lacks " << option;
  for (const char* word : {"KEY SCRIPTS", "EXIT STATUS", "press SHIFT", "shot", "state", "quit"})
    EXPECT_NE(text.find(word), std::string::npos) << word;
}

// The launchers pass the command line on: help and version on standard
// output, a bad option named in one line with the usage and status 2 — and
// no window, which the video driver that does not exist would refuse. What
// only answers needs no game folder: nothing is made in the home folder for
// it, and it works without HOME. Only a command line that starts the program
// prepares the folder (here it then fails to open its window: status 1).
TEST_F(Installed, TheLaunchersAnswerTheCommandLineBeforeTheyPrepareTheFolder) {
  enum Output { Usage, Version, Error, WindowFails, NoFolder };
  const struct {
    const char* args;
    bool home;
    int status;
    Output output;
  } cases[] = {
      {"--help", true, 0, Usage},
      {"-h", false, 0, Usage},
      {"--mute --help --scale 3", false, 0, Usage},
      {"--version", true, 0, Version},
      {"--version", false, 0, Version},
      {"--scale 0", true, 2, Error},
      {"--scale 33", false, 2, Error},
      {"--scale", true, 2, Error},
      {"--scale=x1", true, 2, Error},
      {"--frobnicate", true, 2, Error},
      {"--mute=yes", true, 2, Error},
      {"--fullscreen extra", true, 2, Error},
      {"--", true, 2, Error},
      {"", true, 1, WindowFails},
      {"--fullscreen --window --mute --no-filter --scale=32", true, 1, WindowFails},
      {"--scale 01", true, 1, WindowFails},
      {"", false, 1, NoFolder},
  };
  for (const char* launcher : {"vortanel", "vortanel-setup"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(launcher) + " " + c.args + (c.home ? "" : " (no HOME)"));
      std::error_code ignored;
      fs::remove_all(gameFolder().parent_path().parent_path(), ignored);  // ~/.local
      EXPECT_EQ(command(launcher, c.args, c.home), c.status) << err();
      const std::vector<std::string> lines = test::linesOf(err());
      switch (c.output) {
        case Usage:
          EXPECT_EQ(out().rfind(std::string("Usage: ") + launcher + " [OPTION]...\n", 0), 0u) << out();
          EXPECT_EQ(err(), "");
          break;
        case Version:
          EXPECT_EQ(out(), std::string(launcher) + " " KRAV_VERSION "\n");
          EXPECT_EQ(err(), "");
          break;
        case Error:
          ASSERT_GE(lines.size(), 2u);
          EXPECT_EQ(lines[0].rfind(std::string(launcher) + ": ", 0), 0u) << lines[0];
          EXPECT_EQ(lines[1], std::string("Usage: ") + launcher + " [OPTION]...");
          EXPECT_EQ(out(), "");
          break;
        case WindowFails:
          EXPECT_EQ(lines.size(), 1u) << err();
          EXPECT_TRUE(fs::exists(gameFolder() / "KRAV.REC"));
          break;
        case NoFolder:
          EXPECT_EQ(err(), std::string(launcher) +
                               ": there is no game folder: neither HOME nor XDG_DATA_HOME (an absolute path) is set\n");
          break;
      }
      if (c.output != WindowFails) {
        EXPECT_TRUE(fs::is_empty(home_)) << "the launcher made something in the home folder";
      }
      // Nor in the folder it was started from (no lock taken for an answer).
      int entries = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(talk_)) ++entries;
      EXPECT_EQ(entries, 2) << "only the output files";
    }
    // Every option of the program's usage but help and version starts it,
    // so the launcher prepares the folder for it: a new option must be
    // known to the launcher too, or the program would run where it was
    // started, without its files.
    ASSERT_EQ(command(launcher, "--help"), 0) << err();
    int starting = 0;
    for (const std::string& line : test::linesOf(out())) {
      if (line.rfind("  --", 0) != 0) continue;
      std::istringstream words(line);
      std::string option, value;
      words >> option >> value;
      if (option == "--help" || option == "--version") continue;
      const std::string args = option + (value == "N"     ? " 2"
                                         : value == "D,R" ? " 500,10.9"
                                         : value == "FILE" ? " run.rec"
                                                           : "");
      SCOPED_TRACE(std::string(launcher) + " " + args);
      std::error_code ignored;
      fs::remove_all(gameFolder(), ignored);
      EXPECT_EQ(command(launcher, args), 1) << err();
      EXPECT_TRUE(fs::exists(gameFolder() / "KRAV.REC")) << "the folder was not prepared";
      if (value == "FILE") {
        // A file named relative to where the launcher was started is named
        // from there, not from the game folder the program runs in.
        EXPECT_FALSE(fs::exists(gameFolder() / "run.rec"));
        if (option == "--record") {
          EXPECT_TRUE(fs::exists(talk_ / "run.rec")) << err();
        }
        fs::remove(talk_ / "run.rec", ignored);
      }
      ++starting;
    }
    EXPECT_EQ(starting, 9) << out();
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

  // An empty records or calibration file holds nothing to lose: the shipped
  // one takes its place, and one line of standard error says so for each.
  writeFile(gameFolder() / "KRAV.REC", "");
  writeFile(gameFolder() / "CLOCK.DLL", "");
  ASSERT_EQ(launch("vortanel", args), 0) << runLog();
  EXPECT_EQ(readFile(gameFolder() / "KRAV.REC"), records);
  EXPECT_EQ(readFile(gameFolder() / "CLOCK.DLL"), readFile(prefix() / "share/vortanel/CLOCK.DLL"));
  const std::vector<std::string> said = test::linesOf(runLog());
  for (const char* name : {"KRAV.REC", "CLOCK.DLL"})
    EXPECT_EQ(std::count(said.begin(), said.end(),
                         "vortanel: " + (gameFolder() / name).string() + " was empty; the shipped " + name +
                             " took its place"),
              1)
        << runLog();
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

// Under a real X server (Xvfb) each program's window has the class that its
// menu entry names as StartupWMClass, so that docks put the window with its
// entry, and carries the 64 x 64 icon (xprop reads both).
TEST_F(Installed, UnderAnXServerTheWindowsHaveTheirEntrysClassAndAnIcon) {
  if (shell("command -v Xvfb && command -v xprop && command -v xwininfo >/dev/null") != 0)
    GTEST_SKIP() << "needs Xvfb, xprop and xwininfo (the packages xvfb and x11-utils)";
  const std::string t = talk_.string(), id = appId();
  // Both programs in one X server; each window's properties into NAME.props.
  const std::string script =
      "T='" + t + "'; Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x1024x24 3>\"$T/display\" >/dev/null 2>&1 & x=$!\n"
      "i=0; while [ ! -s \"$T/display\" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
      "d=\":$(cat \"$T/display\")\"; pids=\n"
      "for l in vortanel vortanel-setup; do\n"
      "  env -i HOME='" + home_.string() + "' PATH=/usr/bin:/bin DISPLAY=$d SDL_AUDIODRIVER=dummy timeout 30 '" +
      (prefix() / "bin").string() + "'/$l >\"$T/$l.log\" 2>&1 & pids=\"$pids $!\"\n"
      "done\n"
      "for w in VORTANEL KRAV-SET; do\n"
      "  i=0; while ! DISPLAY=$d xwininfo -root -tree | grep -q \"\\\"$w\\\"\" && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
      "  id=$(DISPLAY=$d xwininfo -root -tree | awk -v w=\"\\\"$w\\\":\" '$2 == w { print $1; exit }')\n"
      "  [ -n \"$id\" ] && DISPLAY=$d xprop -id \"$id\" WM_CLASS _NET_WM_ICON | head -n 2 >\"$T/$w.props\"\n"
      "done\n"
      "kill $pids; wait $pids; kill $x; wait $x\n";
  writeFile(talk_ / "x.sh", script);
  shell("sh '" + t + "/x.sh' >'" + t + "/x.log' 2>&1");
  const struct {
    const char* window;
    std::string entry;
  } windows[] = {{"VORTANEL", id}, {"KRAV-SET", id + ".setup"}};
  for (const auto& w : windows) {
    SCOPED_TRACE(w.window);
    const std::string desktop = readFile(prefix() / "share/applications" / (w.entry + ".desktop"));
    const std::size_t at = desktop.find("\nStartupWMClass=");
    ASSERT_NE(at, std::string::npos);
    const std::string wmClass = desktop.substr(at + 16, desktop.find('\n', at + 1) - at - 16);
    const std::vector<std::string> props = test::linesOf(readFile(talk_ / (std::string(w.window) + ".props")));
    ASSERT_EQ(props.size(), 2u) << "no window: " << readFile(talk_ / "x.log") << readFile(talk_ / "vortanel.log")
                                << readFile(talk_ / "vortanel-setup.log");
    EXPECT_EQ(props[0], "WM_CLASS(STRING) = \"" + wmClass + "\", \"" + wmClass + "\"");
    EXPECT_EQ(props[1].rfind("_NET_WM_ICON(CARDINAL) = \tIcon (64 x 64):", 0), 0u) << props[1];
  }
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
    // The game and the setup program, which may run together (two copies of
    // one program in one folder are refused).
    const auto one = [&](const char* launcher) {
      return "env -i HOME=\"" + home_.string() + "\" PATH=/usr/bin:/bin VORTANEL_HEADLESS=1 \"" +
             (prefix() / "bin" / launcher).string() + "\" " + quick + " >/dev/null 2>&1";
    };
    EXPECT_EQ(shell("(" + one("vortanel") + ") & (" + one("vortanel-setup") + ") & wait %1 && wait %2"), 0);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(gameFolder())) ++entries;
    EXPECT_EQ(entries, 12) << "the ten data files, the two programs' locks and no temporary";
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
