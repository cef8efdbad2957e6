// What the desktop knows the window by: its class (X11's WM_CLASS, Wayland's
// app id), which ties it to its menu entry (the entry's StartupWMClass and
// desktop id), and its icon, the game's icon as the icon theme has it, drawn
// at build time from the sprite sheet.
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

namespace krav {

// Before the video system starts: the windows to come get this class. A
// class asked for in SDL's own variables (SDL_VIDEO_X11_WMCLASS,
// SDL_VIDEO_WAYLAND_WMCLASS) is left as it is.
void setWindowClass(const std::string& windowClass);

// Gives the window the game's icon (window managers and docks that do not
// find the menu entry show it).
void setWindowIcon(SDL_Window* window);

// The icon: kWindowIconSize x kWindowIconSize pixels, 0xAARRGGBB row by row
// (made by install/icongen.cpp, the same pixels as the icon theme's PNG of
// that size).
extern const int kWindowIconSize;
extern const std::uint32_t kWindowIconPixels[];

}  // namespace krav
