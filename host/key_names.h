// The names of the keys that give no character of their own (the control
// keys, the arrows and the editing keys, F1 to F12), one row per key, in
// every naming that reaches the programs: the key scripts of the headless
// host, the browser's key values and SDL's key names. The SDL host, the web
// host and the key scripts all read this one table. Plain C++, no SDL.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/key_code.h"


namespace krav {

struct KeyName {
  KeyCode code;
  std::string_view script;   // a key script's name: "ESC", "PGUP"
  std::string_view browser;  // the browser's key values, "|" between them: "Escape|Esc"
  std::string_view sdl;      // SDL's key names, "|" between them: "Return|Keypad Enter"
  std::string_view sdlKeypad;  // SDL's name of the keypad key that gives it with Num Lock off
};

// The table.
std::span<const KeyName> keyNames();

enum class KeyNaming { Script, Browser, Sdl, SdlKeypad };

// The key that `name` names in `naming`, or nullopt.
std::optional<KeyCode> keyNamed(KeyNaming naming, std::string_view name);

// The key presses of typed text (UTF-8), one a character: an input method may
// commit several at once. A character that code page 850 lacks is still a
// press, without a character.
std::vector<KeyCode> keysFromText(std::string_view utf8);

}  // namespace krav
