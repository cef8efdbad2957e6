// The game program from its start on the headless machine: the start-up
// screen, the attract cycle's screens and their times, and what Escape, the
// space bar and other keys do on each screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/cp850.h"
#include "platform/sprite.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

// Other stands for whatever the reader can't match: start-up, a panel half open, or the game
// itself. It is a normal result, which Scenario::run drops when brief and keeps when it lasts.
enum class Screen { Other, Title, Prompt, Records, Page1, Page2, Page3 };

const char* nameOf(Screen s) {
  switch (s) {
    case Screen::Other: return "other";
    case Screen::Title: return "title";
    case Screen::Prompt: return "prompt";
    case Screen::Records: return "records";
    case Screen::Page1: return "page 1";
    case Screen::Page2: return "page 2";
    case Screen::Page3: return "page 3";
  }
  return "?";
}

// Both times are those of readings, the first and the last that found this screen, not of the
// change itself. With readings a tenth of a second apart, a length can fall short by almost 0.2 s,
// and a screen read once has length 0.
struct Segment {
  Screen screen;
  double from, to;
};

// Lets a failed check print the whole run, such as "title 0.5-15.4; ", when the segments are
// streamed into its message.
std::ostream& operator<<(std::ostream& out, const std::vector<Segment>& segments) {
  for (const Segment& s : segments) out << nameOf(s.screen) << " " << s.from << "-" << s.to << "; ";
  return out;
}

// A line of lettering, as the test glyphs draw it in colour 11.
struct Line {
  int x, y;
  std::string_view text;
};

// Which screen page 0 shows: the title (page 0 is page 2), or the panel with
// the lines that tell its screens apart.
class ScreenReader {
 public:
  // Draws each telling line once, alone, so that a reading only compares pixels. The prompt's text
  // goes through cp850 because its Ê must be the single byte the game's character set uses.
  ScreenReader() {
    const std::pair<Screen, Line> marks[] = {
        {Screen::Prompt, {89, 66, cp850("    VOCÊ REALMENTE QUER")}},
        {Screen::Records, {88, 60, "RECORDES---MI GRAV PONTOS"}},
        {Screen::Page1, {100, 60, "PRIMEIRA PAGINA"}},
        {Screen::Page2, {95, 60, "SEGUNDA PAGINA"}},
        {Screen::Page3, {95, 60, "TERCEIRA"}},
    };
    // x matters only for drawing the line here; y is kept because read() needs it to choose the
    // rows to search.
    for (const auto& [screen, line] : marks) marks_.push_back({screen, line.y, test::textAlone(line.x, line.y, line.text)});
  }
  // The order of the checks counts: the title is known by page 0 equalling page 2 in full, and
  // only then is a panel looked for. The lines are compared last, since they tell one open panel
  // from another.
  Screen read(const GameWorld& w) const {
    if (test::sameRect(w.p.page(0), w.p.page(2), 0, 0, 319, 199)) return Screen::Title;
    if (!w.panelOpenOnScreen()) return Screen::Other;
    // The window takes the rows from 5 above the line's y to 1 below, so y 60 covers rows 55 to
    // 61. The ink must match exactly: a line still being written, or further colour 11 in the
    // window, gives Other.
    for (const Mark& m : marks_)
      if (test::pixelsOfColour(w.p.page(0), 11, 86, m.y - 5, 234, m.y + 1) == m.ink) return m.screen;
    return Screen::Other;
  }

 private:
  struct Mark {
    Screen screen;
    int y;
    std::vector<int> ink;
  };
  std::vector<Mark> marks_;
};

