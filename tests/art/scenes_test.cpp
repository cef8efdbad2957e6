// The scene pictures against the geometry that the game draws and tests: the
// terrain edges of the orbit scenes and of the cave, the landing sites, and
// the instrument panel in rows 160 to 199 of pages 3 to 6.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/mission/scene_geometry.h"
#include "tests/art/art_support.h"

namespace krav::test {
namespace {

// The terrain strings and landing sites as the game draws them.
constexpr std::string_view kLeftOrbit = kLeftOrbitTerrain;
constexpr std::string_view kRightOrbit = kRightOrbitTerrain;
constexpr std::string_view kUnderground = kUndergroundTerrain;
using Site = LandingSite;
constexpr const std::array<LandingSite, 10>& kSites = kLandingSites;

// Whether (x, y) is part of what the player sees of a scene: everything above
// the panel, and the strip x 80 to 299, y 160 to 179.
bool inView(int x, int y) { return y < 160 || (y <= 179 && x >= 80 && x <= 299); }

class ScenePictures : public ::testing::Test {
 protected:
  void SetUp() override {
    loadPictureOnto(w, "KRAV-PE.txt", 3);
    loadPictureOnto(w, "KRAV-LE.txt", 4);
    loadPictureOnto(w, "KRAV-LD.txt", 5);
    loadPictureOnto(w, "KRAV-PD.txt", 6);
  }
  // Page 2 as the game builds it: the string drawn, the page filled from
  // (0, 199) bounded by colour 15.
  void collisionPage(std::string_view terrain) {
    w.p.selectPages(2, 0);
    w.p.clearPage();
    w.p.drawPath(terrain);
    w.p.floodFill(0, 199, 15, 15);
  }
  // The bounding box of a site's outline.
  void outlineBox(const Site& s, int& x1, int& y1, int& x2, int& y2) {
    w.p.selectPages(7, 0);
    w.p.clearPage();
    w.p.drawPath(std::string("C12") + std::string(s.outline));
    x1 = 320, y1 = 200, x2 = -1, y2 = -1;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x)
        if (w.pixel(7, x, y) == 12) {
          x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
        }
  }
  World w;
};

TEST_F(ScenePictures, GroundIsPaintedExactlyUnderEachTerrainString) {
  struct Case {
    const char* name;
    int page;
    std::string_view terrain;
    bool sitesInCave;
  } cases[] = {{"left orbit", 4, kLeftOrbit, false},
               {"right orbit", 5, kRightOrbit, false},
               {"underground", 6, kUnderground, true}};
  for (const auto& c : cases) {
    // Underground, the landing sites are rocks standing in the cave: their
    // surroundings are left out of the test of the free space.
    std::vector<std::array<int, 4>> siteAreas;
    if (c.sitesInCave)
      for (int k = 5; k < 10; ++k) {
        int x1, y1, x2, y2;
        outlineBox(kSites[k], x1, y1, x2, y2);
        siteAreas.push_back({x1 - 13, y1 - 3, x2 + 13, 199});
      }
    auto nearSite = [&](int x, int y) {
      for (const auto& a : siteAreas)
        if (x >= a[0] && x <= a[2] && y >= a[1] && y <= a[3]) return true;
      return false;
    };
    collisionPage(c.terrain);
    int ground = 0, edge = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        if (!inView(x, y)) continue;
        const int picture = w.pixel(c.page, x, y);
        if (w.pixel(2, x, y) == 15) {
          ++ground;
          ASSERT_NE(picture, 0) << c.name << ": ground left unpainted at " << x << "," << y;
          continue;
        }
        bool nextToGround = false;
        for (int dy = -2; dy <= 2; ++dy)
          for (int dx = -2; dx <= 2; ++dx) nextToGround |= w.p.readPoint(x + dx, y + dy) == 15;
        if (nextToGround && !nearSite(x, y)) {
          ++edge;
          ASSERT_EQ(picture, 0) << c.name << ": something beyond the terrain edge at " << x << "," << y;
        }
      }
    EXPECT_GT(ground, 3000) << c.name;
    EXPECT_GT(edge, 500) << c.name;
  }
}

TEST_F(ScenePictures, SpaceHasStarsOfVariedBrightness) {
  for (const int page : {4, 5}) {
    collisionPage(page == 4 ? kLeftOrbit : kRightOrbit);
    std::vector<int> counts(16, 0);
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 320; ++x)
        if (w.pixel(2, x, y) == 0) ++counts[static_cast<std::size_t>(w.pixel(page, x, y))];
    int brightnesses = 0;
    for (const int c : {8, 7, 15}) brightnesses += counts[static_cast<std::size_t>(c)] >= 20;
    EXPECT_EQ(brightnesses, 3) << "page " << page << ": faint, grey and white stars";
  }
}

