// The programs as processes, where the machine is not as they expect: no
// display to open a window on, another copy running in the same folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

// A game folder holding the shipped data files, removed with the object.
struct GameFolder {
  fs::path dir = test::freshFolder();
  GameFolder() {
    for (const fs::path& data : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data"))
      fs::copy_file(data, dir / data.filename());
    fs::create_directories(dir / "out");
  }
  ~GameFolder() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  fs::path out() const { return dir / "out"; }
  bool clockUntouched() const {
    return test::readFile(dir / "CLOCK.DLL") == test::readFile(fs::path(KRAV_SOURCE_DIR) / "data" / "CLOCK.DLL");
  }
};

// A display number that no X server on this machine answers to.
std::string deadDisplay() {
  for (int n = 93;; ++n)
    if (!fs::exists("/tmp/.X11-unix/X" + std::to_string(n))) return ":" + std::to_string(n);
}

// With no display and no video driver asked for by name (an empty name asks
// for none), a program would run invisibly on SDL's offscreen driver;
// instead each says so and ends with status 1, at once. With no display
// named, that is its one line; with a display named that does not answer,
// what the window systems' libraries say about it comes after that line.
TEST(NoDisplay, EachProgramSaysSoFirstAndEnds) {
  const GameFolder folder;
  const fs::path& dir = folder.dir;
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::string prefix;
  } programs[] = {
      {"KRAV", {}, "KRAV: "},
      {"KRAV-SET", {}, "KRAV-SET: "},
      {"kravtool", {"view", (dir / "KRAV-TIT.txt").string()}, "kravtool: "},
  };
  const std::string dead = "DISPLAY=" + deadDisplay();
  const struct {
    std::vector<std::string> env;
    bool oneLine;
  } environments[] = {
      {{}, true},
      {{"SDL_VIDEODRIVER="}, true},
      {{dead}, false},
      {{dead, "SDL_VIDEODRIVER="}, false},
  };
  for (const auto& e : environments) {
    for (const auto& c : programs) {
      SCOPED_TRACE(std::string(c.program) + (e.env.empty() ? "" : " with " + e.env.back()));
      // In the game folder, whose files it must leave alone; without a runtime
      // folder the Wayland library always has its say.
      std::vector<std::string> args = {"-C", dir.string(), "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                       "-u", "SDL_VIDEODRIVER", "-u", "XDG_RUNTIME_DIR"};
      args.insert(args.end(), e.env.begin(), e.env.end());
      args.insert(args.end(), {"timeout", "10", (fs::path(KRAV_BUILD_DIR) / c.program).string()});
      args.insert(args.end(), c.args.begin(), c.args.end());
      const test::ToolRun run = test::runProgram("env", args, folder.out());
      EXPECT_EQ(run.status, 1);
      const auto lines = test::linesOf(run.err);
      ASSERT_GE(lines.size(), 1u) << run.err;
      if (e.oneLine) {
        EXPECT_EQ(lines.size(), 1u) << run.err;
      }
      EXPECT_EQ(lines[0].rfind(c.prefix + "no display found", 0), 0u) << run.err;
      EXPECT_NE(lines[0].find("VORTANEL_HEADLESS=1"), std::string::npos);
      EXPECT_NE(lines[0].find("man 6 vortanel"), std::string::npos) << "the installed game's own documentation";
    }
  }
  EXPECT_TRUE(folder.clockUntouched());
}

// Two copies of the game in one folder would each rewrite KRAV.REC from
// their own table: the second is refused in one line before it touches a
// file, while the setup program may run beside the game.
TEST(OneCopyPerFolder, ASecondGameIsRefusedAndTheSetupProgramRunsBeside) {
  const GameFolder folder;
  const fs::path& dir = folder.dir;
  const fs::path out = folder.out();
  const auto program = [](const char* name) { return test::shellQuoted((fs::path(KRAV_BUILD_DIR) / name).string()); };
  const std::string inDir = "cd " + test::shellQuoted(dir.string()) +
                            " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ";
  // The first game runs for four seconds; the others start once it holds its lock.
  const std::string script =
      inDir + "timeout 4 " + program("KRAV") + " 2>/dev/null & first=$!; " +
      "while [ ! -e " + test::shellQuoted((dir / ".KRAV.lock").string()) + " ]; do sleep 0.05; done; sleep 0.5; " +
      "(" + inDir + program("KRAV") + " 2>" + test::shellQuoted((out / "second.err").string()) + "); echo \"second $?\"; " +
      "(" + inDir + "timeout 1 " + program("KRAV-SET") + " 2>/dev/null); echo \"setup $?\"; " +
      "wait $first; echo \"first $?\"";
  const test::ToolRun run = test::runProgram("sh", {"-c", script}, out);
  EXPECT_EQ(run.out, "second 1\nsetup 124\nfirst 124\n") << run.err;
  EXPECT_EQ(test::readFile(out / "second.err"),
            "KRAV: another copy is already running in this game folder (" + dir.string() + ")\n");
  EXPECT_EQ(test::readFile(dir / "KRAV.REC"), test::readFile(fs::path(KRAV_SOURCE_DIR) / "data" / "KRAV.REC"));
}

// SIGTERM and SIGINT end either program at once, as closing the window does,
// with status 0 and the folder's files whole.
TEST(Signals, EndEitherProgramAtOnce) {
  const GameFolder folder;
  const fs::path& dir = folder.dir;
  const fs::path out = folder.out();
  for (const char* program : {"KRAV", "KRAV-SET"}) {
    for (const char* signal : {"TERM", "INT"}) {
      SCOPED_TRACE(std::string(program) + " SIG" + signal);
      // The time from the signal to the end, in milliseconds, and the status.
      const std::string script = "cd " + test::shellQuoted(dir.string()) +
                                 " && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                                 // A shell starts a background job with SIGINT ignored; a
                                 // terminal's Ctrl+C reaches a program with it at its default.
                                 "env --default-signal=INT " +
                                 test::shellQuoted((fs::path(KRAV_BUILD_DIR) / program).string()) +
                                 " 2>/dev/null & p=$!; sleep 1.5; t=$(date +%s%N); kill -" + signal +
                                 " $p; wait $p; s=$?; echo $(( ($(date +%s%N) - t) / 1000000 )) $s";
      const test::ToolRun run = test::runProgram("sh", {"-c", script}, out);
      int millis = -1, status = -1;
      ASSERT_EQ(std::sscanf(run.out.c_str(), "%d %d", &millis, &status), 2) << run.out << run.err;
      EXPECT_EQ(status, 0);
      EXPECT_LT(millis, 500);
    }
  }
  EXPECT_TRUE(folder.clockUntouched());
}

}  // namespace
}  // namespace krav
