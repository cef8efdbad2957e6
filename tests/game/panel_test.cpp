// The framed panel, the block reveal, the exit prompt and the keyboard flush,
// checked pixel by pixel on the headless machine.
#include <gtest/gtest.h>

#include "game/mission/turbines.h"
#include "platform/cp850.h"
#include "platform/pacing.h"
#include "platform/sprite.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

// A panel tile of colours 5 and 6 (no 3, so nothing of it stops the band's fill).
SpriteImage checkerTile() {
  SpriteImage tile;
  // Squares of 4 pixels, pushed row by row as the image stores them. The top-left square is 6 and
  // its right neighbour 5; at (20, 20) the sum 5 + 5 is even, which gives 6.
  tile.w = tile.h = 40;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) tile.pixels.push_back(static_cast<std::uint8_t>(((x / 4 + y / 4) % 2) ? 5 : 6));
  return tile;
}

// Pages 0 to 6 each filled with a pattern of its own.
void fillPages(GameWorld& w) {
  for (int page = 0; page <= 6; ++page) {
    Page& pg = w.p.pageForEditing(page);
    // Page 2 has at (5, 1), where i is 325, the colour 6 + 3 + 1 = 10. The page's share, 3 x page
    // modulo 16, is 0, 3, 6, 9, 12, 15 and 2, so two pages differ at every pixel and a copy from
    // the wrong page cannot pass.
    for (int i = 0; i < static_cast<int>(kPagePixels); ++i)
      pg[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((page * 3 + i % 7 + i / 320) % 16);
  }
}

// Both ends count: the panel is 160 pixels wide and 81 high.
bool insidePanel(int x, int y) { return x >= 80 && x <= 239 && y >= 40 && y <= 120; }

TEST(Panel, OpeningDrawsTheFrameTheEdgesAndABlueInsideAndNothingElse) {
  GameWorld w;
  w.k.images.panelTileImage = checkerTile();
  fillPages(w);
  // A copy, not a reference, since openPanel draws on this very page.
  const Page before = w.p.page(0);
  openPanel(w.k);
  EXPECT_EQ(w.p.activePage(), 0);

  struct Region {
    const char* name;
    int x1, y1, x2, y2;
    int colour;
  };
  // The parts cover the 12960 pixels of the panel exactly once, so no pixel goes unchecked. The
  // corners belong to one edge only: (239, 40) is part of the outer right edge and not of the top.
  // Light and dark are swapped between the outer and inner edges, which makes the band look raised
  // and the inside sunken.
  const Region regions[] = {
      {"inside", 86, 46, 234, 114, 1},
      {"outer top", 80, 40, 238, 40, 15},
      {"outer left", 80, 41, 80, 119, 15},
      {"outer bottom", 80, 120, 239, 120, 8},
      {"outer right", 239, 40, 239, 119, 8},
      {"inner top", 85, 45, 235, 45, 8},
      {"inner left", 85, 46, 85, 115, 8},
      {"inner bottom", 86, 115, 235, 115, 15},
      {"inner right", 235, 46, 235, 114, 15},
      {"band above", 81, 41, 238, 44, 3},
      {"band below", 81, 116, 238, 119, 3},
      {"band left", 81, 45, 84, 115, 3},
      {"band right", 236, 45, 238, 115, 3},
  };
  for (const Region& part : regions)
    for (int y = part.y1; y <= part.y2; ++y)
      for (int x = part.x1; x <= part.x2; ++x)
        ASSERT_EQ(w.pixel(0, x, y), part.colour) << part.name << " at " << x << "," << y;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!insidePanel(x, y)) {
        ASSERT_EQ(w.pixel(0, x, y), before[static_cast<std::size_t>(y * 320 + x)]) << x << "," << y;
      }
    }
  }
  // Page 1 holds the framed panel with the tile inside it.
  EXPECT_EQ(w.pixel(1, 100, 60), w.k.images.panelTileImage.at(20, 20));
  // The tile starts at the panel's corner (80, 40), so screen point (100, 60) above is its point
  // (20, 20). Page 1 keeps the tile where page 0 has turned blue, and shares the band of colour 3.
  EXPECT_EQ(w.pixel(1, 81, 41), 3);
}

TEST(Panel, ClosingRestoresTheRectangleOnPagesZeroAndOneFromTheBackgroundPage) {
  // Several background pages, so that a closing which always copied from the same page would fail.
  for (const int background : {2, 3, 6}) {
    GameWorld w;
    w.k.images.panelTileImage = checkerTile();
    fillPages(w);
    w.k.backgroundPage = background;
    const Page page0 = w.p.page(0);
    openPanel(w.k);
    closePanel(w.k);
    EXPECT_EQ(w.p.activePage(), 0);
    const Page& bg = w.p.page(background);
    EXPECT_TRUE(test::sameRect(w.p.page(0), bg, 80, 40, 239, 120)) << "page 0, background " << background;
    EXPECT_TRUE(test::sameRect(w.p.page(1), bg, 80, 40, 239, 120)) << "page 1, background " << background;
    // Outside the rectangle page 0 is what it was.
    EXPECT_TRUE(test::sameRect(w.p.page(0), page0, 0, 0, 319, 39)) << background;
    EXPECT_TRUE(test::sameRect(w.p.page(0), page0, 0, 121, 319, 199)) << background;
  }
}

