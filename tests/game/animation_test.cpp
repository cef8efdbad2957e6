// The per-step frames with the shipped images and scenes: what page 0 and
// the back buffer hold after a frame, that moving objects leave no trace,
// the site's outline kept in the landing scenes, and what a scene change
// copies to the screen.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "platform/numbers.h"

#include "platform/sprite.h"
#include "tests/game/flight_world.h"

namespace krav {
namespace {

// The scene's picture with the objects of the frame drawn on it by hand:
// mask AND, then image OR, pixel by pixel.
void compose(Page& page, int x, int y, const SpriteImage& mask, const SpriteImage& image) {
  for (int r = 0; r < image.h; ++r)
    for (int c = 0; c < image.w; ++c) {
      const int px = x + c, py = y + r;
      if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) continue;
      auto& v = page[static_cast<std::size_t>(py * kScreenWidth + px)];
      v = static_cast<std::uint8_t>((v & mask.at(c, r)) | image.at(c, r));
    }
}

// Where two pages differ first, or "" when they are the same.
std::string firstDifference(const Page& a, const Page& b) {
  for (std::size_t i = 0; i < kPagePixels; ++i)
    if (a[i] != b[i]) {
      std::ostringstream out;
      out << "(" << i % kScreenWidth << ", " << i / kScreenWidth << "): " << int(a[i]) << " instead of " << int(b[i]);
      return out.str();
    }
  return "";
}

struct ShippedFlight : test::FlightWorld {
  explicit ShippedFlight(float scene) : FlightWorld(scene) {
    loadShippedData();
    // The screen and the back buffer as a scene change leaves them.
    p.pageForEditing(0) = p.page(static_cast<int>(scene));
    p.pageForEditing(1) = p.page(static_cast<int>(scene));
  }
  // The craft's rectangle as the step works it out, for a frame of w x h.
  void span(float w, float h) {
    FlightState& f = k.flight;
    f.craftRect = {std::min(f.prevX, f.craftX), std::min(f.prevY, f.craftY), std::max(f.prevX, f.craftX) + w - 1,
                   std::max(f.prevY, f.craftY) + h - 1};
  }
  void moveCraft(float x, float y) {
    FlightState& f = k.flight;
    f.prevX = f.craftX;
    f.prevY = f.craftY;
    f.craftX = x;
    f.craftY = y;
  }
  void orbitFrame() {
    span(20, 15);
    drawOrbitFrame(k);
  }
  // What page 0 should show after an orbit frame.
  Page expectedOrbit() const {
    Page e = p.page(static_cast<int>(k.flight.currentScene));
    const CraftImages& im = k.images;
    for (std::size_t i = 0; i < 5; ++i) {
      const Asteroid& a = k.asteroids[i];
      compose(e, roundHalfEven(a.x), roundHalfEven(a.y), i < 3 ? im.smallAsteroidMask : im.bigAsteroidMask,
              i < 3 ? im.smallAsteroidImage : im.bigAsteroidImage);
    }
    if (k.craftState >= 0 && k.craftState <= 6)
      compose(e, roundHalfEven(k.flight.craftX), roundHalfEven(k.flight.craftY), im.smallCraftMask[k.craftState],
              im.smallCraftImage[k.craftState]);
    return e;
  }
};

TEST(OrbitFrame, ShowsTheObjectsAtTheirNewPlacesWithoutATraceAndLeavesTheBackBufferClean) {
  ShippedFlight w(kLeftOrbitScene);
  // Asteroids drifting each their way, two of them crossing the craft's path.
  w.k.asteroids = {Asteroid{60, 40, 0.3f, 0.2f, 10}, Asteroid{104, 52, -0.4f, 0.1f, 10},
                   Asteroid{200, 70, 0.2f, -0.3f, 10}, Asteroid{95, 60, 0.1f, 0.1f, 20},
                   Asteroid{250, 30, -0.2f, 0.25f, 20}};
  for (Asteroid& a : w.k.asteroids) a.prevX = a.x, a.prevY = a.y;
  w.place(90, 45);
  const int looks[] = {0, 1, 2, 3, 4, 5, 6, 2, 0, 30};
  for (int i = 0; i < 40; ++i) {
    w.k.craftState = looks[i % 10];
    w.moveCraft(w.k.flight.craftX + 0.75f, w.k.flight.craftY + 0.4f);
    moveAsteroids(w.k);
    w.orbitFrame();
    ASSERT_EQ(firstDifference(w.p.page(0), w.expectedOrbit()), "") << "frame " << i << ", look " << w.k.craftState;
    ASSERT_EQ(firstDifference(w.p.page(1), w.p.page(kLeftOrbitScene)), "") << "frame " << i;
    EXPECT_EQ(w.p.activePage(), 0);
  }
  // Look 30 draws no craft, but its rectangle still shows the scene.
  EXPECT_EQ(w.k.craftState, 30);
}

TEST(OrbitFrame, AnAsteroidPastThePageEdgeIsTakenAndPutBackAtTheSamePlace) {
  // At high gravity an asteroid may move up past row 0 before it turns.
  ShippedFlight w(kRightOrbitScene);
  w.k.game.gravityLevel = 30;
  w.place(200, 120);
  w.k.asteroids[0] = Asteroid{100, 12, 0, -14, 10};
  w.k.asteroids[0].prevX = 100;
  w.k.asteroids[0].prevY = 12;
  bool pastTheTop = false;
  for (int i = 0; i < 6; ++i) {
    w.moveCraft(200, 120);
    moveAsteroids(w.k);
    w.orbitFrame();
    pastTheTop = pastTheTop || w.k.asteroids[0].rect.y1 < 0;
    ASSERT_EQ(firstDifference(w.p.page(0), w.expectedOrbit()), "") << "frame " << i << ", y " << w.k.asteroids[0].y;
    ASSERT_EQ(firstDifference(w.p.page(1), w.p.page(kRightOrbitScene)), "") << "frame " << i;
  }
  EXPECT_TRUE(pastTheTop) << "the case was met";
}

TEST(LandingFrame, DrawsTheLargeCraftAndTheSitesOutlineInEveryRectangleThatReachesTheScreen) {
  ShippedFlight w(kSurfaceScene);
  w.k.siteOutline = kLandingSites[0].outline;  // site 1, around x 153 to 192, y 160 to 172
  // The outline is on the screen, drawn by the scenery, but a panel has
  // covered it since: page 0 holds the bare scene.
  w.place(140, 130);
  w.k.craftState = 2;
  const SpriteImage& mask = w.k.images.largeCraftMask[2];
  const SpriteImage& image = w.k.images.largeCraftImage[2];
  std::vector<bool> covered(kPagePixels);
  DirtyRect last;
  for (int i = 0; i < 12; ++i) {
    w.moveCraft(w.k.flight.craftX + 1.5f, w.k.flight.craftY + 1);
    w.span(40, 30);
    drawLandingFrame(w.k);
    last = w.k.flight.craftRect;
    for (int y = roundHalfEven(last.y1); y <= roundHalfEven(last.y2); ++y)
      for (int x = roundHalfEven(last.x1); x <= roundHalfEven(last.x2); ++x)
        covered[static_cast<std::size_t>(y * kScreenWidth + x)] = true;
  }
  // Expected: the scene; the outline wherever the craft's rectangles passed;
  // the craft on top at its last place.
  Page outline = w.p.page(kSurfaceScene);
  {
    test::World ref;
    ref.p.pageForEditing(0) = w.p.page(kSurfaceScene);
    ref.p.drawPath("C12");
    ref.p.drawPath(kLandingSites[0].outline);
    outline = ref.p.page(0);
  }
  Page expected = w.p.page(kSurfaceScene);
  for (std::size_t i = 0; i < kPagePixels; ++i)
    if (covered[i]) expected[i] = outline[i];
  compose(expected, 158, 142, mask, image);
  EXPECT_EQ(firstDifference(w.p.page(0), expected), "");
  EXPECT_GT(test::pixelsOfColour(w.p.page(0), 12, 153, 160, 197, 171).size(), 20u) << "the outline shows";
  // The back buffer holds the scene inside the last rectangle and the
  // outline outside it.
  Page back = outline;
  EXPECT_EQ(roundHalfEven(last.x1), 156);
  EXPECT_EQ(roundHalfEven(last.y2), 171);
  for (int y = roundHalfEven(last.y1); y <= roundHalfEven(last.y2); ++y)
    for (int x = roundHalfEven(last.x1); x <= roundHalfEven(last.x2); ++x)
      back[static_cast<std::size_t>(y * kScreenWidth + x)] = w.p.page(kSurfaceScene)[static_cast<std::size_t>(y * kScreenWidth + x)];
  EXPECT_EQ(firstDifference(w.p.page(1), back), "");
}

TEST(SceneDrawing, ASceneChangeCopiesTheSceneAboveThePanelAndTheStripBesideIt) {
  test::FlightWorld w(kLeftOrbitScene);
  w.loadShippedData();
  w.fill(0, 0, 0, 319, 199, 9);
  w.fill(1, 0, 0, 319, 199, 9);
  w.k.flight.sceneExit = 0;
  w.place(300.4f, 50, 0.5f, 0);  // the first step leaves over the right edge
  int steps = 0;
  w.k.stepSink = [&](const Krav&, const char*) { ++steps; };
  EXPECT_EQ(enterScene(w.k), Next::EnterScene);
  EXPECT_EQ(steps, 1);
  EXPECT_EQ(w.k.flight.sceneExit, 1);
  const Page& scene = w.p.page(kLeftOrbitScene);
  for (const int page : {0, 1}) {
    EXPECT_TRUE(test::sameRect(w.p.page(page), scene, 0, 0, 319, 159)) << page;
    EXPECT_TRUE(test::sameRect(w.p.page(page), scene, 80, 160, 299, 179)) << page;
    // Not copied: the panel's left part, the rows below the strip, its right end.
    for (const auto& [x, y] : {std::pair{2, 180}, {70, 185}, {150, 190}, {305, 170}, {310, 195}, {79, 165}})
      EXPECT_EQ(w.pixel(page, x, y), 9) << page << " (" << x << ", " << y << ")";
  }
  // The scenery put its panel corner on the screen only.
  EXPECT_TRUE(test::sameRect(w.p.page(0), scene, 5, 165, 5, 165));
  EXPECT_EQ(w.pixel(1, 5, 165), 9);
  EXPECT_EQ(w.k.zone.y, 104) << "the left orbit scene's zone";
}

}  // namespace
}  // namespace krav
