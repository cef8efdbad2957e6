// From SDL's key events and text to the programs' key codes.
#include "host/sdl/key_mapping.h"

#include <SDL_keyboard.h>

#include "host/key_names.h"

namespace krav {

KeyCode keyEventCode(SDL_Keycode sym, Uint16 mod) {
  // By SDL's name of the key, through the one key-name table.
  const char* name = SDL_GetKeyName(sym);
  if (const auto code = keyNamed(KeyNaming::Sdl, name)) return *code;
  if ((mod & KMOD_NUM) == 0) {
    if (const auto code = keyNamed(KeyNaming::SdlKeypad, name)) return *code;
  }
  return {};
}

bool givesText(SDL_Keycode sym, Uint16 mod) {
  if ((mod & (KMOD_CTRL | KMOD_LALT)) != 0) return false;
  if (sym >= 32 && sym < 127) return true;
  if (sym >= 0xA0 && (sym & SDLK_SCANCODE_MASK) == 0) return true;  // a letter of the layout, ç
  switch (sym) {
    case SDLK_KP_DIVIDE:
    case SDLK_KP_MULTIPLY:
    case SDLK_KP_MINUS:
    case SDLK_KP_PLUS:
    case SDLK_KP_EQUALS: return true;
    case SDLK_KP_0: case SDLK_KP_1: case SDLK_KP_2: case SDLK_KP_3: case SDLK_KP_4:
    case SDLK_KP_5: case SDLK_KP_6: case SDLK_KP_7: case SDLK_KP_8: case SDLK_KP_9:
    case SDLK_KP_PERIOD: return (mod & KMOD_NUM) != 0;
    default: return false;
  }
}

}  // namespace krav
