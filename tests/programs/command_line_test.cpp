// The programs' command line: the options over the environment's settings,
// the complaints about bad ones, and the programs themselves answering
// --help, --version and bad options without opening a window.
#include "programs/desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using Action = CommandLine::Action;

// The settings of the environment as the table reads them: here as
// KRAV_SCALE=3 KRAV_FULLSCREEN=1 would give.
std::vector<options::Given> environmentOf(const std::vector<std::pair<std::string, std::string>>& given) {
  // Each Given points at its row, so the table behind desktopOptions() must outlive this call. The
  // result keeps the order of `given`, and a name that matches no row is dropped without a
  // failure.
  std::vector<options::Given> out;
  for (const auto& [name, value] : given)
    for (const options::Row& row : desktopOptions())
      if (row.name == name) out.push_back({&row, value});
  return out;
}

// The expected values stand in the order scale, fullscreen, mute, speaker filter. The environment
// gives scale 3 and fullscreen, so {"--scale", "5", "--mute"} must change the scale to 5 and mute
// the sound but leave fullscreen on. --help wins even after --version, and both keep the settings
// read so far.
TEST(CommandLine, OptionsOverrideTheEnvironmentsSettings) {
  const std::vector<options::Given> fromEnvironment = environmentOf({{"scale", "3"}, {"fullscreen", ""}});
  const struct {
    std::vector<std::string> args;
    Action action;
    SdlHostOptions expected;
  } cases[] = {
      {{}, Action::Run, {3, true, false, true, {}}},
      {{"--window"}, Action::Run, {3, false, false, true, {}}},
      {{"--window", "--fullscreen"}, Action::Run, {3, true, false, true, {}}},  // the last one counts
      {{"--scale", "5", "--mute"}, Action::Run, {5, true, true, true, {}}},
      {{"--scale=1", "--no-filter"}, Action::Run, {1, true, false, false, {}}},
      {{"--scale", "32"}, Action::Run, {32, true, false, true, {}}},
      {{"--help"}, Action::Help, {3, true, false, true, {}}},
      {{"--version"}, Action::Version, {3, true, false, true, {}}},
      {{"--version", "--help"}, Action::Help, {3, true, false, true, {}}},
  };
  for (const auto& c : cases) {
    // The first case has no arguments, so args[0] cannot name it in a failure message as it does
    // in the tests below; the joined text can be empty.
    std::string what;
    for (const auto& a : c.args) what += a + " ";
    const CommandLine line = parseCommandLine(c.args, fromEnvironment);
    EXPECT_EQ(line.action, c.action) << what << line.error;
    EXPECT_EQ(line.options.scale, c.expected.scale) << what;
    EXPECT_EQ(line.options.fullscreen, c.expected.fullscreen) << what;
    EXPECT_EQ(line.options.mute, c.expected.mute) << what;
    EXPECT_EQ(line.options.speakerFilter, c.expected.speakerFilter) << what;
  }
}

// A missing value and an empty one are different mistakes: "--record" at the end needs a value,
// while "--replay=" has one that is no file name.
TEST(CommandLine, ARunIsRecordedOrARecordingReplayedButNotBoth) {
  const struct {
    std::vector<std::string> args;
    std::string record, replay, error;
  } cases[] = {
      {{"--record", "game.rec"}, "game.rec", "", ""},
      {{"--replay=game.rec", "--mute"}, "", "game.rec", ""},
      {{"--record"}, "", "", "option '--record' needs a value"},
      {{"--replay="}, "", "", "option '--replay' takes a file name, not ''"},
      {{"--record", "a.rec", "--replay", "b.rec"}, "", "", "options '--record' and '--replay' do not go together"},
  };
  for (const auto& c : cases) {
    const CommandLine line = parseCommandLine(c.args, {});
    EXPECT_EQ(line.error, c.error) << c.args[0];
    // After a mistake only the message counts; what record and replay then hold is left open.
    if (!c.error.empty()) continue;
    EXPECT_EQ(line.record, c.record) << c.args[0];
    EXPECT_EQ(line.replay, c.replay) << c.args[0];
  }
}

