// The title picture tells what starts a game: "ESPAÇO: JOGAR" in the game's
// own lettering, outside the place where the attract cycle's panels open.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/krav.h"
#include "game/lettering/lettering.h"
#include "platform/cp850.h"
#include "tests/art/art_support.h"

namespace krav::test {
namespace {

TEST(ShippedTitle, SaysWhichKeyStartsAGameInTheGamesLettering) {
  World w;
  loadPictureOnto(w, "KRAV-TIT.txt", 2);
  shipInto(w, "krav.LTR");
  Krav k(w.p);
  loadGlyphTable(k);
  // The line's ink as the game's text routine draws it from the shipped
  // letter file, relative to its pen point.
  w.p.selectPages(7, 0);
  w.p.clearPage();
  drawText(k, 100, 100, "C14", cp850("ESPAÇO: JOGAR"));
  std::vector<std::pair<int, int>> ink;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      if (w.pixel(7, x, y) == 14) ink.emplace_back(x - 100, y - 100);
  ASSERT_GT(ink.size(), 50u);
  // Found below the panels' place (80, 40)-(239, 120), ink and nothing else
  // of its colour in the line's cells, so it reads as drawn.
  int found = 0;
  for (int y = 127; y < 199; ++y)
    for (int x = 0; x + 78 <= 320; ++x) {
      bool all = true;
      for (const auto& [dx, dy] : ink)
        if (w.pixel(2, x + dx, y + dy) != 14) {
          all = false;
          break;
        }
      if (!all) continue;
      int stray = 0;
      for (int yy = y - 6; yy <= y + 1; ++yy)
        for (int xx = x; xx < x + 77; ++xx) stray += w.pixel(2, xx, yy) == 14 && w.pixel(7, xx - x + 100, yy - y + 100) != 14;
      EXPECT_EQ(stray, 0) << "at " << x << "," << y;
      ++found;
    }
  EXPECT_EQ(found, 1);
}

}  // namespace
}  // namespace krav::test
