// The sprite sheet. Every look is a grid of assets/sprites.txt, or the body
// of the craft with one of its flames laid over it; each image is drawn with
// its mask beside it, so that mask and image always describe the same shape.
#include "tools/artgen/sheet.h"

#include <stdexcept>
#include <string>

#include "tools/artgen/easel.h"
#include "tools/artgen/grids.h"

namespace krav::art {
namespace {

// The look `k` at one scale ("large" or "small"): 0 at rest, 1 pushed left
// (the right-hand thrusters fire), 2 lift, 3 pushed right, 4 and 5 the
// explosion, 6 the wreck.
Grid craftLook(const GridSet& art, const std::string& scale, int k) {
  const Grid& body = gridNamed(art, scale + " craft");
  switch (k) {
    case 0: return body;
    case 1: return overlay(body, gridNamed(art, scale + " flame right"));
    case 2: return overlay(body, gridNamed(art, scale + " flame below"));
    case 3: return overlay(body, gridNamed(art, scale + " flame left"));
    case 4: return gridNamed(art, scale + " explosion 1");
    case 5: return gridNamed(art, scale + " explosion 2");
    default: return gridNamed(art, scale + " wreck");
  }
}

void requireSize(const Grid& grid, int w, int h, const std::string& what) {
  if (grid.w != w || grid.h != h)
    throw std::runtime_error(what + " must be " + std::to_string(w) + " x " + std::to_string(h));
}

// The image at (x, imageY) and its mask at (x, maskY).
void pair(Easel& easel, const Grid& grid, int x, int imageY, int maskY) {
  plotGrid(easel, grid, x, imageY);
  plotMask(easel, grid, x, maskY);
}

}  // namespace

std::string spriteSheet(Easel& easel, const std::filesystem::path& assets) {
  using namespace sheet;
  const GridSet art = readGrids(assets / "sprites.txt");
  easel.use(1);
  easel.p().clearPage();
  for (int k = 0; k < kLooks; ++k) {
    const Grid small = craftLook(art, "small", k);
    requireSize(small, kSmallW, kSmallH, "small craft look " + std::to_string(k));
    pair(easel, small, k * kSmallW, kSmallImageY, kSmallMaskY);
    const Grid large = craftLook(art, "large", k);
    requireSize(large, kLargeW, kLargeH, "large craft look " + std::to_string(k));
    pair(easel, large, k * kLargeW, kLargeImageY, kLargeMaskY);
  }
  const Grid& big = gridNamed(art, "big asteroid");
  requireSize(big, kBigAsteroidSize, kBigAsteroidSize, "big asteroid");
  pair(easel, big, kBigAsteroidX, kBigAsteroidImageY, kBigAsteroidMaskY);
  const Grid& little = gridNamed(art, "small asteroid");
  requireSize(little, kSmallAsteroidSize, kSmallAsteroidSize, "small asteroid");
  pair(easel, little, kSmallAsteroidX, kSmallAsteroidImageY, kSmallAsteroidMaskY);
  // The tile is put with PSET: it has no see-through pixels.
  const Grid& tile = gridNamed(art, "panel tile");
  requireSize(tile, kTileSize, kTileSize, "panel tile");
  for (const int v : tile.pixels)
    if (v == kClear) throw std::runtime_error("the panel tile must have every pixel set");
  plotGrid(easel, tile, kTileX, kTileY);
  return easel.pictureText();
}

}  // namespace krav::art
