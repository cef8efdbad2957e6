// The window's class and icon.
#include "host/sdl/window_identity.h"

#include <SDL.h>

namespace krav {

void setWindowClass(const std::string& windowClass) {
  // SDL takes the class from these variables when its video system starts
  // (X11 the first, Wayland the second, then the first).
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", windowClass.c_str(), 0);
  SDL_setenv("SDL_VIDEO_WAYLAND_WMCLASS", windowClass.c_str(), 0);
}

void setWindowIcon(SDL_Window* window) {
  // SDL copies the pixels; the surface only lends them.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(kWindowIconPixels),
                                                         kWindowIconSize, kWindowIconSize, 32,
                                                         kWindowIconSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (icon == nullptr) return;  // no icon is no failure
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

}  // namespace krav