// Runs the program to `until` seconds, reading the screen every tenth of a
// second, and gives the screens in the order shown with their times. Short
// passages (panels closing and opening, the title loading) are left out.
struct Scenario : GameWorld {
  // The data files must exist before the program starts, as start-up loads them. The test glyphs
  // are needed too, because the reader's marks are drawn with them and would not match other
  // lettering.
  explicit Scenario(int clockCount = 10000) {
    writeGameData(clockCount);
    useTestGlyphs();
  }
  // The sampling is set up before the program runs, and its callback holds references to locals of
  // this call, so both belong in the same call. Keys and onSample have to be set beforehand.
  std::vector<Segment> run(double until) {
    const ScreenReader reader;
    std::vector<double> times;
    // Adding 0.1 repeatedly builds up rounding error, so a test that wants one particular reading
    // should compare t with a small window, not with an exact value.
    for (double t = 0; t < until; t += 0.1) times.push_back(t);
    std::vector<Segment> raw;
    sampleAt(times, [&](double t) {
      const Screen s = reader.read(*this);
      if (!raw.empty() && raw.back().screen == s) {
        raw.back().to = t;
      } else {
        raw.push_back({s, t, t});
      }
      onSample(t);
    });
    outcome = runProgram(until);
    std::vector<Segment> merged;
    for (const Segment& s : raw) {
      // Dropping a short gap can bring two stretches of one screen together, and these are then
      // joined: title 0-5, other 5.1-5.9, title 6-8 becomes title 0-8, gap included. An Other of
      // 2.5 s or more stays and keeps its neighbours apart.
      if (s.screen == Screen::Other && s.to - s.from < 2.5) continue;
      if (!merged.empty() && merged.back().screen == s.screen) {
        merged.back().to = s.to;
      } else {
        merged.push_back(s);
      }
    }
    return merged;
  }
  // Called at every reading, after the screen has been recorded. The empty default means run() can
  // call it without a check.
  std::function<void(double)> onSample = [](double) {};
  Outcome outcome;
};

std::vector<Screen> screensOf(const std::vector<Segment>& segments) {
  std::vector<Screen> s;
  for (const Segment& seg : segments) s.push_back(seg.screen);
  return s;
}

double lengthOf(const Segment& s) { return s.to - s.from; }

TEST(StartUp, ShowsItsScreenLoadsEverythingAndEntersTheAttractCycle) {
  GameWorld w;
  w.writeGameData(250);
  // Both keys come while start-up is at work. If the space bar stayed in the queue, it would start
  // a game as soon as the title looked for a key.
  w.key(0.1, "a");
  w.key(0.6, keys::kSpace);
  EXPECT_EQ(startGameProgram(w.k), Next::AttractCycle);
  EXPECT_EQ(w.p.keysWaiting(), 0u) << "keys typed during start-up are thrown away";
  EXPECT_EQ(w.k.attractIndex, 0);
  EXPECT_FLOAT_EQ(w.k.speedFactor, 2.5f);
  EXPECT_EQ(w.p.activePage(), 0);
  EXPECT_EQ(w.p.visiblePage(), 0);
  EXPECT_FALSE(w.p.fileOpen());
  EXPECT_EQ(w.k.glyphs.glyphs[33], test::glyphFor(33));
  EXPECT_EQ(w.k.records[0], "ANA-------- 3     4      1500");
  EXPECT_EQ(w.k.records[8], "IARA------  1     2        10");

  // The texts of the start-up screen in their cells and colours, the bar full in red.
  GameWorld ref;
  // Each text is printed on a second machine and its cells compared. Row 8, column 12 starts at
  // pixel (88, 56), and 17 characters reach x 223. The bar goes through cp850 so that each block
  // is one byte and size() counts cells.
  const struct {
    int row, column, colour;
    std::string_view text;
  } texts[] = {{8, 12, 9, "I N I C I A N D O"},
               {15, 14, 9, "A G U A R D E"},
               {11, 11, 12, "VORTANEL"},
               {17, 13, 12, cp850("████████████████")}};
  for (const auto& t : texts) {
    ref.p.setColours(t.colour);
    ref.p.locateCursor(t.row, t.column);
    ref.p.printText(t.text, false);
    const int x1 = (t.column - 1) * 8, y1 = (t.row - 1) * 8;
    EXPECT_TRUE(test::sameRect(w.p.page(0), ref.p.page(0), x1, y1, x1 + 8 * static_cast<int>(t.text.size()) - 1, y1 + 7))
        << t.text;
  }
  EXPECT_GT(test::pixelsOfColour(w.p.page(0), 1, 8, 168, 319, 175).size(), 100u) << "the credit line on row 22";

  // The scene pictures on pages 3 to 6, the craft's images from the sheet.
  for (int page = 3; page <= 6; ++page)
    for (const auto& [x, y] : {std::pair{0, 0}, {157, 83}, {319, 199}}) {
      // The data files write colours as letters from 'A' for colour 0, so subtracting 'A' gives
      // the expected pixel.
      const int colour = test::sceneLetter(page, x, y) - 'A';
      EXPECT_EQ(w.pixel(page, x, y), colour) << "page " << page << " at " << x << "," << y;
    }
  const auto sheet = [](int x, int y) { return test::sheetLetter(x, y) - 'A'; };
  EXPECT_EQ(w.k.images.smallCraftImage[3].at(0, 0), sheet(60, 0));
  // Large craft are 40 pixels apart, so mask 6 starts at (240, 80) and its last pixel (39, 29)
  // lies at (279, 109) on the sheet.
  EXPECT_EQ(w.k.images.largeCraftMask[6].at(39, 29), sheet(279, 109));
  EXPECT_EQ(w.k.images.panelTileImage.at(5, 7), sheet(285, 87));
}

