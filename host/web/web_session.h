// The web build's sessions: every run of a program is recorded into memory,
// from its start, for the page's "Save replay"; a replay plays the file the
// page was given (chosen or dropped), in real time on the web host, and
// keeps that file as the one to save.
#pragma once

#include <string>

#include "host/replay/session.h"

namespace krav::web {

// The session the program's arguments ask for: "KRAV" or "KRAV-SET" (a
// recorded run in `folder`), or "--replay FILE" (a replay of the recording
// in FILE, of either program, from the data files of `folder`). A replay
// that cannot be played is told to the page with its one line, and throws
// ReplayError.
Session sessionFor(int argc, char** argv, const std::string& folder);

}  // namespace krav::web
