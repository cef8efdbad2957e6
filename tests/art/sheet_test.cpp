// The sprite sheet as the game cuts it: every image with its mask, the craft's
// shapes fitted to the points that the flight tests, the looks telling apart.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sprite.h"
#include "tests/art/art_support.h"

namespace krav::test {
namespace {

struct Pair {
  std::string name;
  int x, imageY, maskY, w, h;
};

// The image pairs at the places where the game cuts them out of the sheet.
std::vector<Pair> pairs() {
  std::vector<Pair> out;
  for (int k = 0; k < 7; ++k) {
    out.push_back({"small craft " + std::to_string(k), 20 * k, 0, 20, 20, 15});
    out.push_back({"large craft " + std::to_string(k), 40 * k, 40, 80, 40, 30});
  }
  out.push_back({"big asteroid", 140, 0, 20, 20, 20});
  out.push_back({"small asteroid", 160, 0, 10, 10, 10});
  return out;
}

class SpriteSheet : public ::testing::Test {
 protected:
  void SetUp() override { loadPictureOnto(w, "KRAV.txt", 1); }
  int image(const Pair& p, int x, int y) const { return w.pixel(1, p.x + x, p.imageY + y); }
  int mask(const Pair& p, int x, int y) const { return w.pixel(1, p.x + x, p.maskY + y); }
  bool shape(const Pair& p, int x, int y) const { return mask(p, x, y) == 0; }
  // Pixels of the shape, as a set of (x, y).
  std::vector<std::pair<int, int>> shapeOf(const Pair& p) const {
    std::vector<std::pair<int, int>> cells;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        if (shape(p, x, y)) cells.emplace_back(x, y);
    return cells;
  }
  World w;
};

TEST_F(SpriteSheet, EveryMaskIsFifteenAroundItsShapeAndNoughtUnderIt) {
  for (const auto& p : pairs()) {
    int inside = 0, around = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        const int m = mask(p, x, y);
        ASSERT_TRUE(m == 0 || m == 15) << p.name << " mask at " << x << "," << y << " is " << m;
        if (image(p, x, y) != 0) {
          EXPECT_EQ(m, 0) << p.name << ": image shows at " << x << "," << y;
        }
        (m == 0 ? inside : around) += 1;
      }
    EXPECT_GT(inside, p.w * p.h / 8) << p.name << " has a shape";
    EXPECT_GT(around, p.w * p.h / 8) << p.name << " lets the background show round it";
    // Drawn as the game draws it, over a page of colour 7: the background
    // stays wherever the mask is 15, the image shows wherever it is 0.
    SpriteImage m, i;
    w.p.selectPages(1, 0);
    w.p.captureImage(p.x, p.maskY, p.x + p.w - 1, p.maskY + p.h - 1, m);
    w.p.captureImage(p.x, p.imageY, p.x + p.w - 1, p.imageY + p.h - 1, i);
    w.p.selectPages(7, 0);
    w.p.drawLine(0, 0, p.w - 1, p.h - 1, 7, LineShape::FilledBox);
    w.p.putImage(0, 0, m, PutAction::AND);
    w.p.putImage(0, 0, i, PutAction::OR);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x)
        ASSERT_EQ(w.pixel(7, x, y), shape(p, x, y) ? image(p, x, y) : 7) << p.name << " at " << x << "," << y;
  }
}

TEST_F(SpriteSheet, LargeCraftStandsOnItsTouchDownPointsAndFillsItsUpperPoints) {
  for (int k = 0; k < 4; ++k) {
    const Pair p{"large craft " + std::to_string(k), 40 * k, 40, 80, 40, 30};
    for (const auto& [x, y] : {std::pair{10, 7}, {29, 7}, {10, 19}, {29, 19}})
      EXPECT_TRUE(shape(p, x, y)) << p.name << " covers its collision point " << x << "," << y;
    // The legs end on the touch-down row: nothing of columns 10 and 29 lies below it.
    for (const int x : {10, 29})
      for (int y = 20; y < p.h; ++y) EXPECT_FALSE(shape(p, x, y)) << p.name << " below its foot at " << x << "," << y;
  }
}

TEST_F(SpriteSheet, SmallCraftBodySpansItsCollisionBox) {
  for (int k = 0; k < 4; ++k) {
    const Pair p{"small craft " + std::to_string(k), 20 * k, 0, 20, 20, 15};
    for (int y = 3; y <= 9; ++y)
      for (int x = 5; x <= 14; ++x) EXPECT_TRUE(shape(p, x, y)) << p.name << " at " << x << "," << y;
  }
}