// An option that needs a value takes the next argument even when it begins with a dash, so
// "--scale -2" complains about the value -2 and not about an option '-2'. For an unknown option
// the message stops before the '=', so "--frob=1" is reported as '--frob'.
TEST(CommandLine, BadOptionsAndValuesAreNamedInOneLine) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"--frob=1"}, "unknown option '--frob'"},
      {{"game"}, "unexpected argument 'game'"},
      {{"--scale"}, "option '--scale' needs a number"},
      {{"--scale", "0"}, "option '--scale' takes a whole number from 1 to 32, not '0'"},
      {{"--scale", "33"}, "option '--scale' takes a whole number from 1 to 32, not '33'"},
      {{"--scale", "2x"}, "option '--scale' takes a whole number from 1 to 32, not '2x'"},
      {{"--scale", "-2"}, "option '--scale' takes a whole number from 1 to 32, not '-2'"},
      {{"--scale="}, "option '--scale' takes a whole number from 1 to 32, not ''"},
      {{"--mute=yes"}, "option '--mute' takes no value"},
      {{"--mute", "--frob", "--help"}, "unknown option '--frob'"},  // the first mistake, even before --help
  };
  for (const auto& c : cases) {
    const CommandLine line = parseCommandLine(c.args);
    EXPECT_EQ(line.action, Action::Error) << c.args[0];
    EXPECT_EQ(line.error, c.error) << c.args[0];
    // The programs print the usage on the line after the complaint, so a line break inside the
    // message would push it down.
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLine, UsageNamesEveryOptionAndTheEnvironment) {
  for (const ProgramDescription* p : {&kGameProgram, &kSetupProgram}) {
    const std::string usage = usageText(*p);
    const std::string name(p->command);
    // rfind with position 0 can match only at the very start, which makes this a test of the
    // prefix.
    EXPECT_EQ(usage.rfind("Usage: " + name + " [OPTION]...\n", 0), 0u) << usage;
    for (const char* word : {"--fullscreen", "--window", "--scale N", "--mute", "--no-filter", "--help",
                             "--version", "KRAV_SCALE", "KRAV_FULLSCREEN", "KRAV_MUTE", "KRAV_FILTER"})
      EXPECT_NE(usage.find(word), std::string::npos) << name << ": " << word;
    EXPECT_EQ(versionText(*p), name + " " KRAV_VERSION "\n");
  }
}

TEST(CommandLine, SettingsComeFromTheEnvironment) {
  // A null pointer stands for a variable that is not set, which differs from "", one that is set
  // but empty.
  struct Case {
    const char* scale;
    const char* fullscreen;
    const char* mute;
    const char* filter;
    const char* repeat;
    SdlHostOptions expected;
  };
  // `pc` is the default rate, expected wherever KRAV_KEY_REPEAT is unset, empty or not numbers;
  // "250,30" reads as a delay of 250 ms and then 30 repeats a second.
  const TypematicRate pc, fastest{250 * kMillisecond, 30};
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr, {0, false, false, true, pc}},
      {"3", "1", "1", "0", "250,30", {3, true, true, false, fastest}},
      {"x", "0", "0", "1", "fast", {0, false, false, true, pc}},  // what is no number is ignored
      {"0", "yes", "", "", "", {0, false, false, true, pc}},
  };
  // The 1 lets setenv replace the value that the case before left behind.
  auto set = [](const char* name, const char* value) {
    if (value == nullptr)
      unsetenv(name);
    else
      setenv(name, value, 1);
  };
  // Each case sets or clears all five variables before reading them, so nothing carries over from
  // the case before or from the shell that started the tests.
  for (const Case& c : cases) {
    set("KRAV_SCALE", c.scale);
    set("KRAV_FULLSCREEN", c.fullscreen);
    set("KRAV_MUTE", c.mute);
    set("KRAV_FILTER", c.filter);
    set("KRAV_KEY_REPEAT", c.repeat);
    const SdlHostOptions o = hostOptionsFromEnvironment();
    EXPECT_EQ(o.scale, c.expected.scale) << (c.scale ? c.scale : "unset");
    EXPECT_EQ(o.fullscreen, c.expected.fullscreen);
    EXPECT_EQ(o.mute, c.expected.mute);
    EXPECT_EQ(o.speakerFilter, c.expected.speakerFilter);
    EXPECT_EQ(o.keyRepeat.delay, c.expected.keyRepeat.delay);
    EXPECT_EQ(o.keyRepeat.perSecond, c.expected.keyRepeat.perSecond);
  }
  // The environment belongs to the whole process: values left here would reach later tests and the
  // programs they start.
  for (const char* name : {"KRAV_SCALE", "KRAV_FULLSCREEN", "KRAV_MUTE", "KRAV_FILTER", "KRAV_KEY_REPEAT"})
    unsetenv(name);
}

