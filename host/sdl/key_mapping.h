// How the SDL host turns key and text events into the programs' key codes:
// control and extended keys come from key events, characters from text.
#pragma once

#include <SDL_keycode.h>

#include <string_view>
#include <vector>

#include "platform/types.h"

namespace krav {

// The key code of a control or extended key (Escape, Enter, the arrows, the
// editing keys, F1 to F10), empty for any other key. Keys of the keypad give
// their navigation keys when Num Lock is off, as on the PC.
KeyCode keyEventCode(SDL_Keycode sym, Uint16 mod);

// Whether a key-down is followed by a text event with its character. With
// Ctrl or the left Alt held there is no text; AltGr (right Alt) gives text.
bool givesText(SDL_Keycode sym, Uint16 mod);

// The key presses of a text event (UTF-8), one a character: an input method
// may commit several at once. A character that code page 850 lacks is still
// a press, without a character.
std::vector<KeyCode> keysFromText(std::string_view utf8);

}  // namespace krav
