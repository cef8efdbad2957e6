// The browser's key values and the programs' key codes: the one key-name
// table (host/key_names.h), by the names browsers give their keys.
#include "host/web/web_keys.h"

#include "host/key_names.h"

namespace krav::web {

namespace {

// Whether `key` is one character: a single UTF-8 sequence. Named keys are
// longer words ("Shift", "Dead", "Unidentified").
bool isOneCharacter(std::string_view key) {
  if (key.empty()) return false;
  const auto lead = static_cast<unsigned char>(key[0]);
  const std::size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  return n == key.size();
}

}  // namespace

KeyPress keyPressFor(std::string_view key, Modifiers mods, bool repeat) {
  if (key == "F11" || key == "F12") return {};
  if (const auto code = keyNamed(KeyNaming::Browser, key)) {
    // Alt+Enter is the window's full screen on the desktop, never a key.
    if (*code == keys::kEnter && mods.alt && !mods.altGraph) return {};
    return {!repeat, *code, true};  // the browser's repeat is no press: the host repeats at the PC's pace
  }
  // Ctrl, the left Alt or the system key with a key give no character; the
  // browser's shortcuts (Ctrl+R, Ctrl+W) stay the browser's.
  const bool shortcut = (mods.ctrl || mods.alt || mods.meta) && !mods.altGraph;
  if (isOneCharacter(key) && !shortcut) {
    // A character the code page lacks is still a press, without a character.
    return {!repeat, keysFromText(key).front(), true};
  }
  // Shift, Ctrl, Caps Lock, a dead key, Ctrl with a letter: a press only,
  // once for a held key.
  return {!repeat, KeyCode{}, false};
}

}  // namespace krav::web
