// The launchers' preparation of the game folder (scripts/game_folder.sh)
// when it is cut short: stopped by a signal after any of its commands, it
// leaves no copy behind (or, killed, leaves it to the next start to clear),
// and it never touches a file that is not provably its own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/file_systems.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

const fs::path kScript = fs::path(KRAV_SOURCE_DIR) / "scripts" / "game_folder.sh";
const fs::path kData = fs::path(KRAV_SOURCE_DIR) / "data";

// A home folder, and a folder of stand-ins for the commands the preparation
// runs: each runs the real command and then, at its chosen call, sends the
// preparing shell a signal.
class CutShort : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(fakes_);
    const std::string stopper =
        "#!/bin/sh\n"
        "name=$(basename \"$0\")\n"
        "PATH=/usr/bin:/bin \"$name\" \"$@\"\n"
        "status=$?\n"
        "if [ \"$name\" = \"$KRAV_STOP_AT\" ]; then\n"
        "  calls=$(($(cat \"$KRAV_CALLS\" 2>/dev/null || echo 0) + 1))\n"
        "  echo $calls >\"$KRAV_CALLS\"\n"
        "  [ $calls -eq \"$KRAV_STOP_CALL\" ] && kill -s \"$KRAV_STOP_SIGNAL\" \"$KRAV_PREPARER\"\n"
        "fi\n"
        "exit $status\n";
    std::ofstream(fakes_ / "stopper") << stopper;
    fs::permissions(fakes_ / "stopper", fs::perms::owner_all);
    for (const char* command : {"mktemp", "cp", "chmod", "mv", "ln"}) fs::create_symlink("stopper", fakes_ / command);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
    fs::remove_all(fakes_, ignored);
  }

  fs::path gameFolder() const { return home_ / ".local/share/vortanel"; }

  // Prepares the game folder, stopped by `signal` after the `call`-th run of
  // `command` (or not at all for an empty command); the preparing shell's status.
  int prepare(const std::string& command = "", int call = 0, const std::string& signal = "") const {
    const std::string script = "KRAV_PREPARER=$$; export KRAV_PREPARER; . \"$0\"; krav_prepare_game_folder \"$1\" >/dev/null";
    fs::remove(home_.parent_path() / (home_.filename().string() + ".calls"));
    const test::ToolRun run = test::runProgram(
        "env", {"--default-signal=HUP,INT,TERM", "HOME=" + home_.string(),
                "PATH=" + fakes_.string() + ":/usr/bin:/bin", "KRAV_STOP_AT=" + command,
                "KRAV_STOP_CALL=" + std::to_string(call), "KRAV_STOP_SIGNAL=" + signal,
                "KRAV_CALLS=" + (home_.parent_path() / (home_.filename().string() + ".calls")).string(), "sh", "-c",
                script, kScript.string(), kData.string()},
        fakes_);
    return run.status;
  }

  // The names in the game folder that start with a dot.
  std::vector<std::string> hidden() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(gameFolder(), ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string()[0] == '.') names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether every shipped file is in the game folder as shipped.
  bool allShipped() const {
    for (const fs::path& shipped : fs::directory_iterator(kData))
      if (test::readFile(gameFolder() / shipped.filename()) != test::readFile(shipped)) return false;
    return true;
  }

  fs::path home_ = test::freshFolder();
  fs::path fakes_ = test::freshFolder();
};

