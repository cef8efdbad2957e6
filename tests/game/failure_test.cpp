// Damaged data files: each ends the program through the failure path, with
// the message on the screen below what came before, "Hit any key to return to
// system", a key waited for, and status 1.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

std::string lines(int count, const std::string& line) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

// How many of the bar's 16 cells are red on page 0.
int redBarCells(const GameWorld& w) {
  int red = 0;
  for (int cell = 0; cell < 16; ++cell) red += w.pixel(0, 96 + 8 * cell + 4, 132) == 12;
  return red;
}

// Whether text row `row` of page 0 starts with `text` in the text cells.
bool rowShows(const GameWorld& w, int row, std::string_view text) {
  GameWorld ref;
  ref.p.setColours(w.p.foreground());
  ref.p.locateCursor(row, 1);
  ref.p.printText(text, false);
  const int width = 8 * static_cast<int>(text.size());
  for (int y = (row - 1) * 8; y < row * 8; ++y)
    for (int x = 0; x < width; ++x)
      if ((w.pixel(0, x, y) != 0) != (ref.pixel(0, x, y) != 0)) return false;
  return true;
}

using test::readAll;

TEST(Failures, EachDamagedDataFileEndsTheProgramWithItsMessageAfterWhatCameBefore) {
  const std::string picture = lines(200, std::string(320, 'C'));
  const struct {
    const char* name;
    const char* file;
    std::optional<std::string> content;  // nullopt: the file is missing
    const char* message;
    int redCells;    // the bar as far as it came (-1: the title covers it)
    int messageRow;  // below the bar at start-up; at the top once a title page was cleared
  } cases[] = {
      {"no CLOCK.DLL", "CLOCK.DLL", std::nullopt, "File not found", 0, 18},
      {"empty CLOCK.DLL", "CLOCK.DLL", "", "Input past end of file", 0, 18},
      {"no letter file", "krav.LTR", std::nullopt, "File not found", 2, 18},
      {"65 glyphs", "krav.LTR", lines(65, "BR6"), "Input past end of file", 2, 18},
      {"no records", "KRAV.REC", std::nullopt, "File not found", 2, 18},
      {"eight records", "KRAV.REC", lines(8, "A 1 2 3"), "Input past end of file", 2, 18},
      {"no sprite sheet", "KRAV.txt", std::nullopt, "File not found", 4, 18},
      {"a sheet of 150 lines", "KRAV.txt", lines(150, std::string(320, 'B')), "Input past end of file", 4, 18},
      {"a sheet with a short line", "KRAV.txt", lines(20, std::string(320, 'B')) + lines(180, "BBB"),
       "Illegal function call", 4, 18},
      {"no surface scene", "KRAV-PE.txt", std::nullopt, "File not found", 8, 18},
      {"an empty left orbit", "KRAV-LE.txt", "", "Input past end of file", 10, 18},
      {"no right orbit", "KRAV-LD.txt", std::nullopt, "File not found", 12, 18},
      {"a short underground", "KRAV-PD.txt", picture.substr(0, picture.size() - 10), "Illegal function call", 14, 18},
      {"no title", "KRAV-TIT.txt", std::nullopt, "File not found", 16, 1},
      {"no tutorial", "krav.hlp", std::nullopt, "File not found", -1, 1},
      {"a tutorial cut in a page", "krav.hlp", "2,nave01\r\n100,60,UM\r\n", "Input past end of file", -1, 1},
      {"a glyph that is no drawing", "krav.LTR", lines(54, "BR6") + "Z9\r\n" + lines(11, "BR6"),
       "Illegal function call", -1, 1},
  };
  for (const auto& c : cases) {
    GameWorld w;
    w.writeGameData();
    std::filesystem::remove(w.dir / c.file);
    if (c.content) w.write(c.file, *c.content);
    w.key(200, "x");
    std::FILE* diagnostics = std::tmpfile();
    w.host.setTimeLimit(test::secondsToNanos(300));
    const int status = exitStatus(runToEnd(w.p, kGameFailureScreen, [&] { runGameProgram(w.k); }, diagnostics));
    EXPECT_EQ(status, 1) << c.name;
    EXPECT_NEAR(w.seconds(), 200, 0.1) << c.name << ": the program waits for a key";
    EXPECT_EQ(readAll(diagnostics), std::string(c.message) + "\nHit any key to return to system\n") << c.name;
    std::fclose(diagnostics);
    if (c.redCells >= 0) {
      EXPECT_EQ(redBarCells(w), c.redCells) << c.name;
    }
    EXPECT_TRUE(rowShows(w, c.messageRow, c.message)) << c.name;
    EXPECT_TRUE(rowShows(w, c.messageRow + 1, "Hit any key to return to system")) << c.name;
    EXPECT_FALSE(w.p.fileOpen()) << c.name;
  }
}

TEST(Failures, AWindowClosedInsteadOfTheKeyStillEndsThroughTheFailurePath) {
  GameWorld w;
  w.writeGameData();
  std::filesystem::remove(w.dir / "KRAV.REC");
  EXPECT_EQ(exitStatus(runToEnd(w.p, kGameFailureScreen, [&] { runGameProgram(w.k); }, nullptr)), 1);
}

}  // namespace
}  // namespace krav
