// The exit statuses of the programs, their launchers and kravtool, in one
// place, so every entry point ends the same way for the same reason.
#pragma once

#include "platform/program_end.h"

namespace krav::exit_code {

// The program came to its end, the window was closed, or --help/--version.
inline constexpr int kOk = 0;
// The failure path (a missing or damaged data file), a second copy in the
// same game folder, no display, or a file a tool could not read or write.
inline constexpr int kFailure = 1;
// A bad command line: an unknown option, a bad value, a missing argument.
inline constexpr int kUsage = 2;

}  // namespace krav::exit_code

namespace krav {

// The exit status of a program's run: its failure path is a failure; an end
// or a closed window is not.
inline int exitStatus(ProgramEnd end) { return end == ProgramEnd::Failed ? exit_code::kFailure : exit_code::kOk; }

}  // namespace krav
