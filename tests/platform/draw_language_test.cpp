// The drawing language: every command, the prefixes, scale, angle and errors.
#include <gtest/gtest.h>

#include <set>

#include "platform/draw_language.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using test::World;
using test::failureOf;
using Points = std::set<std::pair<int, int>>;

// Gathers the coordinates of non-zero pixels on page 0. Anything drawn in colour 0 is invisible to
// it, which is why the C0R2 row expects an empty set although the pen has moved.
Points inked(const World& w) {
  Points out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (w.pixel(0, x, y) != 0) out.insert({x, y});
  return out;
}

// The pixels form a set, so neither drawing order nor a pixel drawn twice matters. The pen
// position may lie off the screen.
struct Case {
  const char* text;
  Points pixels;
  int penX, penY;
};

// Every case starts with the pen at (100, 100) and the drawing colour 15.
TEST(DrawLanguage, CommandsTable) {
  // Scale counts in quarters and drops the fraction: S8BU5 moves 5 * 8 / 4 = 10 up to y = 90,
  // S2BU3 moves 1.5, cut to 1. It applies to relative M but not to absolute M, so S8BM5,6 lands on
  // (5, 6). A sign on x makes M relative: BM2,50BM-5,+0 ends at x = -3. Angles turn
  // counterclockwise, so up becomes left under A1 and TA90.
  const Case cases[] = {
      {"U2", {{100, 100}, {100, 99}, {100, 98}}, 100, 98},
      {"U", {{100, 100}, {100, 99}}, 100, 99},  // no count: one pixel, two pixels drawn
      {"D1", {{100, 100}, {100, 101}}, 100, 101},
      {"L1", {{100, 100}, {99, 100}}, 99, 100},
      {"R1", {{100, 100}, {101, 100}}, 101, 100},
      {"E1", {{100, 100}, {101, 99}}, 101, 99},
      {"F1", {{100, 100}, {101, 101}}, 101, 101},
      {"G1", {{100, 100}, {99, 101}}, 99, 101},
      {"H1", {{100, 100}, {99, 99}}, 99, 99},
      {"L5GL8", {{100, 100}, {99, 100}, {98, 100}, {97, 100}, {96, 100}, {95, 100}, {94, 101},
                 {93, 101}, {92, 101}, {91, 101}, {90, 101}, {89, 101}, {88, 101}, {87, 101}, {86, 101}},
       86, 101},
      {"BU10", {}, 100, 90},
      {"NU3", {{100, 100}, {100, 99}, {100, 98}, {100, 97}}, 100, 100},
      {"BNU3", {}, 100, 100},
      {"BC4U3", {}, 100, 97},  // the prefix waits for the next move
      {"M+0,+0", {{100, 100}}, 100, 100},
      {"M+2,-1", {{100, 100}, {101, 99}, {102, 99}}, 102, 99},
      {"BM5,6", {}, 5, 6},
      {"bm5,6r1", {{5, 6}, {6, 6}}, 6, 6},
      {"BM 5 , 6 R 1", {{5, 6}, {6, 6}}, 6, 6},
      {"S8BU5", {}, 100, 90},
      {"S2BU3", {}, 100, 99},
      {"S8BM5,6", {}, 5, 6},
      {"S2BM+3,+3", {}, 101, 101},
      {"A1BU3", {}, 97, 100},
      {"A2BU3", {}, 100, 103},
      {"A3BU3", {}, 103, 100},
      {"TA90BU3", {}, 97, 100},
      {"TA-90BU3", {}, 103, 100},
      {"ta0bu3", {}, 100, 97},
      {"BM2,50BM-5,+0U3", {}, -3, 47},
      {"BU-3", {}, 100, 103},
      {"C0R2", {}, 102, 100},
  };
  for (const Case& c : cases) {
    // Colour and scale outlive a drawPath call, so a shared World would let one row change the
    // next.
    World w;
    w.p.plotPoint(100, 100, 15);
    w.p.plotPoint(100, 100, 0);  // pen at (100, 100), nothing drawn, colour 0 ...
    w.p.drawPath("C15");         // ... then colour 15
    w.p.drawPath(c.text);
    EXPECT_EQ(inked(w), c.pixels) << c.text;
    EXPECT_EQ(w.p.penX(), c.penX) << c.text;
    EXPECT_EQ(w.p.penY(), c.penY) << c.text;
  }
}

// Equal pages alone could both be blank, so three pixels are checked too: U11 ends at (91, 101),
// NR2 reaches (93, 101) and returns, and E11 ends at (102, 90).
TEST(DrawLanguage, CaseDoesNotMatter) {
  World upper, lower;
  upper.p.drawPath("C12BM91,112U11NR2E11");
  lower.p.drawPath("c12Bm91,112u11nr2e11");
  EXPECT_EQ(upper.p.page(0), lower.p.page(0));
  EXPECT_EQ(upper.pixel(0, 91, 112), 12);
  EXPECT_EQ(upper.pixel(0, 93, 101), 12);
  EXPECT_EQ(upper.pixel(0, 102, 90), 12);
}

