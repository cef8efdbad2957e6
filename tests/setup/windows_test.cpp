// The windows of the setup program: the layout table, sizing and placing,
// the frames and their centred titles and lines, the text window's waits,
// erasing, and the menu entries' fitting.
#include <gtest/gtest.h>

#include <iterator>

#include "tests/setup/setup_world.h"

namespace krav::setup {
namespace {

using test::at;
using test::cellsShow;
using test::repeated;
using test::SetupWorld;

// kH is a string because the frame lines repeat it to a given length. The ends and sides are
// single chars, which std::string's + joins to such a run.
const std::string kH(1, static_cast<char>(205));  // ═
constexpr char kTL = static_cast<char>(201), kTR = static_cast<char>(187), kV = static_cast<char>(186);
constexpr char kML = static_cast<char>(204), kMR = static_cast<char>(185);
constexpr char kBL = static_cast<char>(200), kBR = static_cast<char>(188);

// Every row of the table reads through in its own format and ends where the
// next row starts.
TEST(LayoutTable, EachRowReadsInItsFormat) {
  LayoutCursor cursor;
  // The default cursor must stand at the table's start, since the reads below count on from there
  // without a restore.
  EXPECT_EQ(cursor.position(), layoutRowStart(LayoutRow::Title));
  // title row: WindowRow
  cursor.readNumber(), cursor.readNumber(), cursor.readText(), cursor.readNumber(), cursor.readNumber();
  EXPECT_EQ(cursor.position(), layoutRowStart(LayoutRow::Menu));
  cursor.readNumber(), cursor.readNumber(), cursor.readText();
  // The hot keys' text also gives the number of entries: "VHS" has three letters, so three texts
  // follow before the next row.
  const std::string_view hotKeys = cursor.readText();
  EXPECT_EQ(hotKeys, "VHS");
  for (std::size_t i = 0; i < hotKeys.size(); ++i) cursor.readText();
  EXPECT_EQ(cursor.position(), layoutRowStart(LayoutRow::Goodbye));
  // Each pass reads the row before `next`: first the goodbye row, ending where calibration starts,
  // then calibration, ending where help starts. The help row is read after the loop because its
  // end is the end of the table, not another row's start.
  for (const LayoutRow next : {LayoutRow::Calibration, LayoutRow::Help}) {
    cursor.readNumber(), cursor.readNumber(), cursor.readText();
    // The line count must be read before the texts, as it says how many follow the one number
    // after it.
    const int lineCount = cursor.readWhole();
    cursor.readNumber();
    for (int i = 0; i < lineCount; ++i) cursor.readText();
    EXPECT_EQ(cursor.position(), layoutRowStart(next));
  }
  cursor.readNumber(), cursor.readNumber(), cursor.readText();
  const int helpLines = cursor.readWhole();
  cursor.readNumber();
  for (int i = 0; i < helpLines; ++i) cursor.readText();
  EXPECT_EQ(cursor.position(), layoutFieldCount());
  // Reading past the last field throws instead of returning something empty.
  EXPECT_THROW(cursor.readText(), std::logic_error);
  cursor.restore(LayoutRow::Help);
  EXPECT_THROW(cursor.readText(), std::logic_error) << "the help row starts with a number";
}

// The resulting windows of the table: place, size, frame and where the inner
// text goes, each screen reached by its keys in a whole run.
TEST(Windows, TheTableGivesTheseWindows) {
  const struct {
    const char* name;
    // Times are seconds of the run's own clock. Each key is pressed at 0.2 and the window examined
    // at 2.0, while it is still up.
    std::vector<std::pair<double, KeyCode>> keys;
    double probeAt;
    WindowGeometry window;
    int textRow, textColumn;
    std::string_view firstText;
  } cases[] = {
      {"menu", {}, 0.5, {11, 8, 18, 6, "M E N U"}, 11, 13, "1 - VELOCIDADE"},
      {"calibration", {{0.2, "V"}}, 2.0, {3, 5, 34, 12, "VELOCIDADE"}, 8, 5, "      TENTE SINCRONIZAR       "},
      {"help", {{0.2, "2"}}, 2.0, {2, 7, 37, 8, "HELP SETUP"}, 10, 4, " este setup existe para ajustar  "},
      {"goodbye", {{0.2, keys::kEscape}}, 2.0, {9, 9, 22, 5, "SAIR"}, 12, 11, "OBRIGADO POR JOGAR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    for (const auto& [time, k] : c.keys) t.key(time, k);
    // The checks sit in a callback. If the run ended before the probe's time they would be skipped
    // silently, so the flag is tested after the run.
    bool probed = false;
    t.probe(c.probeAt, [&] {
      probed = true;
      const WindowGeometry& w = t.s.currentWindow;
      EXPECT_EQ(w, c.window);
      const Platform& p = t.w.p;
      // The height does not count the last line, so a window covers height + 1 rows. The menu at
      // top 8 with height 6 runs from row 8 to row 14, and at left 11 with width 18 from column 11
      // to column 28.
      const int right = w.left + w.width - 1, bottom = w.top + w.height;
      const int inner = w.width - 2;
      EXPECT_TRUE(cellsShow(p, w.top, w.left, kTL + repeated(kH, inner) + kTR, 1));
      EXPECT_TRUE(cellsShow(p, w.top + 1, w.left, std::string(1, kV), 1));
      EXPECT_TRUE(cellsShow(p, w.top + 1, right, std::string(1, kV), 1));
      // The line under the title lies two rows below the top, which is why the first text row is
      // top + 3.
      EXPECT_TRUE(cellsShow(p, w.top + 2, w.left, kML + repeated(kH, inner) + kMR, 1));
      for (int row = w.top + 3; row < bottom; ++row) {
        EXPECT_TRUE(cellsShow(p, row, w.left, std::string(1, kV), 1));
        EXPECT_TRUE(cellsShow(p, row, right, std::string(1, kV), 1));
      }
      EXPECT_TRUE(cellsShow(p, bottom, w.left, kBL + repeated(kH, inner) + kBR, 1));
      // Around it, as far as it lies inside the title window's frame, empty cells.
      for (int row = w.top - 1; row <= bottom + 1; ++row)
        for (int column = w.left - 1; column <= right + 1; ++column) {
          // The ring is one cell wide on all four sides. It is checked only in rows 4 to 24 and
          // columns 2 to 39, the title window's interior: the help window starts at column 2, so
          // its ring would otherwise hit the title frame in column 1.
          const bool ring = row < w.top || row > bottom || column < w.left || column > right;
          if (ring && row >= 4 && row <= 24 && column >= 2 && column <= 39) {
            EXPECT_TRUE(cellsShow(p, row, column, " ", 0));
          }
        }
      // The title, centred in the inner columns with the odd blank on the right.
      const int d = (inner - static_cast<int>(w.title.size())) / 2;
      // For "M E N U" the inner width is 16 and the title 7 long, so d is 4: four blanks on the
      // left, five on the right.
      const std::string title = std::string(static_cast<std::size_t>(d), ' ') + w.title +
                                std::string(static_cast<std::size_t>(inner - d - static_cast<int>(w.title.size())), ' ');
      EXPECT_TRUE(cellsShow(p, w.top + 1, w.left + 1, title, 14));
      EXPECT_EQ(c.textRow, w.top + 3);
      EXPECT_EQ(c.textColumn, w.left + 2);
      EXPECT_TRUE(cellsShow(p, c.textRow, c.textColumn, c.firstText, 14));
    });
    // Closing the host just after the probe ends a run that would otherwise go on waiting for
    // keys.
    t.closeAt(c.probeAt + 0.1);
    t.run();
    EXPECT_TRUE(probed);
  }
}

// The title window fills the screen; its bottom line ends in the last cell,
// and writing it does not scroll: the top line is still on row 1.
TEST(Windows, TheTitleWindowFillsTheScreenWithoutScrolling) {
  SetupWorld t;
  t.prepareScreen();
  showWindow(t.s);  // the title row, where the cursor starts
  EXPECT_EQ(t.s.currentWindow, (WindowGeometry{1, 1, 40, 24, "VORTANEL - SETUP"}));
  const Platform& p = t.w.p;
  EXPECT_TRUE(cellsShow(p, 1, 1, kTL + repeated(kH, 38) + kTR, 1));
  // The last argument gives one hex digit per cell, here 1 for the frame and E (14) for the title.
  // The 16 letters leave 22 of 38 columns, 11 on each side.
  EXPECT_TRUE(cellsShow(p, 2, 1, kV + std::string(11, ' ') + "VORTANEL - SETUP" + std::string(11, ' ') + kV, "1" + std::string(38, 'E') + "1"));
  EXPECT_TRUE(cellsShow(p, 3, 1, kML + repeated(kH, 38) + kMR, 1));
  for (int row = 4; row <= 24; ++row) EXPECT_TRUE(cellsShow(p, row, 1, kV + std::string(38, ' ') + kV, 1));
  EXPECT_TRUE(cellsShow(p, 25, 1, kBL + repeated(kH, 38) + kBR, 1));
}

TEST(Windows, TheStartUpCutsTheDateAndTimeBoxesIntoTheBottomLine) {
  SetupWorld t;
  t.w.host.setLocalDateTime({2026, 3, 5, 9, 7, 42});
  t.probe(0.5, [&] {
    EXPECT_TRUE(cellsShow(t.w.p, 25, 1, kBL + repeated(kH, 23) + kMR, 1));
    // The boxes fill columns 25 to 40: the date in 26 to 30, the time in 33 to 37, both
    // zero-padded, day before month and without the seconds. The date is made a std::string first
    // because a char plus a literal would be pointer arithmetic.
    EXPECT_TRUE(cellsShow(t.w.p, 25, 25, kMR + std::string("05/03") + kML + kMR + "09:07" + kML + kH + kBR,
                          "1777771177777111"));
    // The clock is changed only after the first checks, so that the second probe can tell a
    // redrawn box from the old one.
    t.w.host.setLocalDateTime({2026, 12, 31, 23, 59, 0});
  });
  // The boxes follow the clock while the menu waits.
  t.probe(1.0, [&] { EXPECT_TRUE(cellsShow(t.w.p, 25, 26, "31/12" + std::string(1, kML) + kMR + "23:59", "777771177777")); });
  t.closeAt(1.1);
  t.run();
}

TEST(Windows, TextWindowLinesAreCentredAndKeepTheirAccents) {
  SetupWorld t;
  t.prepareScreen();
  // Key and probe are set up before the call because showHelpScreen returns only once a key has
  // closed the window. The probe at 0.2 looks while it is still open.
  t.key(0.5, " ");
  t.probe(0.2, [&] {
    const Platform& p = t.w.p;
    EXPECT_TRUE(cellsShow(p, 10, 4, cp850(" este setup existe para ajustar  "), 14));
    EXPECT_TRUE(cellsShow(p, 11, 4, cp850("  o programa ao seu computador   "), 14));
    // Centring has to count screen cells, one byte each in code page 850. Accented letters take
    // two bytes in UTF-8, so counting those would shift this line.
    EXPECT_TRUE(cellsShow(p, 12, 4, cp850("os comandos e informações do jogo"), 14));
    EXPECT_TRUE(cellsShow(p, 13, 4, cp850("     são descritos durante a     "), 14));
    EXPECT_TRUE(cellsShow(p, 14, 4, cp850("      apresentação do jogo       "), 14));
  });
  showHelpScreen(t.s);
  // The padded lines stay in the state after the window has closed.
  EXPECT_EQ(t.s.lines[1], "  o programa ao seu computador   ");
}

TEST(Windows, TheCalibrationLinesAreCentredInThirtyColumns) {
  SetupWorld t;
  t.prepareScreen();
  // showTextWindow reads its row from wherever the cursor stands, so the cursor is set first.
  t.s.layout.restore(LayoutRow::Calibration);
  showTextWindow(t.s);  // waitMode -1: it stays and returns at once
  const std::string_view lines[] = {
      "      TENTE SINCRONIZAR       ", "O CIRCULO VERDE COM O VERMELHO", "  UTILIZANDO AS TECLAS + E -  ",
      "                              ", "                              ", "                              ",
      "AJUSTANDO ASSIM O JOGO PARA A ", " VELOCIDADE DO SEU COMPUTADOR ", "  PRESSIONE ENTER PARA SAIR   ",
  };
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(t.s.lines[static_cast<std::size_t>(i)], lines[i]) << "line " << i + 1;
    EXPECT_TRUE(cellsShow(t.w.p, 8 + i, 5, lines[i], 14)) << "line " << i + 1;
  }
  EXPECT_LT(t.w.seconds(), 0.1) << "waitMode -1 does not wait";
}

TEST(Windows, EraseBlanksTheWholeWindowAndLeavesTheRest) {
  SetupWorld t;
  t.prepareScreen();
  showWindow(t.s);
  // A copy of the page with only the title window, to compare with after the erase.
  const Page titleOnly = t.w.p.page(0);
  t.s.layout.restore(LayoutRow::Calibration);
  showTextWindow(t.s);
  // The circle makes sure that erasing clears drawn graphics as well as characters.
  t.w.p.drawCircle(kGreenCircle.x, kGreenCircle.y, kGreenCircle.radius, kGreenCircle.outlineColour);
  t.w.p.floodFill(kGreenCircle.x, kGreenCircle.y, 10, 2);
  // Without this check the final comparison would also pass if nothing had been drawn.
  EXPECT_NE(t.w.p.page(0), titleOnly);
  eraseWindow(t.s);
  EXPECT_EQ(t.w.p.page(0), titleOnly) << "the title window is as it was, the calibration window gone";
}

// A small table of our own: the placing rules at their limits, a row
// without lines, menu entries with dot leaders.
TEST(Windows, SizingAndPlacingRules) {
  // Width and height go in as the text's size and come out with the frame: the wider of text and
  // title plus 4, and the height plus 3. A window may reach column 39 and row 23 at most. Width 10
  // at column 30 becomes 14 wide and moves to 40 - 14 = 26; height 5 at row 20 becomes 8 and moves
  // to 23 - 8 = 15. A result below 1 becomes 1.
  const struct {
    const char* name;
    int left, top;
    std::string title;
    int width, height;
    WindowGeometry placed;
  } cases[] = {
      {"centred", -2, -4, "M E N U", 14, 3, {11, 8, 18, 6, "M E N U"}},
      {"title wider than the text", 0, 0, "A LONG TITLE HERE", 3, 1, {10, 9, 21, 4, "A LONG TITLE HERE"}},
      {"pushed back from the right and the bottom", 30, 20, "T", 10, 5, {26, 15, 14, 8, "T"}},
      {"too large: column 1, row 1", 5, 5, "T", 38, 22, {1, 1, 42, 25, "T"}},
      {"the title row: 0 and -1 become 1 and 1", 1, 1, "VORTANEL - SETUP", 36, 21, {1, 1, 40, 24, "VORTANEL - SETUP"}},
      {"exact fit at the right and bottom limits", 24, 15, "T", 12, 5, {24, 15, 16, 8, "T"}},
  };
  for (const auto& c : cases) {
    SetupWorld t;
    t.prepareScreen();
    // drawWindowFrame takes its input from currentWindow and overwrites it with the placed window,
    // so the text's size is gone afterwards.
    t.s.currentWindow = {c.left, c.top, c.width, c.height, c.title};
    drawWindowFrame(t.s);
    EXPECT_EQ(t.s.currentWindow, c.placed) << c.name;
    EXPECT_EQ(t.w.p.foreground(), t.s.frameColour) << c.name;
  }
}

TEST(Windows, ARowWithoutLinesDrawsNothingAndWaitsForNothing) {
  // The first five fields form the row, with a line count of 0. "NEXT" stands behind them to show
  // a read that goes too far.
  static constexpr LayoutField kTable[] = {
      {false, -2, {}}, {false, -2, {}}, {true, 0, "EMPTY"}, {false, 0, {}}, {false, 0, {}}, {true, 0, "NEXT"},
  };
  // All five rows start at field 0, so restoring the help row leads to the first field.
  static constexpr std::size_t kStarts[] = {0, 0, 0, 0, 0};
  SetupWorld t;
  t.prepareScreen();
  t.key(0, "k");
  t.w.p.busyWait(1);  // the key is in the buffer
  t.s.layout = LayoutCursor(kTable, kStarts);
  t.s.layout.restore(LayoutRow::Help);
  const Page before = t.w.p.page(0);
  showTextWindow(t.s);
  EXPECT_EQ(t.s.layout.position(), 5u) << "its five fields are read";
  EXPECT_EQ(t.w.p.page(0), before);
  // The time alone would not show this, since a wait would end at once on the key already in the
  // buffer.
  EXPECT_EQ(t.w.p.keysWaiting(), 1u) << "no key is taken";
  EXPECT_LT(t.w.seconds(), 0.1);
}

TEST(Windows, TheHelpWindowTakesAnyKeyWhole) {
  for (const KeyCode& k : {KeyCode("a"), keys::kUp, keys::function(1), keys::kEscape}) {
    SetupWorld t;
    t.prepareScreen();
    t.key(0.7, k);
    // A second key at the same moment shows whether the first was taken completely: the next poll
    // must give "z", not a remainder.
    t.key(0.7, "z");
    showHelpScreen(t.s);
    EXPECT_NEAR(t.w.seconds(), 0.7, 0.05) << "closed by the key (and erased)";
    EXPECT_EQ(t.w.p.pollKey(), "z") << "nothing of the key is left over";
    EXPECT_TRUE(cellsShow(t.w.p, 7, 2, std::string(37, ' '), 0)) << "the window is erased";
  }
}

TEST(MenuEntries, AreFittedToTheEntryColumn) {
  const std::string dot(1, kMiddleDot);
  // The fitted length is width - 8, so 10 for width 18 and 6 for 14. Entries without a dot are
  // padded on the right or cut. Otherwise the first dot is repeated to fill the gap: "SOM", dot,
  // "ON" is 4 short of 10, so one dot becomes five. Later dots stay single, as the last case
  // shows.
  const struct {
    std::string entry;
    int width;
    std::string fitted;
  } cases[] = {
      {"VELOCIDADE", 18, "VELOCIDADE"},
      {"HELP", 18, "HELP      "},
      {"A VERY LONG ENTRY", 18, "A VERY LON"},
      {"SOM" + dot + "ON", 18, "SOM" + repeated(dot, 5) + "ON"},
      {dot + "X", 18, repeated(dot, 9) + "X"},
      {"AB" + dot, 18, "AB" + repeated(dot, 8)},
      {"A" + dot + "B" + dot + "C", 14, "A" + dot + dot + "B" + dot + "C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fitMenuEntry(c.entry, c.width), c.fitted) << c.entry;
    EXPECT_EQ(fitMenuEntry(c.entry, c.width).size(), static_cast<std::size_t>(c.width - 8)) << c.entry;
  }
}

}  // namespace
}  // namespace krav::setup
