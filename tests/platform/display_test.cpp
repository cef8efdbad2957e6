// Pages, colours, the text grid and the drawing primitives.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>
#include <vector>

#include "platform/cp850.h"
#include "platform/sprite.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using test::World;
using Points = std::set<std::pair<int, int>>;

// Scans the whole page and keeps where ink is, not its colour: any colour but 0 counts. Something
// drawn in colour 0 is invisible here, so the tests that compare these sets must draw in another
// colour.
Points inkedPoints(const World& w, int page = 0) {
  Points out;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (w.pixel(page, x, y) != 0) out.insert({x, y});
  return out;
}

// The line rule as a literal stepping loop, the reference the fast line must equal.
Points referenceLine(int x1, int y1, int x2, int y2) {
  Points out;
  auto set = [&](int x, int y) {
    // Points off the page are dropped one by one while the walk goes on. A line that enters from
    // outside therefore keeps the error term and the row it would have had if the page were
    // larger.
    if (x >= 0 && x < kScreenWidth && y >= 0 && y < kScreenHeight) out.insert({x, y});
  };
  // Walking from left to right whichever end was named first makes both directions cover the same
  // points: (4,1) to (0,0) becomes (0,0) to (4,1).
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1, dy = y2 - y1, ady = std::abs(dy), sy = dy > 0 ? 1 : dy < 0 ? -1 : 0;
  int x = x1, y = y1;
  if (ady < dx) {
    // The row changes once the ideal line is a quarter row past the current one, not half a row.
    // For (0,0) to (4,1), e starts at 4 * 1 - 4 = 0, so the first step is already diagonal, to
    // (1,1), and e falls to -12. It then climbs by 4 through -8 and -4, which keeps the other
    // points on row 1.
    int e = 4 * ady - dx;
    for (int i = 0; i <= dx; ++i) {
      set(x, y);
      if (e < 0) {
        e += 4 * ady;
        ++x;
      } else {
        e += 4 * (ady - dx);
        ++x;
        y += sy;
      }
    }
  } else if (dx == 0) {
    // Vertical lines were not put in order by the swap, so sy carries the direction. A single
    // point has ady 0 and still gets one pass.
    for (int i = 0; i <= ady; ++i) set(x1, y1 + sy * i);
  } else {
    // The same quarter rule with the axes exchanged. Exact diagonals land here too: with dx equal
    // to ady, e stays at 3 * dx, which is not negative, so every step is diagonal.
    int e = 4 * dx - ady;
    for (int i = 0; i <= ady; ++i) {
      set(x, y);
      if (e < 0) {
        e += 4 * dx;
        y += sy;
      } else {
        e += 4 * (dx - ady);
        ++x;
        y += sy;
      }
    }
  }
  return out;
}

TEST(Display, ModeClearsEveryPageAndOutsidePointsReadMinusOne) {
  World w;
  for (int page = 0; page < kPageCount; ++page) {
    // readPoint looks at the selected work page, so each page has to be selected before its two
    // opposite corners are read.
    w.p.selectPages(page, 0);
    EXPECT_EQ(w.p.readPoint(0, 0), 0);
    EXPECT_EQ(w.p.readPoint(319, 199), 0);
  }
  EXPECT_EQ(w.p.readPoint(320, 0), -1);
  EXPECT_EQ(w.p.readPoint(-1, 5), -1);
  EXPECT_EQ(w.p.readPoint(0, 200), -1);
  EXPECT_EQ(w.p.readPoint(319.5f, 0.0f), -1) << "319.5 goes to the even 320, outside the page";
  EXPECT_EQ(w.p.readPoint(318.5f, 0.0f), 0);
}