// Cells are 20 pixels square, 16 to a row: cell 78 is 4 rows down and 14 across, at (280, 80).
TEST(CraftImages, AreCutFromTheSheetCellsAtTheirSizes) {
  EXPECT_EQ(cellOrigin(0), (CellPoint{0, 0}));
  EXPECT_EQ(cellOrigin(15), (CellPoint{300, 0}));
  EXPECT_EQ(cellOrigin(16), (CellPoint{0, 20}));
  EXPECT_EQ(cellOrigin(78), (CellPoint{280, 80}));
  EXPECT_EQ(cellOrigin(132), (CellPoint{80, 160}));
  EXPECT_EQ(cellOrigin(142), (CellPoint{280, 160}));

  GameWorld w;
  // The pattern goes on page 1, which is also the active page, where the capture takes its images
  // from.
  w.p.selectPages(1, 0);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) w.p.pageForEditing(1)[static_cast<std::size_t>(y * 320 + x)] = static_cast<std::uint8_t>((x * 7 + y * 3) % 16);
  captureCraftImages(w.k);
  EXPECT_EQ(w.p.activePage(), 1);
  const CraftImages& im = w.k.images;
  const struct {
    const char* name;
    const SpriteImage& image;
    int x, y, w, h;
  } cases[] = {
      {"smallCraftImage 0", im.smallCraftImage[0], 0, 0, 20, 15},
      {"smallCraftImage 6", im.smallCraftImage[6], 120, 0, 20, 15},
      {"bigAsteroidImage", im.bigAsteroidImage, 140, 0, 20, 20},
      {"bigAsteroidMask", im.bigAsteroidMask, 140, 20, 20, 20},
      {"smallAsteroidImage", im.smallAsteroidImage, 160, 0, 10, 10},
      {"smallAsteroidMask", im.smallAsteroidMask, 160, 10, 10, 10},
      {"smallCraftMask 2", im.smallCraftMask[2], 40, 20, 20, 15},
      {"largeCraftImage 0", im.largeCraftImage[0], 0, 40, 40, 30},
      {"largeCraftImage 5", im.largeCraftImage[5], 200, 40, 40, 30},
      {"largeCraftMask 3", im.largeCraftMask[3], 120, 80, 40, 30},
      {"panelTileImage", im.panelTileImage, 280, 80, 40, 40},
  };
  for (const auto& c : cases) {
    // The sizes are asserted first because the loops below read pixels by the expected width and
    // height, and an image of another size must stop the test before that.
    ASSERT_EQ(c.image.w, c.w) << c.name;
    ASSERT_EQ(c.image.h, c.h) << c.name;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) ASSERT_EQ(c.image.at(x, y), (((c.x + x) * 7 + (c.y + y) * 3) % 16)) << c.name;
  }
}