// Looks 1 to 3 are the craft at rest with one flame added: the flame lies on
// its own side of the craft and nothing else changes.
TEST_F(SpriteSheet, ThrustLooksAddTheirFlameOnTheirOwnSide) {
  struct Case {
    int look;
    const char* side;
    bool (*large)(int x, int y);
    bool (*small)(int x, int y);
  } cases[] = {
      {1, "right", [](int x, int) { return x >= 31; }, [](int x, int) { return x >= 16; }},
      {2, "below", [](int, int y) { return y >= 20; }, [](int, int y) { return y >= 12; }},
      {3, "left", [](int x, int) { return x <= 8; }, [](int x, int) { return x <= 3; }},
  };
  for (const auto& c : cases) {
    const Pair rest[] = {{"small rest", 0, 0, 20, 20, 15}, {"large rest", 0, 40, 80, 40, 30}};
    const Pair look[] = {{"small", 20 * c.look, 0, 20, 20, 15}, {"large", 40 * c.look, 40, 80, 40, 30}};
    for (int s = 0; s < 2; ++s) {
      int flame = 0, flameInLiftRows = 0;
      for (int y = 0; y < look[s].h; ++y)
        for (int x = 0; x < look[s].w; ++x) {
          const bool differs = image(look[s], x, y) != image(rest[s], x, y) || shape(look[s], x, y) != shape(rest[s], x, y);
          if (!differs) continue;
          ++flame;
          EXPECT_TRUE(shape(look[s], x, y)) << look[s].name << " look " << c.look << " loses a pixel at " << x << "," << y;
          EXPECT_TRUE(s == 0 ? c.small(x, y) : c.large(x, y))
              << look[s].name << " look " << c.look << " has flame off the " << c.side << " side at " << x << "," << y;
          if (s == 1 && y >= 21) ++flameInLiftRows;
        }
      EXPECT_GE(flame, s == 0 ? 3 : 12) << look[s].name << " look " << c.look << " shows a flame";
      if (s == 1 && c.look == 2) {
        EXPECT_GE(flameInLiftRows, 20) << "the lift flame fills rows 21 to 29";
      }
    }
  }
  // At rest nothing of the large craft hangs below its feet.
  const Pair atRest{"large craft 0", 0, 40, 80, 40, 30};
  for (int y = 20; y < 30; ++y)
    for (int x = 0; x < 40; ++x) EXPECT_FALSE(shape(atRest, x, y)) << "large craft at rest at " << x << "," << y;
}

TEST_F(SpriteSheet, ExplosionFramesAndWreckAreClearlyDifferentLooks) {
  for (const auto& scale : {std::tuple{20, 15, 0, 20, 20}, std::tuple{40, 30, 40, 80, 40}}) {
    const int w0 = std::get<0>(scale), h0 = std::get<1>(scale), imageY = std::get<2>(scale),
              maskY = std::get<3>(scale), step = std::get<4>(scale);
    auto pixels = [&](int k) {
      std::vector<int> v;
      for (int y = 0; y < h0; ++y)
        for (int x = 0; x < w0; ++x) v.push_back(w.pixel(1, step * k + x, imageY + y) * 16 + w.pixel(1, step * k + x, maskY + y));
      return v;
    };
    auto differing = [&](int a, int b) {
      const auto pa = pixels(a), pb = pixels(b);
      int n = 0;
      for (std::size_t i = 0; i < pa.size(); ++i) n += pa[i] != pb[i];
      return n;
    };
    const int area = w0 * h0;
    EXPECT_GT(differing(4, 5), area / 5) << w0 << " wide: the two explosion frames";
    EXPECT_GT(differing(4, 0), area / 5) << w0 << " wide: explosion and craft";
    EXPECT_GT(differing(6, 0), area / 8) << w0 << " wide: wreck and craft";
    EXPECT_GT(differing(6, 5), area / 5) << w0 << " wide: wreck and explosion";
  }
}

// The asteroids are grey-brown rock lit from the upper left: greys and brown
// only, the shade in dark grey, the lower right darker than the upper left.
TEST_F(SpriteSheet, AsteroidsAreGreyBrownRockShadedInDarkGrey) {
  static constexpr int kLuma[16] = {0, 20, 100, 120, 51, 71, 101, 170, 85, 105, 185, 205, 136, 156, 226, 255};
  for (const auto& p : pairs()) {
    if (p.name.find("asteroid") == std::string::npos) continue;
    int shade = 0, brown = 0, all = 0;
    long upperLeft = 0, lowerRight = 0;
    int nUpperLeft = 0, nLowerRight = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        if (!shape(p, x, y)) continue;
        const int v = image(p, x, y);
        EXPECT_TRUE(v == 0 || v == 6 || v == 7 || v == 8 || v == 15) << p.name << " has colour " << v << " at " << x << "," << y;
        ++all;
        shade += v == 8;
        brown += v == 6;
        if (v == 0) continue;  // the outline and the craters' depths
        if (x + y < p.w - 2) upperLeft += kLuma[v], ++nUpperLeft;
        if (x + y > p.w) lowerRight += kLuma[v], ++nLowerRight;
      }
    EXPECT_GE(shade * 5, all) << p.name << ": a fifth of it in dark grey";
    EXPECT_GE(brown * 6, all) << p.name << ": brown in the stone";
    EXPECT_GT(upperLeft / nUpperLeft, lowerRight / nLowerRight + 30) << p.name << " is lit from the upper left";
  }
}

TEST_F(SpriteSheet, PanelTileIsAWholePatternedPicture) {
  std::vector<int> counts(16, 0);
  for (int y = 80; y < 120; ++y)
    for (int x = 280; x < 320; ++x) ++counts[static_cast<std::size_t>(w.pixel(1, x, y))];
  int colours = 0;
  for (const int n : counts) colours += n > 0;
  EXPECT_GE(colours, 3);
  EXPECT_LT(counts[0], 40 * 40 / 2) << "mostly not black";
  // The panel's frame band is filled up to colour 3 over the tiles: a pixel
  // of colour 3 in a tile would stop that fill and leave the tile showing.
  EXPECT_EQ(counts[3], 0);
}

}  // namespace
}  // namespace krav::test
