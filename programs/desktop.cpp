// The desktop programs' command line and main.
#include "programs/desktop.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "host/replay/session.h"
#include "host/sdl/message_box.h"
#include "platform/platform.h"
#include "programs/exit_codes.h"
#include "programs/folder_lock.h"

#ifndef KRAV_VERSION
// Turns the environment's settings and the arguments into one CommandLine, then prints a text and
// ends or runs a program in a window. Both sources pass through the same apply, environment first,
// so a later setting overwrites an earlier one. A run then takes the folder lock, prepares the
// session, opens the window, and builds the platform on the host that the session hands back. That
// order matters: each step may end the run before the next begins, and the objects are destroyed
// in reverse.
#define KRAV_VERSION "unknown"
#endif

namespace krav {

namespace {

// Also guards apply, which dereferences the result of the same parse without a check of its own.
bool isKeyRepeat(std::string_view text) { return TypematicRate::parse(text).has_value(); }
bool isFileName(std::string_view text) { return !text.empty(); }

using options::Value;

// The programs' options. A variable sets what its option sets; the command
// line has the last word.
constexpr options::Row kDesktopOptions[] = {
    options::flag("fullscreen", "start in full screen (Alt+Enter or F11 switches)").setBy("KRAV_FULLSCREEN", "1"),
    options::flag("window", "start in a window (the default)"),
    options::whole("scale", "N", 1, 32, "open the window at N x 320 by N x 240 pixels (N: 1 to 32)").setBy("KRAV_SCALE"),
    options::flag("mute", "start with the sound off (Ctrl+M switches)").setBy("KRAV_MUTE", "1"),
    options::flag("no-filter", "a plain square wave, without the small-speaker filter").setBy("KRAV_FILTER", "0"),
    options::text("key-repeat", "D,R", "a held key repeats after D ms, R times a second (default 500,10.9)",
                  isKeyRepeat, "D,R: a delay of 0 to 2000 ms and 1 to 60 repeats a second")
        .setBy("KRAV_KEY_REPEAT"),
    options::flag("no-message-box", "a failure before the window goes to standard error only")
        .setBy("KRAV_MESSAGE_BOX", "0"),
    options::text("record", "FILE", "record the run into FILE, to watch it again or to report a problem", isFileName,
                  "a file name"),
    options::text("replay", "FILE", "play the recording FILE in the window (Esc stops it)", isFileName,
                  "a file name"),
    options::flag("help", "show this help and exit").withLetter('h'),
    options::flag("version", "show the version and exit"),
};

// Values reaching this point have passed their row's check, so stoi sees only digits from 1 to 32.
// Settings overwrite each other in order: --fullscreen --window ends in a window. Help is the
// exception and beats Version in either order, because Version is not stored over it.
void apply(const options::Given& g, CommandLine& line) {
  SdlHostOptions& o = line.options;
  const std::string_view name = g.row->name;
  if (name == "fullscreen") o.fullscreen = true;
  else if (name == "window") o.fullscreen = false;
  else if (name == "scale") o.scale = std::stoi(g.value);
  else if (name == "mute") o.mute = true;
  else if (name == "no-filter") o.speakerFilter = false;
  else if (name == "key-repeat") o.keyRepeat = *TypematicRate::parse(g.value);
  else if (name == "no-message-box") line.messageBox = false;
  else if (name == "record") line.record = g.value;
  else if (name == "replay") line.replay = g.value;
  else if (name == "help") line.action = CommandLine::Action::Help;
  else if (name == "version" && line.action != CommandLine::Action::Help) line.action = CommandLine::Action::Version;
}

}  // namespace

std::span<const options::Row> desktopOptions() { return kDesktopOptions; }

// On a mistake the environment's settings are already in `line`, so KRAV_MESSAGE_BOX=0 still
// governs how the error is shown. The arguments are parsed as a whole before one is applied, so
// --no-message-box beside a bad option has no effect.
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::vector<options::Given>& environment) {
  CommandLine line;
  for (const options::Given& g : environment) apply(g, line);
  // With 0 operands a bare word is a mistake.
  const auto parsed = options::parse(desktopOptions(), args, line.error, 0);
  if (!parsed) {
    line.action = CommandLine::Action::Error;
    return line;
  }
  for (const options::Given& g : parsed->options) apply(g, line);
  // Tested after both sources are applied, so it also overrides --help. An empty string can stand
  // for "not asked for" because isFileName refuses empty names.
  if (!line.record.empty() && !line.replay.empty()) {
    line.action = CommandLine::Action::Error;
    line.error = "options '--record' and '--replay' do not go together";
  }
  return line;
}

