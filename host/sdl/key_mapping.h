// How the SDL host turns key and text events into the programs' key codes:
// control and extended keys come from key events, by SDL's key names in the
// one key-name table (host/key_names.h); characters come from text
// (keysFromText, from the same place).
#pragma once

#include <SDL_keycode.h>

#include "host/key_names.h"
#include "platform/key_code.h"

namespace krav {

// The key code of a control or extended key (Escape, Enter, the arrows, the
// editing keys, F1 to F10), empty for any other key. Keys of the keypad give
// their navigation keys when Num Lock is off, as on the PC.
KeyCode keyEventCode(SDL_Keycode sym, Uint16 mod);

// Whether a key-down is followed by a text event with its character. With
// Ctrl or the left Alt held there is no text; AltGr (right Alt) gives text.
bool givesText(SDL_Keycode sym, Uint16 mod);

}  // namespace krav