// The pen position shows the rounded coordinate even where no pixel is drawn, as for -1.5, which
// goes to -2. Ties go to the even neighbour: 2.5 gives 2, but 3.5 gives 4.
TEST(Display, SingleCoordinatesRoundHalvesToEven) {
  const struct {
    float x;
    int expected;
  } cases[] = {{2.5f, 2}, {3.5f, 4}, {2.4999f, 2}, {-0.5f, 0}, {-1.5f, -2}, {10.51f, 11}};
  for (const auto& c : cases) {
    World w;
    w.p.plotPoint(c.x, 10.0f, 7);
    EXPECT_EQ(w.p.penX(), c.expected) << c.x;
  }
}

TEST(Display, DrawingColourFollowsThePrimitivesNotSetColours) {
  World w;
  w.p.drawLine(0, 0, 0, 0, 3);
  // R0 moves nowhere but still draws the point under the pen, so its pixel reveals the current
  // drawing colour, here the 3 left by the line.
  w.p.drawPath("BM10,10R0");
  EXPECT_EQ(w.pixel(10, 10), 3);
  w.p.setColours(14);
  w.p.drawPath("BM20,20R0");
  EXPECT_EQ(w.pixel(20, 20), 3);
  // Clearing the page is what finally takes up the 14 given to setColours, and it also puts the
  // pen at (160,100), where the next R0 draws.
  w.p.clearPage();
  EXPECT_EQ(w.p.penX(), 160);
  EXPECT_EQ(w.p.penY(), 100);
  w.p.drawPath("R0");
  EXPECT_EQ(w.pixel(160, 100), 14);
  w.p.floodFill(0, 0, 6, 6);
  EXPECT_EQ(w.p.drawingColour(), 6);
  w.p.plotPoint(1, 1, 9);
  EXPECT_EQ(w.p.drawingColour(), 9);
  // The circle is not one of the operations that set it.
  w.p.drawCircle(100, 100, 7, 2);
  EXPECT_EQ(w.p.drawingColour(), 9);
  w.p.drawPath("BM30,30R0");
  EXPECT_EQ(w.pixel(30, 30), 9);
}

TEST(Display, WorkPagesAreIndependentAndTheModeKeepsContent) {
  World w;
  w.p.selectPages(3, 0);
  // A box small enough to draw within one frame's time of modelled work.
  w.p.drawLine(0, 0, 99, 99, 5, LineShape::FilledBox);
  EXPECT_EQ(w.pixel(3, 50, 50), 5);
  EXPECT_EQ(w.pixel(0, 50, 50), 0);
  EXPECT_EQ(w.p.framesPresented(), 0u);
  // Page 3 must keep its box when the same mode is set again. Only the active page changes.
  w.p.setDisplayMode(4, 0);  // the mode again, naming other pages
  EXPECT_EQ(w.p.activePage(), 4);
  EXPECT_EQ(w.pixel(3, 50, 50), 5);
  EXPECT_EQ(w.p.foreground(), 15);
}

