// The records table: KRAV.REC read as nine string items, the points of a
// line, and the records screen with the eight best lines.
#include <gtest/gtest.h>

#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

TEST(Records, TheFileIsReadAsNineStringItems) {
  GameWorld w;
  w.write("krav.rec", test::recordsFile() + "EXTRA------  9     9      9999\r\n");
  loadRecordsTable(w.k);
  EXPECT_FALSE(w.p.fileOpen());
  EXPECT_EQ(w.k.records[0], "ANA-------- 3     4      1500");
  EXPECT_EQ(w.k.records[7], "HELIO-----  1     2        50");
  EXPECT_EQ(w.k.records[8], "IARA------  1     2        10") << "the tenth line is never read";
}

TEST(Records, AMissingOrShortFileEndsTheProgram) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    const char* message;
  } cases[] = {
      {"missing", std::nullopt, "File not found"},
      {"empty", "", "Input past end of file"},
      {"eight lines", test::recordsFile().substr(0, test::recordsFile().rfind("IARA")), "Input past end of file"},
      // A comma splits a line into two items, so nine lines hold ten items: no failure.
      {"a comma", "A,B\r\n" + test::recordsFile().substr(0, test::recordsFile().rfind("IARA")), ""},
  };
  for (const auto& c : cases) {
    GameWorld w;
    if (c.file) w.write("KRAV.REC", *c.file);
    EXPECT_EQ(test::failureOf([&] { loadRecordsTable(w.k); }), c.message) << c.name;
  }
}

TEST(Records, ThePointsOfALineAreTheNumberInItsLastSixCharacters) {
  const struct {
    std::string_view line;
    float points;
  } cases[] = {
      {"ANA-------- 3     4      1500", 1500},
      {"HELIO-----  1     2        50", 50},
      {"ZE---------12    24    123456", 123456},
      {"NO NUMBER HERE AT ALL --------", 0},
      {"", 0},
      {"  42", 42},
      {"X     -7", -7},
      {"ABC   12.5", 12.5f},
      {"ABC   12X4", 12},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(recordPoints(c.line), c.points) << "\"" << c.line << "\"";
}

TEST(Records, TheScreenShowsTheTitleTheHeaderAndTheEightBestLinesForFiveSeconds) {
  GameWorld w;
  w.useTestGlyphs();
  w.write("KRAV.REC", test::recordsFile());
  loadRecordsTable(w.k);
  w.k.backgroundPage = 2;
  w.key(9, "z");  // after the five seconds: it stays waiting
  const double start = w.seconds();
  showRecords(w.k);
  EXPECT_TRUE(w.panelOpenOnScreen()) << "the panel stays open";
  EXPECT_GE(w.seconds() - start, 5);
  EXPECT_LT(w.seconds() - start, 6.5);

  // Exactly what the captions and lines 0 to 7 draw, and nothing of line 8.
  GameWorld ref;
  ref.useTestGlyphs();
  drawText(ref.k, 110, 50, "c11", "VORTANEL");
  drawText(ref.k, 88, 60, "c11", "RECORDES---MI GRAV PONTOS");
  for (int i = 0; i < 8; ++i) drawText(ref.k, 88, static_cast<float>(70 + 6 * i), "c11", w.k.records[static_cast<std::size_t>(i)]);
  EXPECT_EQ(test::pixelsOfColour(w.p.page(0), 11, 0, 0, 239, 199), test::pixelsOfColour(ref.p.page(0), 11, 0, 0, 239, 199));
  // The lines reach past the panel; once the screen is over that strip shows
  // the screen's picture again on pages 0 and 1, so no digits stay behind.
  EXPECT_FALSE(test::pixelsOfColour(ref.p.page(0), 11, 240, 40, 319, 120).empty()) << "the lines do reach past it";
  for (int y = 40; y <= 120; ++y)
    for (int x = 240; x < 320; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * kScreenWidth + x);
      ASSERT_EQ(w.p.page(0)[i], w.p.page(2)[i]) << x << "," << y;
      ASSERT_EQ(w.p.page(1)[i], w.p.page(2)[i]) << x << "," << y;
    }
}

// With the shipped letters and records, lines 6 rows apart keep an empty
// row between them across the names and numbers (x 88 to the panel's edge).
TEST(Records, TheShippedLinesStandApartOnTheScreen) {
  GameWorld w;
  w.loadShippedData();
  loadRecordsTable(w.k);
  w.k.backgroundPage = 2;
  showRecords(w.k);
  const auto inkOnRow = [&](int y) { return !test::pixelsOfColour(w.p.page(0), 11, 88, y, 234, y).empty(); };
  for (int i = 0; i < 8; ++i) {
    const int pen = 70 + 6 * i;
    SCOPED_TRACE("line " + std::to_string(i));
    EXPECT_TRUE(inkOnRow(pen)) << "the line is drawn";
    EXPECT_TRUE(inkOnRow(pen - 4)) << "its capitals' top row";
    if (i < 7) {
      EXPECT_FALSE(inkOnRow(pen + 1)) << "the row between it and the next line is empty";
    }
  }
  EXPECT_FALSE(inkOnRow(65)) << "the header stands apart from the first line";
}

TEST(Records, AKeyEndsTheScreensPauseAndStaysWaiting) {
  GameWorld w;
  w.useTestGlyphs();
  w.write("KRAV.REC", test::recordsFile());
  loadRecordsTable(w.k);
  w.k.backgroundPage = 2;
  w.key(3, keys::kEscape);
  showRecords(w.k);
  EXPECT_LT(w.seconds(), 3.5);
  EXPECT_EQ(w.p.pollKey(), keys::kEscape);
}

}  // namespace
}  // namespace krav
