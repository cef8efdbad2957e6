// The game program with the data files it ships with: the start-up screen,
// one whole attract cycle over the shipped tutorial, and the records screen
// with the shipped table.
#include <gtest/gtest.h>

#include "platform/failure.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

namespace fs = std::filesystem;
using test::GameWorld;

const fs::path kShipped = fs::path(KRAV_SOURCE_DIR) / "data";

struct ShippedWorld : GameWorld {
  ShippedWorld() {
    for (const auto& entry : fs::directory_iterator(kShipped)) fs::copy_file(entry.path(), dir / entry.path().filename());
  }
};

// The number of pages of the shipped tutorial script, read by its own rules.
int tutorialPages() {
  GameWorld w;
  fs::copy_file(kShipped / "krav.hlp", w.dir / "krav.hlp");
  w.p.openInput("krav.hlp");
  int pages = 0;
  for (;;) {
    const float count = w.p.readNumber();
    if (w.p.readString() == "final") return pages;
    for (float i = 1; i <= count; i += 1) {
      w.p.readNumber();
      w.p.readNumber();
      w.p.readString();
    }
    ++pages;
  }
}

// Virtual times at which a tune began whose first note is an eighth of
// `hertz`: the framed panel's opening (O6 C at tempo 55) or its closing (O5 B
// at tempo 155); the shorter notes of the same pitch later in a tune are not.
std::vector<double> tuneStarts(const HeadlessHost& host, float hertz, double longerThan) {
  std::vector<double> starts;
  for (const LoggedNote& note : host.notes())
    if (note.entry.frequency == hertz && note.entry.seconds > longerThan) starts.push_back(static_cast<double>(note.start) / 1e9);
  return starts;
}

TEST(ShippedData, StartUpFillsTheBarAndTheTitleShowsTheTitlePicture) {
  ShippedWorld w;
  EXPECT_EQ(startGameProgram(w.k), Next::AttractCycle);
  for (int cell = 0; cell < 16; ++cell)
    for (int y = 128; y < 136; ++y)
      for (int x = 96 + 8 * cell; x < 104 + 8 * cell; ++x) ASSERT_EQ(w.pixel(0, x, y), 12) << "bar cell " << cell;
  EXPECT_FLOAT_EQ(w.k.speedFactor, 100);
  w.host.setTimeLimit(w.p.clock() + test::secondsToNanos(5));
  try {
    showTitle(w.k);
  } catch (const HostClosed&) {
  }
  GameWorld ref;
  fs::copy_file(kShipped / "KRAV-TIT.txt", ref.dir / "KRAV-TIT.txt");
  loadPicture(ref.k, "KRAV-TIT.txt");
  EXPECT_EQ(w.p.page(0), ref.p.page(0));
  EXPECT_EQ(w.p.page(2), ref.p.page(0));
}

TEST(ShippedData, TheRecordsScreenShowsTheShippedTable) {
  ShippedWorld w;
  loadGlyphTable(w.k);
  loadRecordsTable(w.k);
  w.k.backgroundPage = 2;
  w.host.setTimeLimit(test::secondsToNanos(30));
  showRecords(w.k);
  GameWorld ref;
  ref.k.glyphs = w.k.glyphs;
  drawCaptions(ref.k, kRecordsCaptions);
  for (int i = 0; i < 8; ++i) drawText(ref.k, 88, static_cast<float>(70 + 6 * i), "c11", w.k.records[static_cast<std::size_t>(i)]);
  EXPECT_EQ(test::pixelsOfColour(w.p.page(0), 11, 86, 46, 234, 114), test::pixelsOfColour(ref.p.page(0), 11, 86, 46, 234, 114));
  EXPECT_GT(test::pixelsOfColour(w.p.page(0), 11, 86, 65, 234, 114).size(), 200u) << "eight lines of lettering";
}

TEST(ShippedData, AWholeAttractCycleShowsEveryTutorialPageForTenSecondsAndTheTitleAgain) {
  const int pages = tutorialPages();
  ASSERT_GE(pages, 3);
  ShippedWorld w;
  const double cycle = 16 + 6.2 + 11.2 * pages + 20;
  const auto outcome = w.runProgram(cycle);
  EXPECT_TRUE(outcome.hostClosed);
  // Every panel opening starts with its tune: the records, then each page,
  // then the records of the next cycle.
  const auto openings = tuneStarts(w.host, 4186, 0.4);
  ASSERT_EQ(openings.size(), static_cast<std::size_t>(pages + 2));
  // The panel takes about a second to open; the screens' pauses follow.
  EXPECT_NEAR(openings[1] - openings[0], 5 + 1.06, 0.2) << "the records screen";
  for (int i = 1; i < pages; ++i) EXPECT_NEAR(openings[static_cast<std::size_t>(i + 1)] - openings[static_cast<std::size_t>(i)], 10 + 1.06, 0.2) << "page " << i;
  // The last page, its panel's closing, the title's loading, reveal and pause.
  const double lastPageToRecords = openings.back() - openings[static_cast<std::size_t>(pages)];
  EXPECT_NEAR(lastPageToRecords, 1.06 + 10 + 0.86 + 0.45 + 15, 0.4);
  const auto closings = tuneStarts(w.host, 3951, 0.1);
  ASSERT_EQ(closings.size(), 1u) << "the panel closes once, at the end mark";
  EXPECT_NEAR(closings[0] - openings[static_cast<std::size_t>(pages)], 1.06 + 10, 0.2);
}

}  // namespace
}  // namespace krav
