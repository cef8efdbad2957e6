// The programs' options: parsed before the host starts, so --help, --version
// and a mistyped option never open a window.
#include "host/sdl/command_line.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

#ifndef KRAV_VERSION
// Must be a string literal, since versionText joins it to its neighbours at compile time.
#define KRAV_VERSION "unknown"
#endif

namespace krav {

namespace {

// The error for a bad --scale and the usage text spell this limit out as 32, so a change here has
// to be made there too.
constexpr int kMaxScale = 32;

const char* commandName(Program program) { return program == Program::Game ? "vortanel" : "vortanel-setup"; }

// A whole number from 1 to kMaxScale, written in plain digits.
bool parseScale(const std::string& text, int& scale) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character it cannot use, so the end check turns away "2x" and
  // "1.5", which would otherwise pass as 2 and 1. It takes a minus sign, so "-3" fails on the
  // range instead; "+3" and a number too large for int come back as errors.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || n < 1 || n > kMaxScale)
    return false;
  scale = n;
  return true;
}

// The result carries default options, not those read so far; the caller uses only its error text.
CommandLine failed(std::string why) {
  CommandLine c;
  c.action = CommandLine::Action::Error;
  c.error = std::move(why);
  return c;
}

}  // namespace

// Works from left to right over base, so a later option replaces an earlier one: "--window
// --fullscreen" gives full screen. The first mistake ends the parse, even after --help, so "--help
// --bogus" is an error.
CommandLine parseCommandLine(const std::vector<std::string>& args, SdlHostOptions base) {
  CommandLine result;
  result.options = base;
  SdlHostOptions& o = result.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // --name=value is the same as --name value.
    const std::size_t eq = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
    // Without an equals sign eq is npos, and substr then gives the whole argument. "--scale=3"
    // gives the name "--scale", and its value starts at eq + 1.
    const std::string name = arg.substr(0, eq);
    const bool hasValue = eq != std::string::npos;
    if (name == "--scale") {
      std::string value;
      if (hasValue) value = arg.substr(eq + 1);
      else if (i + 1 < args.size()) value = args[++i];
      else return failed("option '--scale' needs a number");
      // An empty value, as from "--scale=", fails here as well.
      if (!parseScale(value, o.scale))
        return failed("option '--scale' takes a whole number from 1 to 32, not '" + value + "'");
      continue;
    }
    if (name == "--record" || name == "--replay") {
      std::string value;
      if (hasValue) value = arg.substr(eq + 1);
      else if (i + 1 < args.size()) value = args[++i];
      // Catches both "--record=" and a --record that is the last argument, since either leaves
      // value empty. An empty name must not get through: Session::prepare reads it as not asked
      // for.
      if (value.empty()) return failed("option '" + name + "' needs a file name");
      RecordingOptions& r = result.recording;
      (name == "--record" ? r.record : r.replay) = value;
      // Tested after each of the two is stored, so the clash is found in whichever order they
      // come.
      if (!r.record.empty() && !r.replay.empty()) return failed("options '--record' and '--replay' go not together");
      continue;
    }
    // The options that take a value have already gone on to the next argument, so an equals sign
    // here is wrong in any case; the list of names only picks the message. A new option without a
    // value belongs in it.
    if (hasValue) {
      if (name == "--help" || name == "--version" || name == "--fullscreen" || name == "--window" ||
          name == "--mute" || name == "--no-filter")
        return failed("option '" + name + "' takes no value");
      return failed("unknown option '" + name + "'");
    }
    if (arg == "-h" || arg == "--help") {
      result.action = CommandLine::Action::Help;
    } else if (arg == "--version") {
      // Help wins over version in either order: it overwrites Version above and is not overwritten
      // here.
      if (result.action != CommandLine::Action::Help) result.action = CommandLine::Action::Version;
    } else if (arg == "--fullscreen") {
      o.fullscreen = true;
    } else if (arg == "--window") {
      o.fullscreen = false;
    } else if (arg == "--mute") {
      o.mute = true;
    } else if (arg == "--no-filter") {
      o.speakerFilter = false;
    } else if (!arg.empty() && arg[0] == '-') {
      return failed("unknown option '" + arg + "'");
    } else {
      return failed("unexpected argument '" + arg + "'");
    }
  }
  return result;
}

std::string usageText(Program program) {
  const std::string name = commandName(program);
  const char* what = program == Program::Game ? "Starts VORTANEL, the lunar-landing game, in a window.\n"
                                              : "Starts KRAV-SET, the speed calibration of VORTANEL, in a window.\n";
  return "Usage: " + name + " [OPTION]...\n" + what +
         "\n"
         "  --fullscreen   start in full screen (Alt+Enter or F11 switches)\n"
         "  --window       start in a window (the default)\n"
         "  --scale N      open the window at N x 320 by N x 240 pixels (N: 1 to 32)\n"
         "  --mute         start with the sound off (Ctrl+M switches)\n"
         "  --no-filter    a plain square wave, without the small-speaker filter\n"
         "  --record FILE  record the run into FILE, to watch it again or to report a problem\n"
         "  --replay FILE  play the recording FILE in the window (Esc stops it)\n"
         "  -h, --help     show this help and exit\n"
         "  --version      show the version and exit\n"
         "\n"
         "The environment variables KRAV_SCALE=N, KRAV_FULLSCREEN=1, KRAV_MUTE=1 and\n"
         "KRAV_FILTER=0 set the same; the command line has the last word.\n"
         "See " + name + "(6).\n";
}

std::string versionText(Program program) { return std::string(commandName(program)) + " " KRAV_VERSION "\n"; }

SdlHostOptions hostOptionsFromCommandLine(int argc, char** argv, Program program, RecordingOptions* recording) {
  // argv[0] is the program's name and is skipped. With an argc of 0 both ends of the range are
  // argv itself, which gives no arguments.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  // The environment's settings are the base, so an option on the command line overrides them and
  // one left out keeps them.
  const CommandLine line = parseCommandLine(args, SdlHostOptions::fromEnvironment());
  switch (line.action) {
    case CommandLine::Action::Run:
      // A caller that passes no recording gets no word that --record or --replay was given.
      if (recording) *recording = line.recording;
      return line.options;
    case CommandLine::Action::Help:
      std::fputs(usageText(program).c_str(), stdout);
      std::fflush(stdout);
      std::exit(0);
    case CommandLine::Action::Version:
      std::fputs(versionText(program).c_str(), stdout);
      std::fflush(stdout);
      std::exit(0);
    case CommandLine::Action::Error:
      break;
  }
  // Reached only from the Error case, as the others return or exit.
  std::fprintf(stderr, "%s: %s\n%s", commandName(program), line.error.c_str(), usageText(program).c_str());
  std::exit(2);
}

}  // namespace krav
