// The start failure's message box.
#include "host/sdl/message_box.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace krav {

// Standard error gets the line first, flushed, so the message is out before a box blocks.
void reportStartFailure(std::string_view name, std::string_view line, bool box) {
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(line.size()),
               line.data());
  std::fflush(stderr);
  if (!box || ::isatty(STDERR_FILENO)) return;
  // SDL needs strings ending in a zero byte, which a string_view does not promise.
  const std::string title(name), text(line);
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

}  // namespace krav
