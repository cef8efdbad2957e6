// The game program's program-wide values, grouped as the game groups them,
// with the platform they run on. Routines are free functions over Krav&.
#pragma once

#include "game/lettering/lettering.h"
#include "platform/platform.h"

namespace krav {

struct Krav {
  explicit Krav(Platform& platform) : p(platform) {}
  Platform& p;
  GlyphTable glyphs;
};

}  // namespace krav