TEST(Panel, ClosingBringsTheThrustFiguresUpToDate) {
  GameWorld w;
  // Sets the levels not named below to their starting values, on which the expected figures
  // depend. The two levels are then written directly, so it is left to closePanel to work out the
  // thrust; it needs no openPanel before it.
  resetTurbineSettings(w.k);
  w.k.turbines.accelLevel[1] = 9;
  w.k.turbines.speedLevel[1] = 0;
  w.k.backgroundPage = 2;
  closePanel(w.k);
  EXPECT_FLOAT_EQ(w.k.thrust.maxSideSpeed, 2);
  EXPECT_FLOAT_EQ(w.k.thrust.sideAccel, 0.1f);
  EXPECT_FLOAT_EQ(w.k.thrust.maxLiftSpeed, 1);
  EXPECT_FLOAT_EQ(w.k.thrust.mainLiftAccel, 1);
  EXPECT_FLOAT_EQ(w.k.thrust.fineLiftAccel, 0.1f);
}

TEST(Panel, AnimationsWaitInStepsOfSpeedFactorAndNotAtAllWithZero) {
  // Opening: 110 steps of 4 x SpeedFactor passes in white, 110 of
  // 1.2 x SpeedFactor in blue; closing: 109 steps of 3 x SpeedFactor.
  const struct {
    // The passes of a step are cut down to a whole number, not rounded: 1.2 x 99 = 118.8 gives
    // 118, and 3 x 0.5 = 1.5 gives 1. The cut is made per step, before multiplying by the number
    // of steps.
    float speedFactor;
    std::uint64_t opening, closing;
  } cases[] = {
      {0, 0, 0},
      {0.5f, 110 * 2, 109},  // 4 x 0.5 = 2 passes in white, 1.2 x 0.5 none; 3 x 0.5 one
      {99, 110 * 396 + 110 * 118, 109 * 297},
      {100, 110 * 400 + 110 * 120, 109 * 300},
  };
  for (const auto& c : cases) {
    GameWorld w;
    w.k.speedFactor = c.speedFactor;
    w.k.backgroundPage = 2;
    openPanel(w.k);
    // The counter runs on through the life of the platform, so the closing is measured as a
    // difference from this value.
    const std::uint64_t opened = w.p.busyWaitPasses();
    closePanel(w.k);
    EXPECT_EQ(opened, c.opening) << c.speedFactor;
    EXPECT_EQ(w.p.busyWaitPasses() - opened, c.closing) << c.speedFactor;
  }
}

TEST(Panel, OpeningPlaysItsTwoTunesAndClosingItsOne) {
  GameWorld w;
  w.k.backgroundPage = 2;
  openPanel(w.k);
  // Tunes are queued and sound later; the pause gives the host time to note them before the list
  // is read.
  w.p.pauseSeconds(3);
  ASSERT_GE(w.host.notes().size(), 2u);
  EXPECT_FLOAT_EQ(w.host.notes()[0].entry.frequency, 4186);  // O6 C, the first note
  // The number of notes so far is also the index of the first note the closing will add.
  const std::size_t opened = w.host.notes().size();
  closePanel(w.k);
  w.p.pauseSeconds(3);
  ASSERT_GT(w.host.notes().size(), opened);
  EXPECT_FLOAT_EQ(w.host.notes()[opened].entry.frequency, 3951);  // O5 B
}

TEST(Panel, OpeningThrowsAwayTheKeysTypedWhileItOpens) {
  GameWorld w;
  // At this factor the opening takes more than a second, so both keys arrive during it. With a
  // factor of zero it would be over too soon for them.
  w.k.speedFactor = 100;
  w.key(0.2, "a");
  w.key(0.3, keys::kEscape);
  openPanel(w.k);
  EXPECT_EQ(w.p.keysWaiting(), 0u);
}

// Blocks are 40 x 40 pixels, eight to a row and five rows to a page, numbered from 0. A last block
// of 31 means 32 blocks, four full rows, and so 160 pixel rows.
TEST(Reveal, CopiesBlocksRowByRowFromTheBackgroundPageToPagesOneAndZero) {
  const struct {
    int lastBlock;
    int copiedRows;  // y 0 to copiedRows - 1 come from the background page, the rest stays
  } cases[] = {{39, 200}, {31, 160}, {7, 40}};
  for (const auto& c : cases) {
    GameWorld w;
    fillPages(w);
    w.k.backgroundPage = 2;
    const Page page0 = w.p.page(0), page1 = w.p.page(1);
    revealPage(w.k, c.lastBlock);
    EXPECT_EQ(w.p.activePage(), 0);
    const Page& bg = w.p.page(2);
    for (const int page : {0, 1}) {
      EXPECT_TRUE(test::sameRect(w.p.page(page), bg, 0, 0, 319, c.copiedRows - 1)) << c.lastBlock << " page " << page;
      // With the full page copied there is nothing left to compare, and the rectangle would start
      // at row 200, below the page.
      if (c.copiedRows < 200) {
        EXPECT_TRUE(test::sameRect(w.p.page(page), page == 0 ? page0 : page1, 0, c.copiedRows, 319, 199))
            << c.lastBlock << " page " << page;
      }
    }
  }
  // Block 0 alone is the top-left square.
  GameWorld w;
  fillPages(w);
  w.k.backgroundPage = 5;
  const Page page0 = w.p.page(0);
  revealPage(w.k, 0);
  EXPECT_TRUE(test::sameRect(w.p.page(0), w.p.page(5), 0, 0, 39, 39));
  EXPECT_TRUE(test::sameRect(w.p.page(0), page0, 40, 0, 319, 39));
  EXPECT_TRUE(test::sameRect(w.p.page(0), page0, 0, 40, 319, 199));
}

