// The scenery of each scene: its TargetZone, the collision page of every
// landing site and of both orbit scenes, and the panel corner with its patch,
// title and right-aligned counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;
using test::pixelsOfColour;

// Scene pictures of colours 2 to 10 only, a pattern of their own on every
// page, so that what the scenery draws (0, 12) stands out and the page a
// patch came from can be told.
struct SceneryWorld : GameWorld {
  SceneryWorld() {
    useTestGlyphs();
    for (int page = 3; page <= 6; ++page) {
      Page& pg = p.pageForEditing(page);
      for (int y = 0; y < kScreenHeight; ++y)
        for (int x = 0; x < kScreenWidth; ++x)
          pg[static_cast<std::size_t>(y * kScreenWidth + x)] = static_cast<std::uint8_t>(2 + (x * 3 + y * 5 + page * 4) % 9);
    }
    p.pageForEditing(0) = p.page(5);
    p.pageForEditing(1) = p.page(5);
  }
  void enter(int scene, int site) {
    k.flight.currentScene = static_cast<float>(scene);
    k.flight.chosenSite = static_cast<float>(site);
    drawScenery(k);
  }
};

bool onlyColours(const Page& page, std::initializer_list<int> colours) {
  for (const auto v : page) {
    bool known = false;
    for (const int c : colours) known = known || v == c;
    if (!known) return false;
  }
  return true;
}

TEST(Scenery, EveryLandingSiteGetsItsZoneAndItsCollisionPage) {
  // One world for all: page 2 must be rebuilt from scratch at every entry.
  SceneryWorld w;
  const struct {
    int scene, chosenSite, row;
  } rows[] = {
      {3, 1, 1}, {6, 5, 10}, {3, 2, 2}, {3, 3, 3}, {6, 1, 6}, {3, 4, 4},
      {3, 5, 5}, {6, 2, 7}, {6, 3, 8}, {6, 4, 9}, {6, 5, 10},
  };
  for (const auto& r : rows) {
    w.enter(r.scene, r.chosenSite);
    const LandingSite& site = kLandingSites[static_cast<std::size_t>(r.row - 1)];
    const int left = static_cast<int>(site.left), right = static_cast<int>(site.right), y = static_cast<int>(site.y);
    SCOPED_TRACE("site row " + std::to_string(r.row));
    EXPECT_EQ(w.k.siteOutline, site.outline);
    EXPECT_EQ(w.k.zone.left, site.left);
    EXPECT_EQ(w.k.zone.right, site.right);
    EXPECT_EQ(w.k.zone.y, site.y);
    EXPECT_EQ(w.p.activePage(), 0);
    EXPECT_EQ(w.p.visiblePage(), 0);

    const Page& collision = w.p.page(2);
    EXPECT_TRUE(onlyColours(collision, {0, 12, 15}));
    // The pad, 3 rows, and the 15 rows above it always free.
    for (int x = left; x <= right; ++x) {
      for (int row = y; row <= y + 2; ++row) ASSERT_EQ(w.pixel(2, x, row), 12) << x << "," << row;
      for (int row = y - 15; row < y; ++row) ASSERT_EQ(w.pixel(2, x, row), 0) << x << "," << row;
    }
    const std::size_t padPixels = static_cast<std::size_t>((right - left + 1) * 3);
    const std::vector<int> red = pixelsOfColour(collision, 12, 0, 0, 319, 199);
    if (r.row != 10) {
      // The ground: from the pad's row down, no free pixel across the whole width.
      EXPECT_TRUE(pixelsOfColour(collision, 0, 0, y + 1, 319, 199).empty());
      // The site's rock in red below the pad, and nowhere far from it.
      EXPECT_FALSE(pixelsOfColour(collision, 12, 0, y + 3, 319, 199).empty());
      for (const int at : red) {
        const int px = at % kScreenWidth, py = at / kScreenWidth;
        ASSERT_TRUE(px >= left - 2 && px <= right + 2 && py >= y - 10 && py <= y + 10) << px << "," << py;
      }
    } else {
      // High on the cave's wall: neither ground below it nor its rock; the
      // cave under the ledge stays open.
      EXPECT_EQ(red.size(), padPixels);
      EXPECT_EQ(w.pixel(2, 160, 120), 0);
      EXPECT_EQ(w.pixel(2, 160, 170), 0);
      EXPECT_EQ(w.pixel(2, 5, 120), 15);
    }
    if (r.scene == kSurfaceScene) {
      EXPECT_EQ(w.pixel(2, 0, 199), 15);
      EXPECT_EQ(w.pixel(2, 160, 20), 0);
    } else {
      // The cave, open at the top, its walls filled.
      EXPECT_EQ(w.pixel(2, 5, 5), 15);
      EXPECT_EQ(w.pixel(2, 310, 5), 15);
      EXPECT_EQ(w.pixel(2, 160, 5), 0);
      EXPECT_EQ(w.pixel(2, 160, 199), 15);
    }
  }
}