TEST(DrawLanguage, ColourAlonePersistsIntoTheNextCall) {
  World w;
  w.p.drawPath("BM10,10C12");
  EXPECT_EQ(w.inked(), 0);
  w.p.drawPath("R1");
  EXPECT_EQ(w.pixel(0, 11, 10), 12);
  // Had the B survived, the next R1 would move without drawing and (12, 10) would stay 0.
  w.p.drawPath("B");  // a prefix does not outlive its call
  w.p.drawPath("R1");
  EXPECT_EQ(w.pixel(0, 12, 10), 12);
}

// Two nested frames, each drawn back to its starting corner. The outer runs (239, 40), (80, 40),
// (80, 120), (239, 120); the inner starts at (235, 45) and turns to colour 8 at (85, 115).
TEST(DrawLanguage, PanelFrameExample) {
  World w;
  w.p.drawPath("BM239,40C15L159D80C8R159U80BM235,45C15D70L150C8U70R150");
  EXPECT_EQ(w.pixel(0, 160, 40), 15);
  EXPECT_EQ(w.pixel(0, 80, 100), 15);
  EXPECT_EQ(w.pixel(0, 160, 120), 8);
  EXPECT_EQ(w.pixel(0, 239, 80), 8);
  EXPECT_EQ(w.pixel(0, 235, 80), 15);
  EXPECT_EQ(w.pixel(0, 160, 115), 15);
  EXPECT_EQ(w.pixel(0, 85, 80), 8);
  EXPECT_EQ(w.pixel(0, 160, 45), 8);
  EXPECT_EQ(w.p.penX(), 235);
  EXPECT_EQ(w.p.penY(), 45);
}

TEST(DrawLanguage, TerrainOutlineWithRelativeMoves) {
  World w;
  // The B covers only the move to (16, 0). The relative moves then draw to (17, 29) and on to (15,
  // 49).
  w.p.drawPath("C15Bm16,0M+1,+29M-2,+20");
  EXPECT_EQ(w.pixel(0, 16, 0), 15);
  EXPECT_EQ(w.pixel(0, 17, 29), 15);
  EXPECT_EQ(w.pixel(0, 15, 49), 15);
  EXPECT_EQ(w.p.penX(), 15);
  EXPECT_EQ(w.p.penY(), 49);
}

TEST(DrawLanguage, PaintFillsFromThePen) {
  World w;
  // The blank move to (15, 15) puts the pen inside the closed outline, where the fill has to
  // start.
  w.p.drawPath("C3BM10,10R10D10L10U10BM15,15P3,3");
  for (int y = 10; y <= 20; ++y)
    for (int x = 10; x <= 20; ++x) ASSERT_EQ(w.pixel(0, x, y), 3);
  EXPECT_EQ(w.pixel(0, 21, 21), 0);
}

// Commands run as they are read: R2;R2 draws its three pixels before the semicolon fails. A bad
// number is refused before its own command acts, so R40000 draws nothing.
TEST(DrawLanguage, InvalidStringsFailAfterDrawingWhatCameBefore) {
  const struct {
    const char* text;
    int inkedBefore;
  } cases[] = {
      {"C", 0},      {"S0", 0},     {"S256", 0},   {"A4", 0},     {"A-1", 0},     {"M5", 0},
      {"M5,", 0},    {"TA361", 0},  {"TA-361", 0}, {"T5", 0},     {"P1", 0},      {"P1,", 0},
      {"X", 0},      {"Q", 0},      {"R2;R2", 3},  {"R2Z", 3},    {"U+", 0},      {"C-1", 0},
      {"R40000", 0}, {"R2,", 3},    {"\x80", 0},
  };
  for (const auto& c : cases) {
    World w;
    w.p.plotPoint(100, 100, 0);
    w.p.drawPath("C15");
    EXPECT_EQ(failureOf([&] { w.p.drawPath(c.text); }), "Illegal function call") << c.text;
    EXPECT_EQ(w.inked(), c.inkedBefore) << c.text;
  }
}

// The two strings together hold each letter from A to Z once, so a new command must move its
// letter from the second to the first.
TEST(DrawLanguage, EveryLetterOfTheTableIsKnown) {
  for (const char letter : std::string("UDLREFGHMBNCSATP")) EXPECT_NE(draw::find(letter), nullptr) << letter;
  for (const char letter : std::string("IJKOQVWXYZ")) EXPECT_EQ(draw::find(letter), nullptr) << letter;
}

TEST(DrawLanguage, PensFarOutsideStayDefined) {
  World w;
  std::string wander = "S255";
  // Each move is 32767 * 255 / 4, about 2.09 million pixels, so 2000 of them pass four billion,
  // beyond a 32-bit int.
  for (int i = 0; i < 2000; ++i) wander += "BR32767";
  w.p.drawPath(wander);
  w.p.drawPath("L32767");
  EXPECT_EQ(w.inked(), 0);
  w.p.drawPath("BM10,10R1");  // the scale still holds: 255 / 4 pixels
  // 255 / 4 = 63.75 is cut to 63 pixels of movement, and the starting pixel makes 64.
  EXPECT_EQ(w.inked(), 64);
}

}  // namespace
}  // namespace krav
