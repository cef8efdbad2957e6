// A failure before a program's window opens, said where its user sees it:
// on standard error, and, when standard error is no terminal (a start from
// the desktop's menu), also in a message box, which SDL can show without a
// window.
#pragma once

#include <string_view>

namespace krav {

// Writes "NAME: LINE" to standard error and, unless `box` is false or
// standard error is a terminal, shows LINE in a message box titled NAME
// (best effort: without a display there is nothing to show it on).
void reportStartFailure(std::string_view name, std::string_view line, bool box);

}  // namespace krav
