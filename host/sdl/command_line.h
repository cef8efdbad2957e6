// The command line of the two programs (and so of their launchers), in the
// usual style: --help, --version, --fullscreen, --window, --scale N, --mute
// and --no-filter over the settings of the environment (KRAV_SCALE, ...),
// which the command line overrides.
#pragma once

#include <string>
#include <vector>

#include "host/sdl/sdl_host.h"

namespace krav {

enum class Program { Game, Setup };

// --record FILE: the run is recorded into FILE; --replay FILE: the recording
// FILE is played instead of a run. Empty: not asked for.
struct RecordingOptions {
  std::string record;
  std::string replay;
};

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  SdlHostOptions options;
  RecordingOptions recording;
  std::string error;  // for Error: one line, without the command's name
};

// Reads the arguments (without the program's name) over `base`.
CommandLine parseCommandLine(const std::vector<std::string>& args, SdlHostOptions base);

// The usage text of `vortanel` or `vortanel-setup`, and the version line.
std::string usageText(Program program);
std::string versionText(Program program);

// For main: the host's options from the environment and argv. --help and
// --version print to standard output and end the process with status 0; an
// unknown option or a bad value prints one line of error and the usage to
// standard error and ends it with status 2. Either way before any window.
// `recording`, when given, gets --record and --replay.
SdlHostOptions hostOptionsFromCommandLine(int argc, char** argv, Program program,
                                          RecordingOptions* recording = nullptr);

}  // namespace krav