// The first row of colour 15 in a column of the collision page.
int horizon(const GameWorld& w, int x) {
  for (int y = 0; y < kScreenHeight; ++y)
    if (w.pixel(2, x, y) == 15) return y;
  return -1;
}

TEST(Scenery, OrbitScenesGetTheirZoomInZoneAndTheMoonBelowTheHorizon) {
  SceneryWorld w;
  w.enter(kSurfaceScene, 1);  // a landing scene first: its pad must go
  w.enter(kLeftOrbitScene, 3);
  EXPECT_EQ(w.k.zone.left, 80);
  EXPECT_EQ(w.k.zone.right, 240);
  EXPECT_EQ(w.k.zone.y, 104);
  EXPECT_TRUE(onlyColours(w.p.page(2), {0, 15}));
  const int leftAtLeftEdge = horizon(w, 0), leftAtRightEdge = horizon(w, 319);
  EXPECT_EQ(leftAtLeftEdge, 31);
  EXPECT_EQ(leftAtRightEdge, 142);
  // The sky above the highest point free, the moon below the basin's floor
  // (row 176) solid.
  EXPECT_TRUE(pixelsOfColour(w.p.page(2), 15, 0, 0, 319, 30).empty());
  EXPECT_TRUE(pixelsOfColour(w.p.page(2), 0, 0, 177, 319, 199).empty());
  EXPECT_EQ(w.pixel(2, 160, 100), 0);  // above the basin, over the zoom-in zone

  w.enter(kRightOrbitScene, 3);
  EXPECT_EQ(w.k.zone.left, 140);
  EXPECT_EQ(w.k.zone.right, 280);
  EXPECT_EQ(w.k.zone.y, 160);
  EXPECT_TRUE(onlyColours(w.p.page(2), {0, 15}));
  // The two horizons meet where the flight passes from one scene to the other.
  EXPECT_EQ(horizon(w, 0), leftAtRightEdge);
  EXPECT_EQ(horizon(w, 319), leftAtLeftEdge);
  EXPECT_EQ(w.pixel(2, 200, 150), 0);  // above the pit, over the zoom-in zone
  EXPECT_EQ(w.pixel(2, 200, 199), 15);
}

// What drawText inks at (x, y) in the rectangle, on a fresh page in colour 11.
std::vector<int> inkOf(float x, float y, std::string_view text, int x1, int y1, int x2, int y2) {
  GameWorld ref;
  ref.useTestGlyphs();
  drawText(ref.k, x, y, "C11", text);
  return pixelsOfColour(ref.p.page(0), 11, x1, y1, x2, y2);
}

