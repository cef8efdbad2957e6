// The per-step redrawing of the moving objects: each is drawn with its mask
// and image on the back buffer (page 1), only its dirty rectangle goes to the
// screen, and the same rectangle is then cleaned on the back buffer from the
// scene's untouched picture.
#include <algorithm>

#include "game/krav.h"
#include "game/mission/flight.h"
#include "platform/numbers.h"
#include "platform/sprite.h"

namespace krav {

namespace {

constexpr int kSmallAsteroids = 3;  // asteroids 1 to 3; 4 and 5 are big

// A dirty rectangle in whole pixels, kept to the page: the exits and clamps
// keep the craft inside, but at high gravity an asteroid may reach past the
// top edge before it bounces, and its rectangle must then be taken and put
// back at the same place.
struct PixelRect {
  int x1, y1, x2, y2;
};
PixelRect onPage(const DirtyRect& r) {
  const auto clampX = [](float v) { return std::clamp(roundHalfEven(v), 0, kScreenWidth - 1); };
  const auto clampY = [](float v) { return std::clamp(roundHalfEven(v), 0, kScreenHeight - 1); };
  return {clampX(r.x1), clampY(r.y1), clampX(r.x2), clampY(r.y2)};
}

// The craft's rectangle ends exactly at its image's last column and row
// (x + 19, or x + 39 in the landing scenes). Rounded on its own, that end
// can fall a pixel short of the image drawn at the rounded position (91.5
// draws from 92 to 111, but 110.5 rounds to 110), which would leave a column
// of the craft on the back buffer and a trace on the screen; so the end is
// taken from the rounded position of the image it belongs to.
DirtyRect craftRect(const DirtyRect& r, float w, float h) {
  const auto end = [](float v, float size) {
    return static_cast<float>(roundHalfEven(v - (size - 1))) + (size - 1);
  };
  return {r.x1, r.y1, end(r.x2, w), end(r.y2, h)};
}

void capture(Platform& p, const DirtyRect& r, SpriteImage& into) {
  const PixelRect q = onPage(r);
  p.captureImage(q.x1, q.y1, q.x2, q.y2, into);
}
void put(Platform& p, const DirtyRect& r, const SpriteImage& image) {
  const PixelRect q = onPage(r);
  p.putImage(q.x1, q.y1, image, PutAction::PSET);
}

void drawPair(Platform& p, float x, float y, const SpriteImage& mask, const SpriteImage& image) {
  const int px = roundHalfEven(x), py = roundHalfEven(y);
  p.putImage(px, py, mask, PutAction::AND);
  p.putImage(px, py, image, PutAction::OR);
}

bool hasLook(int craftState) { return craftState >= 0 && craftState < kCraftLooks; }

}  // namespace

void drawOrbitFrame(Krav& k) {
  Platform& p = k.p;
  const FlightState& f = k.flight;
  const CraftImages& im = k.images;
  const int scene = static_cast<int>(f.currentScene);

  p.selectPages(kBackBuffer, 0);
  for (std::size_t i = 0; i < k.asteroids.size(); ++i) {
    const Asteroid& a = k.asteroids[i];
    if (i < kSmallAsteroids)
      drawPair(p, a.x, a.y, im.smallAsteroidMask, im.smallAsteroidImage);
    else
      drawPair(p, a.x, a.y, im.bigAsteroidMask, im.bigAsteroidImage);
  }
  if (hasLook(k.craftState)) {
    const auto look = static_cast<std::size_t>(k.craftState);
    drawPair(p, f.craftX, f.craftY, im.smallCraftMask[look], im.smallCraftImage[look]);
  }
  const DirtyRect craft = craftRect(f.craftRect, 20, 15);
  capture(p, craft, k.scratchImage);
  for (std::size_t i = 0; i < k.asteroids.size(); ++i) capture(p, k.asteroids[i].rect, k.asteroidBackground[i]);

  p.selectPages(0, 0);
  put(p, craft, k.scratchImage);
  for (std::size_t i = 0; i < k.asteroids.size(); ++i) put(p, k.asteroids[i].rect, k.asteroidBackground[i]);

  p.selectPages(scene, 0);
  capture(p, craft, k.scratchImage);
  for (std::size_t i = 0; i < k.asteroids.size(); ++i) capture(p, k.asteroids[i].rect, k.asteroidBackground[i]);

  p.selectPages(kBackBuffer, 0);
  put(p, craft, k.scratchImage);
  for (std::size_t i = 0; i < k.asteroids.size(); ++i) put(p, k.asteroids[i].rect, k.asteroidBackground[i]);
  p.selectPages(0, 0);
}

void drawLandingFrame(Krav& k) {
  Platform& p = k.p;
  const FlightState& f = k.flight;
  const CraftImages& im = k.images;

  p.selectPages(kBackBuffer, 0);
  // The scene pictures do not hold the site's outline: drawn on the back
  // buffer every step, it is in every rectangle that reaches the screen.
  p.drawPath("C12");
  p.drawPath(k.siteOutline);
  if (hasLook(k.craftState)) {
    const auto look = static_cast<std::size_t>(k.craftState);
    drawPair(p, f.craftX, f.craftY, im.largeCraftMask[look], im.largeCraftImage[look]);
  }
  const DirtyRect craft = craftRect(f.craftRect, 40, 30);
  capture(p, craft, k.scratchImage);
  p.selectPages(0, 0);
  put(p, craft, k.scratchImage);

  p.selectPages(static_cast<int>(f.currentScene), 0);
  capture(p, craft, k.scratchImage);
  p.selectPages(kBackBuffer, 0);
  put(p, craft, k.scratchImage);
  p.selectPages(0, 0);
}

}  // namespace krav
