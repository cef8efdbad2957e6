// Cutting the craft's images from the sprite sheet. Masks are colour 15 where
// the background shows and 0 under the shape; images are 0 around the shape,
// so a mask put with AND and its image with OR draw a see-through shape.
#include "game/mission/craft_images.h"

#include "game/krav.h"
#include "platform/sprite.h"

namespace krav {

namespace {
// Captures the w x h rectangle at the origin of cell n, moved by (dx, dy).
void captureCell(Platform& p, int n, int dx, int dy, int w, int h, SpriteImage& into) {
  const CellPoint o = cellOrigin(n);
  p.captureImage(o.x + dx, o.y + dy, o.x + dx + w - 1, o.y + dy + h - 1, into);
}
}  // namespace

void captureCraftImages(Krav& k) {
  Platform& p = k.p;
  CraftImages& im = k.images;
  for (int s = 0; s < kCraftLooks; ++s) captureCell(p, s, 0, 0, 20, 15, im.smallCraftImage[s]);
  captureCell(p, 7, 0, 0, 20, 20, im.bigAsteroidImage);
  captureCell(p, 7, 0, 20, 20, 20, im.bigAsteroidMask);
  captureCell(p, 8, 0, 0, 10, 10, im.smallAsteroidImage);
  captureCell(p, 8, 0, 10, 10, 10, im.smallAsteroidMask);
  for (int s = 0; s < kCraftLooks; ++s) captureCell(p, 16 + s, 0, 0, 20, 15, im.smallCraftMask[s]);
  for (int s = 0; s < kCraftLooks; ++s) captureCell(p, 32 + 2 * s, 0, 0, 40, 30, im.largeCraftImage[s]);
  for (int s = 0; s < kCraftLooks; ++s) captureCell(p, 64 + 2 * s, 0, 0, 40, 30, im.largeCraftMask[s]);
  captureCell(p, 78, 0, 0, 40, 40, im.panelTileImage);
}

}  // namespace krav
