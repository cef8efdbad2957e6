// How a program's run ends, and the failure path: the failure's message and
// "Hit any key to return to system" on the screen and on stderr, then one key.
// Shared by the program's main and by kravtool, which runs it headless.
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

// Runs `program`. A ProgramFailure shows its message (each line of it) and
// kHitAnyKey on a cleared page 0 and on `messages`, and waits for a key.
ProgramEnd runToEnd(Platform& p, const std::function<void()>& program, std::FILE* messages = stderr);

// The process exit status: 0 for an end or a closed window, 1 for a failure.
int exitStatus(ProgramEnd end);

void showFailure(Platform& p, std::string_view message, std::FILE* messages);

}  // namespace krav