std::string usageText(const ProgramDescription& program) {
  // The variables, as many to a line as fit in 78 columns.
  std::string variables = "The environment variables";
  // The width of the line being filled. The heading takes 25 columns, and the entries for
  // fullscreen, scale and mute bring it to 71; " KRAV_FILTER=0," would make 86, so it starts a new
  // line and the count restarts at 14.
  std::size_t column = variables.size();
  for (const options::Row& row : desktopOptions()) {
    if (row.variable.empty()) continue;
    const std::string shown = " " + std::string(row.variable) + "=" +
                              std::string(row.value == Value::None ? row.variableValue : row.valueName) + ",";
    if (column + shown.size() > 78) {
      // The entry's leading space is dropped at the start of a line, hence the 1 taken off the
      // count.
      variables += "\n" + shown.substr(1);
      column = shown.size() - 1;
    } else {
      variables += shown;
      column += shown.size();
    }
  }
  // Overwrites the comma after the last variable. This relies on at least one row having a
  // variable; otherwise it would eat the heading's last letter.
  variables.back() = '\n';
  return "Usage: " + std::string(program.command) + " [OPTION]...\n" + std::string(program.summary) + "\n\n" +
         options::helpLines(desktopOptions()) + "\n" + variables +
         "set the same; the command line has the last word.\nSee " + std::string(program.command) + "(6).\n";
}

std::string versionText(const ProgramDescription& program) {
  // The literals are joined at compile time, so KRAV_VERSION must be defined as a quoted string.
  return std::string(program.command) + " " KRAV_VERSION "\n";
}

SdlHostOptions hostOptionsFromEnvironment() {
  return parseCommandLine({}, options::fromEnvironment(desktopOptions())).options;
}

int runOnDesktop(const ProgramDescription& program, int argc, char** argv) {
  // An argc of 0 gives an empty list instead of stepping past argv's end; an argc of 3 gives the
  // two arguments after the program's name.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
  // Asking for help, the version or a bad option ends here, before a window.
  const CommandLine line = parseCommandLine(args, options::fromEnvironment(desktopOptions()));
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(usageText(program).c_str(), stdout);
      return exit_code::kOk;
    case CommandLine::Action::Version:
      std::fputs(versionText(program).c_str(), stdout);
      return exit_code::kOk;
    case CommandLine::Action::Error:
      reportStartFailure(program.command, line.error, line.messageBox);
      std::fputs(usageText(program).c_str(), stderr);
      return exit_code::kUsage;
    case CommandLine::Action::Run:
      break;
  }
  const std::string name(program.name);
  try {
    // One copy per game folder: a second one leaves before it touches a file.
    std::string busy;
    // Declared before the session and the host so that it is released after both are gone.
    const auto lock = FolderLock::take(std::filesystem::current_path(), program.name, busy);
    if (!lock) {
      reportStartFailure(name, busy, line.messageBox);
      return exit_code::kFailure;
    }
    // A lock together with a message means the folder cannot be written: the run goes on unlocked,
    // and this is only a notice.
    if (!busy.empty()) std::fprintf(stderr, "%s: %s\n", name.c_str(), busy.c_str());
    // A recording to write or to play, and the window: one that cannot be
    // made ends here, before the program starts.
    std::unique_ptr<Session> session;
    // Both pointers live outside the inner try so that they outlast it. The host is declared
    // second and is therefore destroyed before the session.
    std::unique_ptr<SdlHost> host;
    try {
      // Prepared ahead of the host, so a failure here comes before a window is made.
      session = std::make_unique<Session>(Session::prepare(name, line.record, line.replay));
      host = std::make_unique<SdlHost>(std::string(program.windowTitle), line.options,
                                       std::string(program.windowClass));
    } catch (const std::exception& e) {
      reportStartFailure(name, e.what(), line.messageBox);
      return exit_code::kFailure;
    }
    Host& run = session->start(*host);  // before the platform's options, which refer to what it makes
    Platform platform(run, session->platformOptions());
    // The status is settled before the session finishes. If runOn throws, finish is skipped and
    // the outer handler gives the status.
    const int status = exitStatus(program.runOn(platform));
    session->finish(platform);
    return status;
  } catch (const std::exception& e) {
    // Past the start, failures go to standard error only, without a message box.
    std::fprintf(stderr, "%s: %s\n", name.c_str(), e.what());
    return exit_code::kFailure;
  }
}

}  // namespace krav
