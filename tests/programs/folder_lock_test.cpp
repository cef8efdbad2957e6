// The game folder's lock: one copy of each program per folder.
#include "programs/folder_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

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