TEST(Display, LineRuleExamples) {
  const struct {
    int x1, y1, x2, y2;
    Points expected;
  } cases[] = {
      {0, 0, 4, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {5, 5, 5, 5, {{5, 5}}},
      {3, 2, 3, 5, {{3, 2}, {3, 3}, {3, 4}, {3, 5}}},
      {0, 4, 1, 0, {{0, 4}, {1, 3}, {1, 2}, {1, 1}, {1, 0}}},
  };
  for (const auto& c : cases) {
    World w;
    w.p.drawLine(c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(inkedPoints(w), c.expected) << c.x1 << "," << c.y1 << " - " << c.x2 << "," << c.y2;
    // The pen ends at the second point as the caller named it, even where the same line can be
    // walked from the other end: (4,1) to (0,0) leaves it at (0,0).
    EXPECT_EQ(w.p.penX(), c.x2);
    EXPECT_EQ(w.p.penY(), c.y2);
  }
}

TEST(Display, LinesMatchTheSteppingRuleInsideAndAcrossThePageEdge) {
  // The fixed seed makes a failing line come back on the next run. Even rounds keep both ends on
  // the page; odd rounds draw them from -400 to 700 on both axes, so lines cross the edges or miss
  // the page altogether.
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> inside(0, 319), insideY(0, 199), wide(-400, 700);
  for (int i = 0; i < 400; ++i) {
    const bool cut = i % 2;
    const int x1 = cut ? wide(rng) : inside(rng), y1 = cut ? wide(rng) : insideY(rng);
    const int x2 = cut ? wide(rng) : inside(rng), y2 = cut ? wide(rng) : insideY(rng);
    World w;
    w.p.drawLine(x1, y1, x2, y2, 1);
    ASSERT_EQ(inkedPoints(w), referenceLine(x1, y1, x2, y2)) << x1 << "," << y1 << " - " << x2 << "," << y2;
  }
}

TEST(Display, FarAwayLinesAreCutWithoutWalking) {
  World w;
  // The ends are 4,000,000,000 apart, more than a 32-bit int holds, so referenceLine cannot serve
  // here. The row is checked directly, and the ink count shows that nothing else was drawn.
  w.p.drawLine(-2000000000, 100, 2000000000, 100, 4);
  for (int x = 0; x < kScreenWidth; ++x) ASSERT_EQ(w.pixel(x, 100), 4);
  EXPECT_EQ(w.inked(), kScreenWidth);
}

TEST(Display, BoxesAndFilledBoxes) {
  World w;
  w.p.drawLine(10, 10, 13, 12, 2, LineShape::Box);
  EXPECT_EQ(inkedPoints(w), (Points{{10, 10}, {11, 10}, {12, 10}, {13, 10}, {10, 11}, {13, 11},
                                    {10, 12}, {11, 12}, {12, 12}, {13, 12}}));
  World f;
  // Only the 2 x 2 corner that lies on the page is drawn, yet the pen goes to the uncut end, 330.
  f.p.drawLine(318, 198, 330, 210, 2, LineShape::FilledBox);
  EXPECT_EQ(inkedPoints(f), (Points{{318, 198}, {319, 198}, {318, 199}, {319, 199}}));
  EXPECT_EQ(f.p.penX(), 330);
}

TEST(Display, FloodFillOfThePanelBandLeavesTheInsideAlone) {
  World w;
  w.p.drawLine(80, 40, 239, 120, 3, LineShape::Box);
  w.p.drawLine(85, 45, 235, 115, 3, LineShape::Box);
  w.p.drawLine(150, 80, 160, 80, 7);  // something inside the inner box
  // The fill starts between the two boxes with their own colour as both fill and border. The
  // expected band includes both outlines, and the mark of colour 7 would be overwritten if the
  // fill got through the inner box.
  w.p.floodFill(81, 41, 3, 3);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool band = x >= 80 && x <= 239 && y >= 40 && y <= 120 && !(x > 85 && x < 235 && y > 45 && y < 115);
      const bool mark = y == 80 && x >= 150 && x <= 160;
      ASSERT_EQ(w.pixel(x, y), band ? 3 : mark ? 7 : 0) << x << "," << y;
    }
  EXPECT_EQ(w.p.penX(), 81);
}

TEST(Display, FloodFillStopsAtDiagonalLinesAndStartsNowhereOnTheBorder) {
  World w;
  w.p.drawLine(0, 0, 100, 199, 5);  // a steep diagonal wall from top to bottom
  // The wall's steps touch only at their corners, so a fill that also spread diagonally would slip
  // through to the right side.
  w.p.floodFill(0, 199, 2, 5);      // left of it
  EXPECT_EQ(w.pixel(319, 0), 0) << "the fill leaked through the diagonal steps";
  EXPECT_EQ(w.pixel(1, 198), 2);
  World b;
  b.p.drawLine(10, 10, 20, 10, 4);
  // A start on the border colour paints nothing, and neither does one off the page below: the
  // count stays at the line's 11 points, x from 10 to 20.
  b.p.floodFill(15, 10, 9, 4);
  EXPECT_EQ(b.inked(), 11);
  b.p.floodFill(-1, 10, 9, 4);
  EXPECT_EQ(b.inked(), 11);
}

TEST(Display, FloodFillWithAnotherColourSpreadsThroughTheWholeRegion) {
  World w;
  w.p.drawLine(50, 50, 60, 60, 2, LineShape::Box);
  w.p.drawLine(52, 52, 58, 58, 9, LineShape::FilledBox);  // already some other colour inside
  // Only the border colour 2 stops the fill. Both the 0 ring and the block of 9 inside the box
  // must turn to 12, so comparing with the colour at the start point would not do.
  w.p.floodFill(55, 55, 12, 2);
  for (int y = 51; y < 60; ++y)
    for (int x = 51; x < 60; ++x) ASSERT_EQ(w.pixel(x, y), 12) << x << "," << y;
  EXPECT_EQ(w.pixel(49, 49), 0);
}

TEST(Display, EllipseOutlinesAreClosedForAFourNeighbourFill) {
  for (int radius = 0; radius <= 40; ++radius) {
    World w;
    w.p.drawCircle(160, 100, radius, 2);
    if (radius == 0) {
      EXPECT_EQ(w.inked(), 1);
      continue;
    }
    const int outline = w.inked();
    // A gap in the outline would let this fill run out over the page, which the scan below
    // detects. The height limit is radius * 213 / 256 rounded up, plus one spare row: for radius
    // 7, 1746 / 256 gives 6, and the limit is 7.
    w.p.floodFill(160, 100, 10, 2);
    // Nothing outside the ellipse's box may be touched.
    const int ry = (radius * 213 + 255) / 256 + 1;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (std::abs(x - 160) > radius + 1 || std::abs(y - 100) > ry) {
          ASSERT_EQ(w.pixel(x, y), 0) << "radius " << radius << " leaked at " << x << "," << y;
        }
    EXPECT_GE(w.inked(), outline) << radius;
    EXPECT_EQ(w.pixel(160 + radius, 100), 2);
    EXPECT_EQ(w.pixel(160 - radius, 100), 2);
  }
  World seven;  // the calibration circles: radius 7, 5.82 rows high
  seven.p.drawCircle(135, 91, 7, 2);
  // 7 * 213 / 256 is 5.82, which rounds to 6, so the outline's top and bottom are six rows from
  // the centre and the seventh stays blank.
  EXPECT_EQ(seven.pixel(135, 91 - 6), 2);
  EXPECT_EQ(seven.pixel(135, 91 + 6), 2);
  EXPECT_EQ(seven.pixel(135, 91 - 7), 0);
}

TEST(Display, CaptureSizesAndFirstPixel) {
  World w;
  w.p.plotPoint(5, 15, 9);
  w.p.plotPoint(10, 20, 4);
  SpriteImage image;
  w.p.captureImage(5, 15, 10, 20, image);
  // Both corners belong to the capture, so columns 5 to 10 make a width of 6.
  EXPECT_EQ(image.w, 6);
  EXPECT_EQ(image.h, 6);
  EXPECT_EQ(image.at(0, 0), 9);
  EXPECT_EQ(image.at(5, 5), 4);
  w.p.captureImage(0, 0, 319, 199, image);
  EXPECT_EQ(image.w * image.h, 64000);
  w.p.captureImage(7, 7, 7, 7, image);  // storage is kept, size shrinks
  EXPECT_EQ(image.w, 1);
  EXPECT_GE(image.pixels.size(), 64000u);
}

TEST(Display, PutActions) {
  // The actions work on the four bits of a colour number. PRESET inverts the image and ignores the
  // page: 15 - 5 = 10, and an image of 0 gives 15. With 6 on the page, AND 5 gives 4, OR 9 gives
  // 15 and XOR 5 gives 3.
  const struct {
    PutAction action;
    int page, image, expected;
  } cases[] = {
      {PutAction::PSET, 6, 5, 5},  {PutAction::PRESET, 6, 5, 10}, {PutAction::AND, 6, 5, 4},
      {PutAction::OR, 6, 9, 15},   {PutAction::XOR, 6, 5, 3},     {PutAction::PRESET, 0, 0, 15},
  };
  for (const auto& c : cases) {
    World w;
    w.p.drawLine(0, 0, 3, 3, c.page, LineShape::FilledBox);
    SpriteImage image{2, 2, std::vector<std::uint8_t>(4, static_cast<std::uint8_t>(c.image))};
    w.p.putImage(1, 1, image, c.action);
    EXPECT_EQ(w.pixel(1, 1), c.expected) << static_cast<int>(c.action);
    EXPECT_EQ(w.pixel(2, 2), c.expected);
    // These two points lie just outside the 2 x 2 image put at (1,1) and must keep the page's
    // colour.
    EXPECT_EQ(w.pixel(0, 0), c.page);
    EXPECT_EQ(w.pixel(3, 3), c.page);
  }
}

TEST(Display, MaskAndImageDrawASeeThroughShape) {
  World w;
  w.p.drawLine(0, 0, 9, 9, 6, LineShape::FilledBox);
  SpriteImage mask{3, 1, {15, 0, 15}}, image{3, 1, {0, 12, 0}};
  // The mask has to come first. Its 15 keeps the 6 beneath and its 0 clears the middle point, so
  // the OR that follows gives 0 | 12 = 12 there. In the other order the AND would wipe out the
  // shape.
  w.p.putImage(4, 4, mask, PutAction::AND);
  w.p.putImage(4, 4, image, PutAction::OR);
  EXPECT_EQ(w.pixel(4, 4), 6);
  EXPECT_EQ(w.pixel(5, 4), 12);
  EXPECT_EQ(w.pixel(6, 4), 6);
}

TEST(Display, TextCellsAreRedrawnWholeAndTheCursorMoves) {
  World w;
  // Cells are 8 x 8 and counted from 1: row 17 starts at y = 16 * 8 = 128 and column 13 at x = 12
  // * 8 = 96.
  w.p.drawLine(96, 128, 111, 135, 7, LineShape::FilledBox);  // cells (17,13)..(17,14)
  w.p.setColours(12);
  w.p.locateCursor(17, 13);
  w.p.printText(cp850("██"), false);
  for (int y = 128; y < 136; ++y)
    for (int x = 96; x < 112; ++x) ASSERT_EQ(w.pixel(x, y), 12);
  EXPECT_EQ(w.p.cursorRow(), 17);
  EXPECT_EQ(w.p.cursorColumn(), 15);
  w.p.locateCursor(17, 13);
  // With true the text ends its line, so the cursor goes to column 1 of row 18. With false, above,
  // it stayed behind the two characters, at column 15.
  w.p.printText(" ", true);  // a blank clears its cell to colour 0
  for (int y = 128; y < 136; ++y)
    for (int x = 96; x < 104; ++x) ASSERT_EQ(w.pixel(x, y), 0);
  EXPECT_EQ(w.p.cursorRow(), 18);
  EXPECT_EQ(w.p.cursorColumn(), 1);
}

TEST(Display, WritingTheLastCellDoesNotScroll) {
  World w;
  w.p.locateCursor(24, 1);
  w.p.printText("X", false);
  std::string bottom = std::string(cp850("╚"));
  // One corner, 38 bars and another corner make 40 characters, exactly the width of row 25, so the
  // last one lands in the page's final cell.
  for (int i = 0; i < 38; ++i) bottom += std::string(cp850("═"));
  bottom += std::string(cp850("╝"));
  w.p.locateCursor(25, 1);
  w.p.printText(bottom, false);
  const Page before = w.p.page(0);
  EXPECT_NE(w.pixel(319 - 4, 196), 0) << "the corner is drawn in the last cell";
  int topRowInk = 0;
  for (int y = 184; y < 192; ++y)
    for (int x = 0; x < 8; ++x) topRowInk += w.pixel(x, y) != 0;
  EXPECT_GT(topRowInk, 0) << "row 24 still holds its X";
  w.p.printText("more", false);  // past the last cell: nothing moves
  EXPECT_EQ(w.p.page(0), before);
}

TEST(Display, BackgroundColourChangesNoStoredPixel) {
  World w;
  w.p.drawLine(0, 0, 50, 50, 3, LineShape::FilledBox);
  // A copy of the page, so the comparison covers every stored pixel. The background takes the
  // place of colour 0 only when frameToPixels converts a page.
  const Page before = w.p.page(0);
  w.p.setColours(-1, 1);
  EXPECT_EQ(w.p.backgroundColour(), 1);
  w.p.setColours(-1, 0);
  EXPECT_EQ(w.p.page(0), before);
}

TEST(Display, ReadPointLeavesThePen) {
  World w;
  w.p.plotPoint(30, 30, 5);
  EXPECT_EQ(w.p.readPoint(100, 100), 0);
  // The path starts from the pen, still at (30,30), and reaches (32,30). Had the read moved the
  // pen, ink would show at (101,100).
  w.p.drawPath("R2");
  EXPECT_EQ(w.pixel(32, 30), 5);
  EXPECT_EQ(w.pixel(101, 100), 0);
  w.p.plotPoint(-5, 400, 5);  // outside: no pixel, but the pen moves
  EXPECT_EQ(w.p.penX(), -5);
  EXPECT_EQ(w.p.penY(), 400);
}

}  // namespace
}  // namespace krav