TEST_F(ScenePictures, EveryLandingSiteIsRockUnderItsPadWithRoomAboveItUnderground) {
  for (int k = 0; k < 10; ++k) {
    const Site& s = kSites[k];
    const int page = k < 5 ? 3 : 6;
    for (int x = s.left; x <= s.right; ++x)
      EXPECT_NE(w.pixel(page, x, s.y), 0) << "site " << k + 1 << ": the pad at " << x << " stands on rock";
    if (k < 5) continue;
    // In the cave the sixteen rows above a pad are open air, apart from the
    // site's own top inside its outline.
    w.p.selectPages(7, 0);
    w.p.clearPage();
    w.p.drawPath(std::string("C12") + std::string(s.outline));
    w.p.floodFill(s.left + 10, s.y, 12, 12);
    for (int y = s.y - 15; y < s.y; ++y)
      for (int x = s.left; x <= s.right; ++x)
        if (w.pixel(7, x, y) != 12) {
          EXPECT_EQ(w.pixel(6, x, y), 0) << "site " << k + 1 << " above its pad at " << x << "," << y;
        }
  }
}

// The landing scenes are lit from the left: under the pads of the surface
// rocks that no other rock stands in front of (sites 3, 4 and 5), the left
// half of the rock is brighter than the right; and the cave's rock is shaded
// in a ramp of colours, not laid in two flat ones.
TEST_F(ScenePictures, LandingScenesAreShadedAndLitFromTheLeft) {
  // Brightness of the palette's colours (0.3 R + 0.59 G + 0.11 B).
  static constexpr int kLuma[16] = {0, 20, 100, 120, 51, 71, 101, 170, 85, 105, 185, 205, 136, 156, 226, 255};
  for (int k = 2; k < 5; ++k) {
    const int x1 = static_cast<int>(kSites[k].left), x2 = static_cast<int>(kSites[k].right);
    const int y0 = static_cast<int>(kSites[k].y), mid = (x1 + x2) / 2;
    long left = 0, right = 0;
    int nl = 0, nr = 0;
    for (int y = y0 + 3; y <= std::min(y0 + 16, 173); ++y)
      for (int x = x1; x <= x2; ++x) {
        if (!inView(x, y)) continue;
        const int v = kLuma[w.pixel(3, x, y)];
        (x < mid ? left : right) += v;
        (x < mid ? nl : nr) += 1;
      }
    ASSERT_GT(nl, 0);
    ASSERT_GT(nr, 0);
    EXPECT_GT(left / nl, right / nr + 20) << "site " << k + 1 << ": the light comes from the left";
  }
  collisionPage(kUnderground);
  std::vector<int> counts(16, 0);
  int rock = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 320; ++x)
      if (w.pixel(2, x, y) == 15) ++counts[static_cast<std::size_t>(w.pixel(6, x, y))], ++rock;
  int shades = 0, touches = 0;
  for (const int c : counts) {
    shades += c * 20 >= rock;   // at least 5 % of the rock
    touches += c * 100 >= rock;  // at least 1 %
  }
  EXPECT_GE(shades, 3) << "the cave's rock in a ramp of colours, not two flat ones";
  EXPECT_GE(touches, 4) << "with highlights";
}

// The panel: rows 160 to 199 outside the view strip.
bool inPanel(int x, int y) { return y >= 160 && !inView(x, y); }
bool inPatch(int x, int y) { return x >= 5 && x <= 60 && y >= 165 && y <= 194; }
bool inLamp(int x, int y) { return x >= 301 && x <= 312 && y >= 174 && y <= 184; }

TEST_F(ScenePictures, PanelArtIsTheSameOnEveryScenePageOutsideThePatchAndLamp) {
  for (const int page : {3, 5, 6})
    for (int y = 160; y < 200; ++y)
      for (int x = 0; x < 320; ++x) {
        if (!inPanel(x, y) || inPatch(x, y) || inLamp(x, y)) continue;
        ASSERT_EQ(w.pixel(page, x, y), w.pixel(4, x, y)) << "page " << page << " at " << x << "," << y;
      }
  // A craft passing over a patch is restored from its own scene's page.
  for (int y = 165; y <= 194; ++y)
    for (int x = 5; x <= 60; ++x) {
      ASSERT_EQ(w.pixel(5, x, y), w.pixel(4, x, y)) << "right orbit patch at " << x << "," << y;
      ASSERT_EQ(w.pixel(6, x, y), w.pixel(3, x, y)) << "underground patch at " << x << "," << y;
    }
}

// The glyph cells of a text drawn at (x, y): from 5 rows above to 1 below,
// 6 pixels a character (the letters ink rows y - 4 to y, columns 0 to 4).
struct Cells {
  const char* what;
  int page, x, y, width, clipRight;
};