TEST(Scenery, ThePanelCornerComesFromTheSurfaceOrTheLeftOrbitPictureWithItsTitle) {
  const struct {
    int scene, patchPage;
    float titleX;
    std::string_view title;
  } rows[] = {
      {kSurfaceScene, 3, 9, "TURBINAS"},
      {kLeftOrbitScene, 4, 15, "POUSOS"},
      {kRightOrbitScene, 4, 15, "POUSOS"},
      {kUndergroundScene, 3, 9, "TURBINAS"},
  };
  for (const auto& r : rows) {
    SceneryWorld w;
    w.k.game = GameState{3, 12, 1500, 0, 3, 0.003f};
    const Page before = w.p.page(0), backBuffer = w.p.page(1);
    w.enter(r.scene, 2);
    SCOPED_TRACE("scene " + std::to_string(r.scene));
    const Page& shown = w.p.page(0);
    const Page& source = w.p.page(r.patchPage);
    // In the patch: the source page's picture, apart from the title in
    // colour 0 and the counters in colour 12.
    int fromSource = 0;
    for (int y = 165; y <= 194; ++y)
      for (int x = 5; x <= 60; ++x) {
        const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
        if (shown[i] == source[i]) ++fromSource;
        else ASSERT_TRUE(shown[i] == 0 || shown[i] == 12) << x << "," << y;
      }
    EXPECT_GT(fromSource, 56 * 30 * 3 / 4);
    EXPECT_EQ(pixelsOfColour(shown, 0, 5, 165, 60, 194), inkOf(r.titleX, 194, r.title, 5, 165, 60, 194));
    // Outside the patch: the screen as it was, apart from the site's outline
    // in a landing scene.
    std::vector<int> changed;
    for (int i = 0; i < static_cast<int>(kPagePixels); ++i) {
      const int x = i % kScreenWidth, y = i / kScreenWidth;
      const bool inPatch = x >= 5 && x <= 60 && y >= 165 && y <= 194;
      if (!inPatch && shown[static_cast<std::size_t>(i)] != before[static_cast<std::size_t>(i)]) {
        ASSERT_EQ(shown[static_cast<std::size_t>(i)], 12) << x << "," << y;
        changed.push_back(i);
      }
    }
    if (r.scene == kSurfaceScene || r.scene == kUndergroundScene) {
      GameWorld ref;
      ref.p.drawPath("C12" + std::string(w.k.siteOutline));
      EXPECT_EQ(changed, pixelsOfColour(ref.p.page(0), 12, 0, 0, 319, 199));
      EXPECT_FALSE(changed.empty());
      EXPECT_TRUE(pixelsOfColour(shown, 12, 5, 165, 60, 194).empty()) << "no counters";
    } else {
      // Only the counters' last cells reach past the patch.
      for (const int i : changed) {
        const int x = i % kScreenWidth, y = i / kScreenWidth;
        ASSERT_TRUE(x > 60 && x < 34 + 6 * 6 && y >= 165 && y <= 194) << x << "," << y;
      }
    }
    EXPECT_TRUE(test::sameRect(w.p.page(1), backBuffer, 0, 0, 319, 199)) << "nothing drawn on the back buffer";
  }
}

TEST(Scenery, TheOrbitPanelsCountersAreRightAlignedInTheirFields) {
  const struct {
    GameState game;
    std::string_view gravity, mission, lives, points;
  } rows[] = {
      {{3, 12, 1500, 0, 3, 0}, "   6", "12", "3", "  1500"},
      {{1, 0, 0, 0, 1, 0}, "   2", " 0", "1", "     0"},
      {{0, 7, 90, 0, 12, 0}, "  24", " 7", "0", "    90"},
      // Wider than the field: the leading digits are lost.
      {{10, 123, 1234567, 0, 5000, 0}, "0000", "23", "0", "234567"},
  };
  struct Field {
    float x, y;
    int width;
  };
  const Field gravity{42, 170, 4}, mission{22, 178, 2}, lives{55, 178, 1}, points{34, 186, 6};
  for (const int scene : {kLeftOrbitScene, kRightOrbitScene}) {
    for (const auto& r : rows) {
      SceneryWorld w;
      w.k.game = r.game;
      w.enter(scene, 1);
      SCOPED_TRACE(std::string(r.points) + " in scene " + std::to_string(scene));
      std::vector<int> expected;
      for (const auto& [field, text] : {std::pair{gravity, r.gravity}, std::pair{mission, r.mission},
                                        std::pair{lives, r.lives}, std::pair{points, r.points}}) {
        const auto ink = inkOf(field.x, field.y, text, 0, 0, 319, 199);
        EXPECT_FALSE(ink.empty()) << "every field shows a digit";
        expected.insert(expected.end(), ink.begin(), ink.end());
      }
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(pixelsOfColour(w.p.page(0), 12, 0, 0, 319, 199), expected);
    }
  }
}

}  // namespace
}  // namespace krav
