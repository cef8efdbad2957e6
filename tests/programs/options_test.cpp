// The one option parser of the programs and kravtool: both spellings of a
// value, operands among options, the end of the options, one-line mistakes
// that show the argument safely, and the environment's settings.
#include "programs/options.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace krav::options {
namespace {

const Row kRows[] = {
    whole("zoom", "N", 1, 8, "enlarge").setBy("TEST_ZOOM"),
    number("until", "SECONDS", 0, 100, "stop"),
    text("png", "OUT.png", "write"),
    flag("quiet", "no sound").setBy("TEST_LOUD", "0").withLetter('q'),
};

std::string shown(const Parsed& p) {
  std::string out;
  for (const Given& g : p.options) out += std::string(g.row->name) + "=" + g.value + " ";
  for (const std::string& o : p.operands) out += "[" + o + "] ";
  return out;
}

TEST(Options, ValuesAfterASpaceOrAnEqualsSign) {
  const struct {
    std::vector<std::string> args;
    const char* parsed;
  } cases[] = {
      {{"--zoom=2", "C12R20"}, "zoom=2 [C12R20] "},
      {{"--png", "a.png", "--zoom", "3"}, "png=a.png zoom=3 "},
      {{"C1", "--png=x=y.png", "C2"}, "png=x=y.png [C1] [C2] "},
      {{"-q", "--quiet"}, "quiet= quiet= "},
      {{"--until", "2.5"}, "until=2.5 "},
      {{"--", "--zoom=2", "-"}, "[--zoom=2] [-] "},  // after "--" everything is an operand
      {{"-"}, "[-] "},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto p = parse(kRows, c.args, error);
    ASSERT_TRUE(p.has_value()) << c.args[0] << ": " << error;
    EXPECT_EQ(shown(*p), c.parsed) << c.args[0];
  }
}

TEST(Options, TheFirstMistakeIsNamedInOneLine) {
  const std::string longArgument(131'000, 'x');
  const struct {
    std::vector<std::string> args;
    std::size_t operands;
    std::string error;
  } cases[] = {
      {{"--zoom=9"}, kAnyNumber, "option '--zoom' takes a whole number from 1 to 8, not '9'"},
      {{"--zoom", "+2"}, kAnyNumber, "option '--zoom' takes a whole number from 1 to 8, not '+2'"},
      {{"--zoom"}, kAnyNumber, "option '--zoom' needs a number"},
      {{"--png"}, kAnyNumber, "option '--png' needs a value"},
      {{"--until", "-1"}, kAnyNumber, "option '--until' takes a number from 0 to 100, not '-1'"},
      {{"--until", "1e3"}, kAnyNumber, "option '--until' takes a number from 0 to 100, not '1e3'"},
      {{"--quiet=yes"}, kAnyNumber, "option '--quiet' takes no value"},
      {{"--frob", "--zoom=0"}, kAnyNumber, "unknown option '--frob'"},
      {{"-x"}, kAnyNumber, "unknown option '-x'"},
      {{"a", "b"}, 1, "unexpected argument 'b'"},
      {{"--"}, 0, "unknown option '--'"},  // no operands, so nothing for it to end
      // What the line shows cannot steer the terminal, and a runaway argument is cut.
      {{"--\x1b[2Jfrob"}, kAnyNumber, "unknown option '--\\x1B[2Jfrob'"},
      {{longArgument}, 0, "unexpected argument '" + std::string(60, 'x') + "...'"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(parse(kRows, c.args, error, c.operands).has_value()) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

TEST(Options, TheEnvironmentSetsWhatItsRowTakes) {
  const struct {
    const char* zoom;
    const char* loud;
    const char* given;
  } cases[] = {
      {"4", "0", "zoom=4 quiet= "},
      {"9", "1", ""},  // out of range, and a flag's other value: ignored
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    for (const auto& [name, value] : {std::pair{"TEST_ZOOM", c.zoom}, std::pair{"TEST_LOUD", c.loud}})
      value ? ::setenv(name, value, 1) : ::unsetenv(name);
    Parsed p;
    p.options = fromEnvironment(kRows);
    EXPECT_EQ(shown(p), c.given);
  }
  ::unsetenv("TEST_ZOOM");
  ::unsetenv("TEST_LOUD");
}

TEST(Options, HelpLinesAreAligned) {
  EXPECT_EQ(helpLines(kRows),
            "  --zoom N          enlarge\n"
            "  --until SECONDS   stop\n"
            "  --png OUT.png     write\n"
            "  -q, --quiet       no sound\n");
}

}  // namespace
}  // namespace krav::options