namespace krav {
namespace {

// Page 0 turned into window pixels: every colour number through the palette,
// colour 0 in the background colour, and only the part asked for (of odd
// width and place too), the rest of the output left as it was.
TEST(FrameToPixels, ConvertsThePartAskedForThroughThePalette) {
  Page page{};
  // The low four bits run through all 16 colours along a row, and i / 320 shifts each row by one,
  // since 320 * 5 is a multiple of 16 and the rows would otherwise be alike. The higher bits must
  // be ignored: byte 1 is 5 | 16 = 21 and still means colour 5.
  for (std::size_t i = 0; i < page.size(); ++i) page[i] = static_cast<std::uint8_t>((i * 5 + i / 320) % 16 | (i % 3) << 4);
  // The last two parts hang over the page's edges and must be cut: {-4, -2, 9, 6} leaves x 0 to 4
  // and y 0 to 3, and {300, 190, 40, 40} ends at the lower right corner.
  const ScreenRect parts[] = {{}, {7, 3, 1, 1}, {0, 199, 320, 1}, {313, 10, 7, 5}, {-4, -2, 9, 6}, {300, 190, 40, 40}};
  for (const ScreenRect& part : parts) {
    // The filler's top byte is not FF, as a converted pixel's is, so an untouched place cannot
    // pass for a converted one. Five extra values in front catch writes before the start of the
    // picture.
    std::vector<std::uint32_t> out(kPagePixels + 5, 0x12345678u);
    frameToPixels(Frame{page.data(), 9}, out.data() + 5, kScreenWidth, part);
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inside = x >= part.x && x < part.x + part.w && y >= part.y && y < part.y + part.h;
        const int colour = page[static_cast<std::size_t>(y * kScreenWidth + x)] & 15;
        const std::uint32_t want = inside ? 0xFF000000u | kPalette[static_cast<std::size_t>(colour == 0 ? 9 : colour)]
                                          : 0x12345678u;
        ASSERT_EQ(out[static_cast<std::size_t>(5 + y * kScreenWidth + x)], want)
            << "part " << part.x << "," << part.y << " " << part.w << "x" << part.h << " at " << x << "," << y;
      }
    for (int i = 0; i < 5; ++i) ASSERT_EQ(out[static_cast<std::size_t>(i)], 0x12345678u) << "before the picture";
  }
}

}  // namespace
}  // namespace krav