// The programs themselves, with a video driver that does not exist: a
// program that tried to open its window would fail with status 1 and say
// that the video system cannot start.
TEST(CommandLine, TheProgramsAnswerWithoutAWindow) {
  const std::filesystem::path dir = test::freshFolder();
  const struct {
    const char* program;
    const char* name;
  } programs[] = {{KRAV_PATH, "vortanel"}, {KRAV_SET_PATH, "vortanel-setup"}};
  for (const auto& p : programs) {
    // env sets the driver for the child alone, so the test's own environment stays as it was.
    const test::ToolRun help = test::runProgram("env", {"SDL_VIDEODRIVER=no-such-driver", p.program, "--help"}, dir);
    EXPECT_EQ(help.status, 0) << p.name << help.err;
    // The std::string makes this compare the characters; two plain char pointers would compare
    // addresses.
    EXPECT_EQ(help.out, usageText(p.name == std::string("vortanel") ? kGameProgram : kSetupProgram));
    EXPECT_EQ(help.err, "");
    const test::ToolRun version = test::runProgram("env", {"SDL_VIDEODRIVER=no-such-driver", p.program, "--version"}, dir);
    EXPECT_EQ(version.status, 0) << p.name << version.err;
    EXPECT_EQ(version.out, std::string(p.name) + " " KRAV_VERSION "\n");
    // The first list spells out its type because nested braces alone give the loop no element type
    // to deduce. The second puts a good option before the bad one, which must still stop the
    // program.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"--scale", "0"}, {"--fullscreen", "--frob"}, {"x"}}) {
      // env reads leading NAME=value words as settings and the first other word as the command, so
      // the assignment must come before the program and the bad options after it.
      std::vector<std::string> args = {"SDL_VIDEODRIVER=no-such-driver", p.program};
      args.insert(args.end(), bad.begin(), bad.end());
      const test::ToolRun run = test::runProgram("env", args, dir);
      // Status 2 tells a bad command line from the status 1 of a window that cannot open.
      EXPECT_EQ(run.status, 2) << p.name << " " << bad[0] << ": " << run.err;
      EXPECT_EQ(run.out, "");
      const std::vector<std::string> lines = test::linesOf(run.err);
      // ASSERT, not EXPECT, since the checks below index the first two lines.
      ASSERT_GE(lines.size(), 2u) << run.err;
      EXPECT_EQ(lines[0].rfind(std::string(p.name) + ": ", 0), 0u) << lines[0];
      EXPECT_EQ(lines[1], "Usage: " + std::string(p.name) + " [OPTION]...");
      EXPECT_EQ(run.err.find("video"), std::string::npos) << run.err;
    }
  }
  // With an error code remove_all reports a failure there instead of throwing, so a folder that
  // cannot be deleted does not fail the test.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
}  // namespace krav
