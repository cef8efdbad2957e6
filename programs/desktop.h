// The programs on the desktop: their command line over the SDL host's
// settings, and the one main that both programs' executables run.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "host/sdl/sdl_host.h"
#include "programs/options.h"
#include "programs/programs.h"

namespace krav {

// The desktop programs' options (and so their launchers'), one row each.
std::span<const options::Row> desktopOptions();

struct CommandLine {
  enum class Action { Run, Help, Version, Error };
  Action action = Action::Run;
  SdlHostOptions options;
  // Whether a failure before the window is also shown in a message box when
  // standard error is no terminal (a start from the desktop's menu).
  bool messageBox = true;
  // --record FILE: the run is recorded into FILE; --replay FILE: the
  // recording FILE is played instead of a run. Empty: not asked for.
  std::string record, replay;
  std::string error;  // for Error: one line, without the command's name
};

// Reads the arguments (without the program's name) over the settings that
// `environment` gives (options::fromEnvironment(desktopOptions())).
CommandLine parseCommandLine(const std::vector<std::string>& args, const std::vector<options::Given>& environment = {});

// The usage text of `vortanel` or `vortanel-setup`, and the version line.
std::string usageText(const ProgramDescription& program);
std::string versionText(const ProgramDescription& program);

// The SDL host's settings that the environment alone gives (kravtool view).
SdlHostOptions hostOptionsFromEnvironment();

// The whole run of a program in a window: the command line, the game
// folder's lock, the host, the platform, the program, its failure path.
// Returns the exit status.
int runOnDesktop(const ProgramDescription& program, int argc, char** argv);

}  // namespace krav
