// Key scripts for the headless host: one event per line, "TIME VERB ARGS",
// TIME in virtual seconds from the program's start.
//   key NAME [xCOUNT] [every SECONDS]   NAME: SPACE ENTER ESC BACKSPACE TAB UP DOWN
//                                       LEFT RIGHT INSERT DELETE HOME END PGUP PGDN
//                                       F1..F12, one character (S s + -), CHRn for
//                                       the character of code n (0-255), EXTn for
//                                       the extended key of scan code n
//   hold NAME SECONDS                   the key held down that long (600 s at most):
//                                       its presses repeat as the PC keyboard's do
//   press SHIFT                         a press that gives no character
//   text STRING                         typed characters (rest of the line)
//   shot NAME.png|NAME.txt              page 0 as PNG or picture text
//   state                               one line of the program's values
//   quit                                the window is closed
// TIME is in seconds, exact to the nanosecond when written as plain decimals.
// Blank lines and lines starting with "#" are ignored.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/key_code.h"

namespace krav {

struct ScriptEvent {
  enum class Verb { Key, Hold, Press, Text, Shot, State, Quit };
  Nanos time = 0;
  Verb verb = Verb::Key;
  KeyCode key;         // Key
  int count = 1;       // Key: how many presses
  Nanos every = 0;     // Key: time between presses (0: all at `time`)
  Nanos heldFor = 0;   // Hold: how long the key is held down (it repeats as the PC's keyboard does)
  std::string text;    // Text: the characters (code page 850); Shot: the file name
};

// The key named as in a script, or nullopt.
std::optional<KeyCode> keyFromName(std::string_view name);
// The name a script gives the key (keyFromName reads it back); "" for an
// empty code, which a script writes as "press SHIFT".
std::string keyName(const KeyCode& code);

// A key script's longest, and a recording's (a key script with a header of
// its own, a few hundred kilobytes an hour of play).
inline constexpr std::size_t kLongestKeyScript = 1 << 20, kLongestRecording = 64 << 20;

// Reads the script file at `path`: a plain file, or a link to one, of at
// most `most` bytes (a pipe or a device in its place could make the read
// wait or run for ever, and a folder reads as nothing). On failure returns
// nullopt and sets `error` to "PATH: what is wrong".
std::optional<std::string> readKeyScriptFile(const std::filesystem::path& path, std::string& error,
                                             std::size_t most = kLongestKeyScript);

// Parses a whole script; on a bad line returns nullopt and sets `error`
// to "line N: what is wrong".
std::optional<std::vector<ScriptEvent>> parseKeyScript(std::string_view script, std::string& error);

}  // namespace krav
