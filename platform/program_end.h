// How a program's run ends, and the failure path that both programs share:
// a ProgramFailure ends the run with its message and "Hit any key to return to
// system" on the screen and on a stream, then one key. Used by the programs'
// descriptions (programs/programs.h), through which every main runs them, by
// kravtool run, and by the tests.
#pragma once

#include <cstdio>
#include <functional>
#include <string_view>

#include "platform/platform.h"

namespace krav {

enum class ProgramEnd {
  Ended,   // the program came to its end
  Closed,  // the host ended the run (window closed, script or time limit over)
  Failed,  // the failure path: the message was shown
};

inline constexpr std::string_view kHitAnyKey = "Hit any key to return to system";

// Where a program's failure message goes on page 0.
enum class FailureScreen {
  // On the text rows below what the screen shows, which stays as it was, so
  // that what was drawn before the fault can still be seen.
  BelowThePicture,
  // At the top of the cleared page, light grey on black: for a program whose
  // windows fill the text grid to its last row.
  ClearedPage,
};

// Runs `program`. A ProgramFailure closes the data file, shows its message
// (each line of it) and kHitAnyKey on page 0 as `screen` says and on
// `messages` (unless null), and waits for a key; a window closed instead of
// the key ends the failure path all the same.
ProgramEnd runToEnd(Platform& p, FailureScreen screen, const std::function<void()>& program,
                    std::FILE* messages = stderr);

void showFailure(Platform& p, FailureScreen screen, std::string_view message, std::FILE* messages);

}  // namespace krav
