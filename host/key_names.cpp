// The key-name table and the typed characters.
#include "host/key_names.h"

#include <algorithm>
#include <string>

#include "platform/cp850.h"

namespace krav {

namespace {

constexpr KeyName kKeyNames[] = {
    // The space bar is a character everywhere but in scripts: SDL and the
    // browser give it as typed text (" ") and need no name for it here.
    {keys::kSpace, "SPACE", "Spacebar|Space", "", ""},
    {keys::kEnter, "ENTER", "Enter", "Return|Keypad Enter", ""},
    {keys::kEscape, "ESC", "Escape|Esc", "Escape", ""},
    {keys::kBackspace, "BACKSPACE", "Backspace", "Backspace", ""},
    {keys::kTab, "TAB", "Tab", "Tab", ""},
    {keys::kUp, "UP", "ArrowUp|Up", "Up", "Keypad 8"},
    {keys::kDown, "DOWN", "ArrowDown|Down", "Down", "Keypad 2"},
    {keys::kLeft, "LEFT", "ArrowLeft|Left", "Left", "Keypad 4"},
    {keys::kRight, "RIGHT", "ArrowRight|Right", "Right", "Keypad 6"},
    {keys::kInsert, "INSERT", "Insert", "Insert", "Keypad 0"},
    {keys::kDelete, "DELETE", "Delete|Del", "Delete", "Keypad ."},
    {keys::kHome, "HOME", "Home", "Home", "Keypad 7"},
    {keys::kEnd, "END", "End", "End", "Keypad 1"},
    {keys::kPageUp, "PGUP", "PageUp", "PageUp", "Keypad 9"},
    {keys::kPageDown, "PGDN", "PageDown", "PageDown", "Keypad 3"},
    // F11 and F12 are the window's and the browser's own keys there.
    {keys::function(1), "F1", "F1", "F1", ""},
    {keys::function(2), "F2", "F2", "F2", ""},
    {keys::function(3), "F3", "F3", "F3", ""},
    {keys::function(4), "F4", "F4", "F4", ""},
    {keys::function(5), "F5", "F5", "F5", ""},
    {keys::function(6), "F6", "F6", "F6", ""},
    {keys::function(7), "F7", "F7", "F7", ""},
    {keys::function(8), "F8", "F8", "F8", ""},
    {keys::function(9), "F9", "F9", "F9", ""},
    {keys::function(10), "F10", "F10", "F10", ""},
    {keys::function(11), "F11", "", "", ""},
    {keys::function(12), "F12", "", "", ""},
};

std::string_view namesOf(const KeyName& k, KeyNaming naming) {
  switch (naming) {
    case KeyNaming::Script: return k.script;
    case KeyNaming::Browser: return k.browser;
    case KeyNaming::Sdl: return k.sdl;
    case KeyNaming::SdlKeypad: return k.sdlKeypad;
  }
  return {};
}

// Whether `name` is one of the "|"-separated `names`.
bool among(std::string_view names, std::string_view name) {
  while (!names.empty()) {
    const std::size_t bar = names.find('|');
    if (names.substr(0, bar) == name) return true;
    if (bar == std::string_view::npos) break;
    names.remove_prefix(bar + 1);
  }
  return false;
}

}  // namespace

std::span<const KeyName> keyNames() { return kKeyNames; }

std::optional<KeyCode> keyNamed(KeyNaming naming, std::string_view name) {
  if (name.empty()) return std::nullopt;
  for (const KeyName& k : kKeyNames)
    if (among(namesOf(k, naming), name)) return k.code;
  return std::nullopt;
}

std::vector<KeyCode> keysFromText(std::string_view utf8) {
  std::vector<KeyCode> codes;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    n = std::min(n, utf8.size() - i);
    const std::string_view one = utf8.substr(i, n);
    i += n;
    const std::string b = cp850FromUtf8(one);
    // cp850FromUtf8 gives "?" for a character the code page lacks.
    if (b.size() == 1 && (b != "?" || one == "?"))
      codes.push_back(KeyCode(b[0]));
    else
      codes.push_back({});
  }
  return codes;
}

}  // namespace krav
