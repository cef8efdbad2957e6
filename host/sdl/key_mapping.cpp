// From SDL's key events and text to the programs' key codes.
#include "host/sdl/key_mapping.h"

#include <algorithm>
#include <string>

#include "platform/cp850.h"

namespace krav {

KeyCode keyEventCode(SDL_Keycode sym, Uint16 mod) {
  switch (sym) {
    case SDLK_ESCAPE: return keys::kEscape;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return keys::kEnter;
    case SDLK_BACKSPACE: return keys::kBackspace;
    case SDLK_TAB: return keys::kTab;
    case SDLK_UP: return keys::kUp;
    case SDLK_DOWN: return keys::kDown;
    case SDLK_LEFT: return keys::kLeft;
    case SDLK_RIGHT: return keys::kRight;
    case SDLK_INSERT: return keys::kInsert;
    case SDLK_DELETE: return keys::kDelete;
    case SDLK_HOME: return keys::kHome;
    case SDLK_END: return keys::kEnd;
    case SDLK_PAGEUP: return keys::kPageUp;
    case SDLK_PAGEDOWN: return keys::kPageDown;
    default: break;
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F10) return keys::function(static_cast<int>(sym - SDLK_F1) + 1);
  if ((mod & KMOD_NUM) == 0) {
    switch (sym) {
      case SDLK_KP_8: return keys::kUp;
      case SDLK_KP_2: return keys::kDown;
      case SDLK_KP_4: return keys::kLeft;
      case SDLK_KP_6: return keys::kRight;
      case SDLK_KP_0: return keys::kInsert;
      case SDLK_KP_PERIOD: return keys::kDelete;
      case SDLK_KP_7: return keys::kHome;
      case SDLK_KP_1: return keys::kEnd;
      case SDLK_KP_9: return keys::kPageUp;
      case SDLK_KP_3: return keys::kPageDown;
      default: break;
    }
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
      codes.push_back(b);
    else
      codes.push_back({});
  }
  return codes;
}

}  // namespace krav