TEST(AttractCycle, TitleRecordsEveryTutorialPageAndTheTitleAgainEachForItsTime) {
  Scenario s;
  // The timed screens take 65 s plus the passages between them, so the run ends during the second
  // records screen. That one is checked for its place in the order but not for its length.
  const auto segments = s.run(75);
  ASSERT_EQ(screensOf(segments), (std::vector<Screen>{Screen::Title, Screen::Records, Screen::Page1, Screen::Page2,
                                                      Screen::Page3, Screen::Title, Screen::Records}))
      << segments;
  EXPECT_NEAR(lengthOf(segments[0]), 15, 0.35) << segments;
  EXPECT_NEAR(lengthOf(segments[1]), 5, 0.35) << segments;
  for (int page = 2; page <= 4; ++page) EXPECT_NEAR(lengthOf(segments[page]), 10, 0.35) << segments;
  EXPECT_NEAR(lengthOf(segments[5]), 15, 0.35) << segments;
  EXPECT_TRUE(s.outcome.hostClosed);
}

TEST(AttractCycle, EscapeOnTheTitleAsksToLeaveTheProgramAndNoGoesOnToTheRecords) {
  Scenario s;
  s.key(5, keys::kEscape);
  s.key(9, "n");
  std::vector<int> question;
  int craftState = -1;
  s.onSample = [&](double t) {
    // Picks the single reading near 8 s, when the prompt opened at 5 s is up and the answer at 9 s
    // has not come. Rows 81 to 87 hold the prompt's second line, at y 86, which the reader does
    // not look at.
    if (t > 7.95 && t < 8.05) {
      question = test::pixelsOfColour(s.p.page(0), 11, 86, 81, 234, 87);
      craftState = s.k.craftState;
    }
  };
  const auto segments = s.run(20);
  ASSERT_GE(segments.size(), 3u) << segments;
  EXPECT_EQ(segments[0].screen, Screen::Title);
  EXPECT_NEAR(segments[0].to, 5, 0.15) << segments;
  EXPECT_EQ(segments[1].screen, Screen::Prompt) << segments;
  EXPECT_EQ(segments[2].screen, Screen::Records) << segments;
  EXPECT_EQ(question, test::textAlone(89, 86, cp850("     SAIR DO PROGRAMA?")));
  // Look 30 is the one that draws no craft.
  EXPECT_EQ(craftState, 30);
}

TEST(AttractCycle, EscapeOnAPanelClosesItAndTheTitleFollowsWithoutAPrompt) {
  // Seconds into the run at which Escape is pressed, and the screen it ends.
  const struct {
    double at;
    Screen on;
  } cases[] = {{20, Screen::Records}, {30, Screen::Page1}, {38, Screen::Page2}};
  for (const auto& c : cases) {
    Scenario s;
    s.key(c.at, keys::kEscape);
    bool fileOpenOnTitle = false;
    s.onSample = [&](double t) {
      if (t > c.at + 5 && t < c.at + 5.05) fileOpenOnTitle = s.p.fileOpen();
    };
    // Ten seconds is less than the title's 15 s pause, so the title is still the last segment and
    // the screen Escape closed is the one before it.
    const auto segments = s.run(c.at + 10);
    ASSERT_GE(segments.size(), 2u) << segments;
    EXPECT_EQ(segments[segments.size() - 2].screen, c.on) << segments;
    // The closing tune waits for room in the note queue before the panel goes.
    EXPECT_NEAR(segments[segments.size() - 2].to, c.at, 0.3) << segments;
    EXPECT_EQ(segments.back().screen, Screen::Title) << segments;
    for (const Segment& seg : segments) EXPECT_NE(seg.screen, Screen::Prompt) << segments;
    EXPECT_FALSE(fileOpenOnTitle) << nameOf(c.on) << ": the tutorial file is closed";
  }
}

