// The browser's keys as the programs see them: a key-down event's `key`
// value and modifiers become a KeyCode with the same table as the desktop
// window, so a character, an accented letter (as its code page 850 byte), the
// control keys, the arrows and editing keys and F1 to F10 give what they give
// there. Plain C++, so it is tested without a browser.
#pragma once

#include <string_view>

#include "platform/key_code.h"


namespace krav::web {

struct Modifiers {
  bool ctrl = false;
  bool alt = false;
  bool altGraph = false;  // AltGr: its characters are typed text
  bool meta = false;
};

struct KeyPress {
  // Whether the key-down is a press of the programs' keyboard at all.
  bool press = false;
  // The key's code; empty for a press that gives no character (Shift alone,
  // a dead key, Ctrl with a letter).
  KeyCode code;
  // Whether the page keeps the key from the browser (no scrolling on the
  // arrows or the space bar, no search on "/"): every key with a code.
  bool keep = false;
};

// `key` is the event's key value ("a", "ç", "Enter", "ArrowUp", "F1", ...),
// `repeat` whether it is the browser's own repeat of a held key, which is no
// press: the host repeats a held key at the PC keyboard's pace.
KeyPress keyPressFor(std::string_view key, Modifiers mods, bool repeat);

}  // namespace krav::web
