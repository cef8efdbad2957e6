// The programs as processes, where the machine is not as they expect: no
// display to open a window on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;

// With no display and no video driver asked for by name, a program would run
// invisibly on SDL's offscreen driver; instead each says so in one line and
// ends with status 1, at once.
TEST(NoDisplay, EachProgramSaysSoInOneLineAndEnds) {
  const fs::path dir = test::freshFolder();
  for (const fs::path& data : fs::directory_iterator(fs::path(KRAV_SOURCE_DIR) / "data"))
    fs::copy_file(data, dir / data.filename());
  const struct {
    const char* program;
    std::vector<std::string> args;
    std::string prefix;
  } cases[] = {
      {"KRAV", {}, "KRAV: "},
      {"KRAV-SET", {}, "KRAV-SET: "},
      {"kravtool", {"view", (dir / "KRAV-TIT.txt").string()}, "kravtool: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const fs::path out = dir / "out";
    fs::create_directories(out);
    std::vector<std::string> args = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER",
                                     "timeout", "10", (fs::path(KRAV_BUILD_DIR) / c.program).string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::ToolRun run = test::runProgram("env", args, out);
    EXPECT_EQ(run.status, 1);
    const auto lines = test::linesOf(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind(c.prefix + "no display found", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("VORTANEL_HEADLESS=1"), std::string::npos);
  }
  EXPECT_EQ(test::readFile(dir / "CLOCK.DLL"), test::readFile(fs::path(KRAV_SOURCE_DIR) / "data" / "CLOCK.DLL"));
  std::error_code ignored;
  fs::remove_all(dir, ignored);
}

}  // namespace
}  // namespace krav