TEST(ExitPrompt, ItsFourthLineAsksToLeaveTheProgramOnlyInTheAttractForm) {
  const auto attract = test::textAlone(89, 86, cp850("     SAIR DO PROGRAMA?"));
  const auto mission = test::textAlone(89, 86, cp850("         SAIR DO JOGO?"));
  // If both texts drew the same pixels, the comparison in the loop could not tell the two forms
  // apart.
  ASSERT_NE(attract, mission);
  for (const int craftState : {30, 0, 2, 6}) {
    GameWorld w;
    w.useTestGlyphs();
    w.k.backgroundPage = 2;
    w.k.craftState = craftState;
    std::vector<int> fourthLine, firstLine;
    // The last look at the open panel is the one while the prompt waits.
    w.host.setObserver([&](HeadlessHost&, HostSink&) {
      // Each look at the open panel replaces the one before, so what remains is the finished
      // prompt and not a stage of its drawing.
      if (w.panelOpenOnScreen()) {
        fourthLine = test::pixelsOfColour(w.p.page(0), 11, 86, 81, 234, 87);
        firstLine = test::pixelsOfColour(w.p.page(0), 11, 86, 45, 234, 51);
      }
    });
    // Comes well after the opening, which throws away keys typed earlier.
    w.key(5, "n");
    EXPECT_EQ(askExit(w.k), 'n');
    EXPECT_EQ(fourthLine, craftState == 30 ? attract : mission) << craftState;
    EXPECT_EQ(firstLine, test::textAlone(110, 50, "VORTANEL")) << craftState;
    EXPECT_FALSE(w.panelOpenOnScreen()) << "the panel is closed again";
  }
}

TEST(ExitPrompt, AnArrowKeyAnswersNulAndLeavesNothingWaiting) {
  GameWorld w;
  w.useTestGlyphs();
  w.k.backgroundPage = 2;
  // The closing then lasts at least half a second, so the "x" typed 0.3 s after the arrow falls
  // into it. Getting "x" from the first poll shows that no second half of the arrow's code was
  // left behind.
  w.k.speedFactor = 100;  // a closing that takes its time
  w.key(4, keys::kUp);
  w.key(4.3, "x");  // typed while the panel closes: it stays for whoever reads next
  EXPECT_EQ(askExit(w.k), '\0');
  EXPECT_EQ(w.p.pollKey(), "x");
  EXPECT_EQ(w.p.pollKey(), "");
}

TEST(ExitPrompt, KeysTypedBeforeThePromptDoNotAnswerIt) {
  GameWorld w;
  w.useTestGlyphs();
  w.k.backgroundPage = 2;
  w.host.addText(0, "sS");
  // One pass is enough for the platform to take in the keys typed at time 0, so they are already
  // waiting when the prompt begins. If they were not discarded, the answer would be 's'.
  w.p.busyWait(1);
  w.key(3, "n");
  EXPECT_EQ(askExit(w.k), 'n');
}

// The flush stops only on a poll that finds no key, and that poll costs time and a random draw
// like the others: three waiting keys mean four polls.
TEST(FlushKeys, PollsAndDrawsOnceMoreThanKeysWereWaiting) {
  for (const std::size_t waiting : {0u, 1u, 3u}) {
    GameWorld w;
    w.host.addText(0, std::string(waiting, 'k'));
    w.p.busyWait(1);
    ASSERT_EQ(w.p.keysWaiting(), waiting);
    const Nanos before = w.p.clock();
    flushKeys(w.k);
    EXPECT_EQ(w.p.keysWaiting(), 0u);
    EXPECT_EQ(w.p.clock() - before, static_cast<Nanos>(waiting + 1) * pacing::kKeyPoll) << waiting << " keys";
    // The generator has moved on by as many draws as polls.
    GameWorld fresh;
    // Works because a new world starts its generator in the same state. After waiting + 1 draws
    // here, the next number of both worlds must agree; one draw more or less in flushKeys would
    // set them apart.
    for (std::size_t i = 0; i < waiting + 1; ++i) fresh.p.randomNumber();
    EXPECT_EQ(w.p.randomNumber(), fresh.p.randomNumber()) << waiting << " keys";
  }
}

}  // namespace
}  // namespace krav
