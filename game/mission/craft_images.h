// The craft's images, the asteroids and the panel tile, cut once at start-up
// from the sprite sheet on page 1, and the sheet's grid of 20 x 20 cells.
#pragma once

#include <array>

#include "platform/sprite.h"


namespace krav {

struct Krav;

// Indexed by craftState 0 to 6 (the look of the craft).
inline constexpr int kCraftLooks = 7;

struct CraftImages {
  std::array<SpriteImage, kCraftLooks> smallCraftImage, smallCraftMask;
  std::array<SpriteImage, kCraftLooks> largeCraftImage, largeCraftMask;
  SpriteImage bigAsteroidImage, bigAsteroidMask;
  SpriteImage smallAsteroidImage, smallAsteroidMask;
  SpriteImage panelTileImage;
};

struct CellPoint {
  int x = 0, y = 0;
  bool operator==(const CellPoint&) const = default;
};

// The top-left pixel of sheet cell n: 16 cells of 20 x 20 pixels to a row.
constexpr CellPoint cellOrigin(int n) { return {(n % 16) * 20, (n / 16) * 20}; }

// Captures the 33 images from the sheet on the active page (page 1), in the
// sheet's order; the active page is left as it was.
void captureCraftImages(Krav& k);

}  // namespace krav
