// The installed game: cmake --install into a temporary prefix puts the
// programs, the launchers, the data, the desktop entries and the icon in
// their places; the launchers, started with an empty home folder, prepare the
// per-user game folder and run their program in it (on the headless host,
// through kravtool run, as VORTANEL_HEADLESS asks).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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
  // A 128 x 128 RGBA PNG.
  const std::string icon = readFile(prefix() / "share/icons/hicolor/128x128/apps/vortanel.png");
  ASSERT_GT(icon.size(), 33u);
  EXPECT_EQ(icon.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(icon.substr(16, 8), std::string("\0\0\0\x80\0\0\0\x80", 8));
  EXPECT_EQ(icon[25], 6) << "colour type RGBA";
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