// Interrupted (Ctrl+C, a closed terminal, a TERM) after any of its commands,
// the preparation removes its copy at once; killed, it leaves it, and the
// next start removes it. Either way the next start is whole.
TEST_F(CutShort, AStartStoppedAnywhereLeavesNoCopyAfterTheNext) {
  if (test::bootDigits().empty()) GTEST_SKIP() << "no /proc to tell processes by";
  // After each command, the first time and (for the copy) the last; a
  // Ctrl+C and a kill after each, a closed terminal and a TERM after one.
  const struct {
    const char* command;
    int call;
    const char* signal;
  } stops[] = {
      {"mktemp", 1, "INT"}, {"mktemp", 1, "KILL"}, {"cp", 1, "INT"},   {"cp", 1, "KILL"},   {"cp", 1, "HUP"},
      {"cp", 1, "TERM"},    {"cp", 10, "INT"},     {"cp", 10, "KILL"}, {"chmod", 1, "INT"}, {"chmod", 1, "KILL"},
      {"ln", 1, "INT"},     {"ln", 1, "KILL"},     {"mv", 1, "INT"},   {"mv", 1, "KILL"},
  };
  int killedWithACopy = 0;
  for (const auto& [command, call, signal] : stops) {
    SCOPED_TRACE(std::string(signal) + " after " + command + " #" + std::to_string(call));
    fs::remove_all(home_);
    fs::create_directories(home_);
    EXPECT_NE(prepare(command, call, signal), 0);
    const std::vector<std::string> left = hidden();
    if (std::string(signal) == "KILL") {
      killedWithACopy += !left.empty();
    } else {
      EXPECT_EQ(left, std::vector<std::string>{});
    }
    EXPECT_EQ(prepare(), 0);
    EXPECT_EQ(hidden(), std::vector<std::string>{});
    EXPECT_TRUE(allShipped());
  }
  EXPECT_GT(killedWithACopy, 0) << "no kill left a copy for the next start to clear";
}

// What the next start clears is only what a start that is gone left: a
// copy named with the mark of a process that has ended. Copies named by the
// old rule, a user's own files, the copy of a start that still runs (or
// that holds its copy locked, on another machine), a link and another
// user's file all stay.
TEST_F(CutShort, TheNextStartClearsOnlyCopiesOfStartsThatAreGone) {
  const std::string boot = test::bootDigits();
  const std::string start = test::processStart(::getpid());
  if (boot.empty() || start.empty()) GTEST_SKIP() << "no /proc to tell processes by";
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string ended = std::to_string(child), running = std::to_string(::getpid());
  const std::string otherBoot = boot == "0123456789abcdef" ? "fedcba9876543210" : "0123456789abcdef";
  const auto copy = [](const std::string& writer) { return ".KRAV-LD.txt." + writer + ".tmp"; };
  fs::create_directories(gameFolder());
  const struct {
    std::string name;
    bool cleared = false;
    bool locked = false;
  } cases[] = {
      {copy(ended + "-" + start + "-" + boot + "-Qq1Ww2"), true},
      {copy(running + "-" + start + "-" + otherBoot + "-Ee3Rr4"), true},
      {copy(running + "-" + start + "-" + otherBoot + "-Tt5Yy6"), false, true},
      {copy(running + "-" + start + "-" + boot + "-Zz9Yy8")},
      {copy(ended + "-0-0000000000000000-Uu7Ii8")},
      {".KRAV-LD.txt.ABCDEF"},
      {".KRAV-LD.txt.backup"},
      {".KRAV-LD.txt.backup.tmp"},
  };
  std::vector<int> locks;
  for (const auto& c : cases) {
    std::ofstream(gameFolder() / c.name) << "someone's";
    if (c.locked) {
      locks.push_back(::open((gameFolder() / c.name).c_str(), O_RDONLY | O_CLOEXEC));
      ASSERT_EQ(::flock(locks.back(), LOCK_EX), 0);
    }
  }
  const std::string linked = copy(ended + "-" + start + "-" + boot + "-Oo1Pp2");
  fs::create_symlink("KRAV-LD.txt", gameFolder() / linked);
  const std::string others = copy(ended + "-" + start + "-" + boot + "-Aa3Ss4");
  std::ofstream(gameFolder() / others) << "another user's";
  const bool root = ::chown((gameFolder() / others).c_str(), 65534, 65534) == 0;

  ASSERT_EQ(prepare(), 0);
  EXPECT_TRUE(allShipped());
  for (const auto& c : cases) EXPECT_EQ(fs::exists(gameFolder() / c.name), !c.cleared) << c.name;
  EXPECT_TRUE(fs::is_symlink(gameFolder() / linked));
  if (root) {
    EXPECT_TRUE(fs::exists(gameFolder() / others));
  }
  for (const int fd : locks) ::close(fd);
}

}  // namespace
}  // namespace krav