TEST(AttractCycle, YesAtTheExitPromptEndsTheProgramWithAClearScreen) {
  for (const char answer : {'S', 's'}) {
    Scenario s;
    s.key(4, keys::kEscape);
    s.key(7, KeyCode(answer));
    // Runs without readings, since only the final state matters. The limit of 30 s lies well
    // beyond the answer at 7 s, so ending before 9 s shows that the program stopped by itself.
    const auto outcome = s.runProgram(30);
    EXPECT_EQ(outcome.status, 0) << answer;
    EXPECT_FALSE(outcome.hostClosed) << answer;
    EXPECT_LT(s.seconds(), 9) << answer;
    EXPECT_EQ(s.p.page(0), Page{}) << answer;
    EXPECT_FALSE(s.p.fileOpen());
  }
}

TEST(AttractCycle, AKeyEndsTheTitlesPauseAtOnceAndOnlyTheFirstOfTwoKeysActs) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;  // all typed at 4 s
    Screen next;
  } cases[] = {
      {"an ordinary key", {"x"}, Screen::Records},
      {"x then Escape: the Escape is thrown away", {"x", keys::kEscape}, Screen::Records},
      {"Escape then x: x does not answer the prompt", {keys::kEscape, "x"}, Screen::Prompt},
  };
  for (const auto& c : cases) {
    Scenario s;
    for (const KeyCode& key : c.keys) s.key(4, key);
    // Stopping at 9.5 s leaves no time for a third screen: records opened after 4 s last 5 s, and
    // the short gap that follows is dropped. A prompt that got no answer simply stays.
    const auto segments = s.run(9.5);
    ASSERT_EQ(segments.size(), 2u) << c.name << ": " << segments;
    EXPECT_EQ(segments[0].screen, Screen::Title) << c.name;
    EXPECT_NEAR(segments[0].to, 4, 0.15) << c.name << ": " << segments;
    EXPECT_EQ(segments[1].screen, c.next) << c.name << ": " << segments;
  }
}

TEST(AttractCycle, TheSpaceBarStartsAGameOnEveryScreen) {
  const struct {
    const char* name;
    std::vector<std::pair<double, KeyCode>> keys;
    Screen left;  // the screen the space bar left
  } cases[] = {
      {"on the title", {{4, keys::kSpace}}, Screen::Title},
      {"on the records", {{19, keys::kSpace}}, Screen::Records},
      {"on a tutorial page", {{26, keys::kSpace}}, Screen::Page1},
      {"as the exit prompt's answer", {{4, keys::kEscape}, {7, keys::kSpace}}, Screen::Prompt},
  };
  for (const auto& c : cases) {
    Scenario s;
    for (const auto& [t, key] : c.keys) s.key(t, key);
    // The space bar is the last key in each case, so the run is timed from it, leaving 8 s for the
    // game to be set up and the briefing to open.
    const double pressed = c.keys.back().first;
    const auto segments = s.run(pressed + 8);
    ASSERT_FALSE(segments.empty()) << c.name;
    const auto left = std::find_if(segments.begin(), segments.end(),
                                   [&](const Segment& seg) { return seg.screen == c.left; });
    EXPECT_NE(left, segments.end()) << c.name << ": " << segments;
    // The briefing is a panel too, but its text matches none of the reader's marks, so it reads as
    // Other. Ending on the title would mean that the attract cycle had gone on.
    EXPECT_NE(segments.back().screen, Screen::Title) << c.name << ": " << segments;
    // The game was set up and its first attempt is under way: mission 1
    // drawn, gravity 1, three lives, the left orbit scene behind the
    // mission briefing, which waits for a key.
    EXPECT_EQ(s.k.game.missionNumber, 1) << c.name;
    EXPECT_EQ(s.k.game.gravityLevel, 1) << c.name;
    EXPECT_EQ(s.k.game.livesLeft, 3) << c.name;
    EXPECT_EQ(s.k.mission.pending, 1) << c.name;
    EXPECT_EQ(s.k.backgroundPage, kLeftOrbitScene) << c.name;
    EXPECT_TRUE(s.panelOpenOnScreen()) << c.name;
    EXPECT_FALSE(s.p.fileOpen()) << c.name;
  }
}

}  // namespace
}  // namespace krav