TEST_F(ScenePictures, CountersAndTitlesHaveTheirFields) {
  // The counters in colour 12 go on black; the titles in colour 0 on light.
  const Cells dark[] = {{"gravity", 4, 42, 170, 4, 65}, {"mission", 4, 22, 178, 2, 65},
                        {"lives", 4, 55, 178, 1, 65},   {"points", 4, 34, 186, 6, 65}};
  for (const auto& c : dark)
    for (int y = c.y - 5; y <= c.y + 1; ++y)
      for (int x = c.x; x < std::min(c.x + 6 * c.width - 1, c.clipRight); ++x)  // a digit's 5 columns
        EXPECT_EQ(w.pixel(c.page, x, y), 0) << c.what << " field at " << x << "," << y;
  // Outside the patch lies page 4's art on every scene's screen, so the orbit
  // fields' frames stay inside it: the bevel above the patch is unbroken.
  for (int x = 4; x <= 61; ++x) EXPECT_EQ(w.pixel(4, x, 164), w.pixel(3, x, 164)) << "above the patch at " << x;
  for (int x = 5; x <= 60; ++x) EXPECT_NE(w.pixel(4, x, 164), 9) << "a field's frame above the patch at " << x;
  const Cells light[] = {{"POUSOS", 4, 15, 194, 6, 320}, {"TURBINAS", 3, 9, 194, 8, 320}};
  for (const auto& c : light)
    for (int y = c.y - 5; y <= c.y + 1; ++y)
      for (int x = c.x; x < c.x + 6 * c.width; ++x) {
        const int v = w.pixel(c.page, x, y);
        EXPECT_TRUE(v == 7 || v == 15) << c.what << " strip at " << x << "," << y << " is " << v;
      }
}

TEST_F(ScenePictures, LandingIndicatorEmptySiteGaugeLitForTheTutorialAndFuelGaugeFull) {
  // Row 176 of the indicator, where the game draws the pad in colour 12, is dark.
  for (int x = 16; x <= 47; ++x) EXPECT_EQ(w.pixel(3, x, 176), 0) << "indicator row at " << x;
  for (int y = 167; y <= 185; ++y)
    for (int x = 15; x <= 48; ++x) EXPECT_NE(w.pixel(3, x, y), 12) << "indicator at " << x << "," << y;
  for (const int page : {3, 4, 5, 6}) {
    // The site gauge lit as the game lights it for site 2 (the tutorial's
    // picture of it shows the red mark and a green bar below), dark between
    // the bars.
    for (int y = kSiteGaugeTop; y <= kSiteGaugeBottom; ++y)
      for (int x = kSiteGaugeLeft; x <= kSiteGaugeRight; ++x) {
        int bar = 0;
        for (int i = 1; i <= kSiteGaugeBars; ++i)
          if (y >= siteGaugeBarTop(i) && y <= siteGaugeBarBottom(i)) bar = i;
        const int v = w.pixel(page, x, y);
        if (bar == 0)
          EXPECT_TRUE(v == 0 || v == 8) << "page " << page << ": site gauge slot at " << x << "," << y << " is " << v;
        else
          EXPECT_EQ(v, bar > 2 ? kSiteGaugeAbove : bar == 2 ? kSiteGaugeChosen : kSiteGaugeBelow)
              << "page " << page << ": site gauge bar " << bar << " at " << x << "," << y;
      }
    // Full, in its zones: red up to the low-fuel mark, green, blue above 240;
    // and nothing in it black, which is what the game paints the spent part.
    for (int y = 186; y <= 193; ++y)
      for (int x = 87; x <= 285; ++x) {
        const int v = w.pixel(page, x, y);
        ASSERT_NE(v, 0) << "page " << page << ": fuel gauge at " << x << "," << y;
        const int zone[] = {x <= 120 ? 4 : x <= 240 ? 2 : 1, x <= 120 ? 12 : x <= 240 ? 10 : 9, 15};
        EXPECT_TRUE(v == zone[0] || v == zone[1] || v == zone[2]) << "page " << page << ": fuel gauge at " << x << "," << y;
      }
  }
}

TEST_F(ScenePictures, AlarmLampIsLitOnPageFourAndDarkOnPageThree) {
  auto count = [&](int page, std::initializer_list<int> colours) {
    int n = 0;
    for (int y = 174; y <= 184; ++y)
      for (int x = 301; x <= 312; ++x)
        n += std::find(colours.begin(), colours.end(), w.pixel(page, x, y)) != colours.end();
    return n;
  };
  EXPECT_GT(count(4, {12, 14, 15}), 40) << "lit: light red, yellow and white";
  EXPECT_EQ(count(3, {12, 14, 15}), 0) << "dark: no bright red";
  EXPECT_GT(count(3, {4}), 40) << "dark: a dull red glass";
  for (const int page : {5, 6}) EXPECT_EQ(count(page, {12, 14, 15}), 0) << "page " << page << " lamp";
}

}  // namespace
}  // namespace krav::test
