// The browser's key values and the programs' key codes: the same table as
// the desktop window's, keyed by the names browsers give their keys.
#include "host/web/web_keys.h"

#include <array>
#include <string>
#include <utility>

#include "platform/cp850.h"

namespace krav::web {

namespace {

// The control, navigation and editing keys. A keypad with Num Lock off
// already reports its navigation keys under these names. "Esc", "Up", ...
// and "Del" are the names of older browsers.
const KeyCode* namedKey(std::string_view key) {
  static const std::array<std::pair<std::string_view, const KeyCode*>, 22> kNamed{{
      {"Escape", &keys::kEscape},     {"Esc", &keys::kEscape},       {"Enter", &keys::kEnter},
      {"Backspace", &keys::kBackspace}, {"Tab", &keys::kTab},        {"ArrowUp", &keys::kUp},
      {"ArrowDown", &keys::kDown},    {"ArrowLeft", &keys::kLeft},   {"ArrowRight", &keys::kRight},
      {"Up", &keys::kUp},             {"Down", &keys::kDown},        {"Left", &keys::kLeft},
      {"Right", &keys::kRight},       {"Insert", &keys::kInsert},    {"Delete", &keys::kDelete},
      {"Del", &keys::kDelete},        {"Home", &keys::kHome},        {"End", &keys::kEnd},
      {"PageUp", &keys::kPageUp},     {"PageDown", &keys::kPageDown}, {"Spacebar", &keys::kSpace},
      {"Space", &keys::kSpace},
  }};
  for (const auto& [name, code] : kNamed)
    if (name == key) return code;
  return nullptr;
}

// F1 to F10 as "F1".."F10"; 0 for anything else. F11 is the page's full
// screen and F12 the browser's own.
int functionKey(std::string_view key) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
  int n = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    if (key[i] < '0' || key[i] > '9') return 0;
    n = n * 10 + (key[i] - '0');
  }
  return n >= 1 && n <= 10 && std::to_string(n) == key.substr(1) ? n : 0;
}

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
  if (const KeyCode* code = namedKey(key)) {
    // Alt+Enter is the window's full screen on the desktop, never a key.
    if (*code == keys::kEnter && mods.alt && !mods.altGraph) return {};
    return {!repeat, *code, true};  // the browser's repeat is no press: the host repeats at the PC's pace
  }
  if (const int n = functionKey(key)) return {!repeat, keys::function(n), true};
  // Ctrl, the left Alt or the system key with a key give no character; the
  // browser's shortcuts (Ctrl+R, Ctrl+W) stay the browser's.
  const bool shortcut = (mods.ctrl || mods.alt || mods.meta) && !mods.altGraph;
  if (isOneCharacter(key) && !shortcut) {
    const std::string b = cp850FromUtf8(key);
    // A character the code page lacks is still a press, without a character.
    if (b.size() == 1 && (b != "?" || key == "?")) return {!repeat, KeyCode(b[0]), true};
    return {!repeat, KeyCode{}, true};
  }
  // Shift, Ctrl, Caps Lock, a dead key, Ctrl with a letter: a press only,
  // once for a held key.
  return {!repeat, KeyCode{}, false};
}

}  // namespace krav::web
