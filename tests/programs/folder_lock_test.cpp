// The game folder's lock: one copy of each program per folder.
#include "programs/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using test::World;

// One copy of each program per game folder: a second copy of the same program
// is refused while the first runs, however the first then ends; the other
// program may run beside it.
TEST(FolderLock, OneCopyOfEachProgramPerFolder) {
  World w;
  std::string error;
  // The first copy runs in a child, which is killed at the end.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t first = ::fork();
  if (first == 0) {
    std::string childError;
    auto lock = FolderLock::take(w.dir, "KRAV", childError);
    const char said = lock ? 'y' : 'n';
    (void)!::write(ready[1], &said, 1);
    for (;;) ::pause();
  }
  char said = 0;
  ASSERT_EQ(::read(ready[0], &said, 1), 1);
  EXPECT_EQ(said, 'y');
  EXPECT_FALSE(FolderLock::take(w.dir, "KRAV", error).has_value());
  EXPECT_EQ(error, "another copy is already running in this game folder (" + w.dir.string() + ")");
  EXPECT_TRUE(FolderLock::take(w.dir, "KRAV-SET", error).has_value()) << "the setup program beside the game";
  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  {
    auto again = FolderLock::take(w.dir, "KRAV", error);
    EXPECT_TRUE(again.has_value()) << "the lock went with the killed copy";
    EXPECT_FALSE(FolderLock::take(w.dir, "KRAV", error).has_value()) << "and is held again";
  }
  EXPECT_TRUE(FolderLock::take(w.dir, "KRAV", error).has_value()) << "and given back";
}

// What can be in the lock file's place, and what a start there meets. The
// takes run as an ordinary user (a child that leaves root behind, where the
// tests run as root), so that a file the user may not write is one.
TEST(FolderLock, HoldsOrRefusesForEveryKindOfLockEntry) {
  namespace fs = std::filesystem;
  World w;
  constexpr uid_t kNobody = 65534;
  const bool root = ::geteuid() == 0;
  enum Outcome { Locks, NotAFile, RunsUnlocked };
  const auto socketAt = [](const fs::path& p) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, p.c_str(), sizeof address.sun_path - 1);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    ::close(fd);
  };
  const struct {
    const char* what;
    std::function<void(const fs::path& dir, const fs::path& lock)> make;
    Outcome outcome;
  } cases[] = {
      {"no lock file yet", [](const fs::path&, const fs::path&) {}, Locks},
      {"a lock file left by an ended run", [](const fs::path&, const fs::path& l) { std::ofstream(l) << ""; }, Locks},
      {"a read-only lock file",
       [&](const fs::path&, const fs::path& l) {
         std::ofstream(l) << "";
         ::chmod(l.c_str(), 0444);
         if (root) (void)!::chown(l.c_str(), kNobody, kNobody);
       },
       Locks},
      {"another user's lock file",
       [&](const fs::path&, const fs::path& l) {
         std::ofstream(l) << "";
         if (root) (void)!::chown(l.c_str(), 0, 0);
       },
       Locks},
      {"a link to a file",
       [](const fs::path& d, const fs::path& l) {
         std::ofstream(d / "elsewhere") << "";
         fs::create_symlink(d / "elsewhere", l);
       },
       NotAFile},
      {"a dangling link", [](const fs::path& d, const fs::path& l) { fs::create_symlink(d / "nowhere", l); }, NotAFile},
      {"a folder", [](const fs::path&, const fs::path& l) { fs::create_directory(l); }, NotAFile},
      {"a pipe", [](const fs::path&, const fs::path& l) { ::mkfifo(l.c_str(), 0644); }, NotAFile},
      {"a socket", [&](const fs::path&, const fs::path& l) { socketAt(l); }, NotAFile},
      {"a folder that cannot be written", [](const fs::path& d, const fs::path&) { ::chmod(d.c_str(), 0555); },
       RunsUnlocked},
  };
  std::vector<fs::path> dirs;
  for (const auto& c : cases) {
    const fs::path dir = w.dir / std::to_string(dirs.size());
    fs::create_directory(dir);
    ::chmod(dir.c_str(), 0777);
    c.make(dir, dir / FolderLock::fileName("KRAV"));
    dirs.push_back(dir);
  }
  // Each case's outcome, one line each, from a child that is no longer root.
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    if (root && ::setuid(kNobody) != 0) ::_exit(3);
    std::string lines;
    for (const fs::path& dir : dirs) {
      std::string first, second;
      auto a = FolderLock::take(dir, "KRAV", first);
      auto b = a ? FolderLock::take(dir, "KRAV", second) : std::nullopt;
      lines += std::string(!a ? "refused" : b ? "twice" : "locks") + "|" + first + "|" + second + "\n";
    }
    (void)!::write(out[1], lines.data(), lines.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::vector<std::string> lines = test::linesOf(text);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.what);
    const std::string lock = (dirs[i] / FolderLock::fileName("KRAV")).string();
    switch (c.outcome) {
      case Locks:
        EXPECT_EQ(lines[i], "locks||another copy is already running in this game folder (" + dirs[i].string() + ")");
        break;
      case NotAFile:
        EXPECT_EQ(lines[i], "refused|the lock file " + lock + " is not a plain file; remove it and start again|");
        break;
      case RunsUnlocked:
        // Without a lock a second copy runs too: nothing can be written there.
        EXPECT_EQ(lines[i].rfind("twice|no lock in " + dirs[i].string() + " (", 0), 0u) << lines[i];
        break;
    }
  }
  ::chmod(dirs.back().c_str(), 0755);
}

// A headless run takes the lock of the program it runs, as a window does:
// two games in one folder would each rewrite KRAV.REC from their own table.
TEST(FolderLock, AHeadlessRunTakesTheLockOfItsProgram) {
  World w;
  std::string error;
  const auto held = FolderLock::take(w.dir, "KRAV", error);
  ASSERT_TRUE(held.has_value());
  const test::ToolRun game = test::runProgram(KRAVTOOL_PATH, {"run", "--dir", w.dir.string(), "--until", "1"}, w.dir);
  EXPECT_EQ(game.status, 1);
  EXPECT_EQ(game.err, "kravtool run: another copy is already running in this game folder (" + w.dir.string() + ")\n");
  // The setup program has a lock of its own.
  const test::ToolRun setup =
      test::runProgram(KRAVTOOL_PATH, {"run", "--setup", "--dir", w.dir.string(), "--until", "1"}, w.dir);
  EXPECT_EQ(setup.status, 0) << setup.err;
  EXPECT_EQ(setup.err.find("another copy"), std::string::npos) << setup.err;
}

}  // namespace
}  // namespace krav
