// The main menu: its entries and their colours, the hot keys, digits, arrows,
// Enter and Escape, the confirmation, and the menu drawn afresh on return.
#include <gtest/gtest.h>

#include "tests/setup/setup_world.h"

namespace krav::setup {
namespace {

using test::cellsShow;
using test::SetupWorld;

// The entries as written when not highlighted: number and hot key in
// yellow (E), the rest in light blue (9).
constexpr std::string_view kEntry1 = "1 - VELOCIDADE", kEntry1Plain = "E999E999999999";
constexpr std::string_view kEntry2 = "2 - HELP      ", kEntry2Plain = "E999E999999999";
constexpr std::string_view kEntry3 = "3 - SAIR      ", kEntry3Plain = "E999E999999999";

TEST(Menu, TheHighlightIsAllYellowAndTheOthersShowTheirHotKeys) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    int selection;
  } cases[] = {
      {"opens on entry 1", {}, 1},
      {"down", {keys::kDown}, 2},
      {"up from 1 goes to 3", {keys::kUp}, 3},
      {"down from 3 goes to 1", {keys::kUp, keys::kDown}, 1},
      {"up and up", {keys::kUp, keys::kUp}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    double time = 0.2;
    for (const KeyCode& k : c.keys) t.key(time += 0.1, k);
    t.probe(1.0, [&] {
      EXPECT_EQ(t.s.menuSelection, c.selection);
      EXPECT_EQ(t.s.currentWindow.title, "M E N U");
      const std::string_view entries[] = {kEntry1, kEntry2, kEntry3};
      const std::string_view plain[] = {kEntry1Plain, kEntry2Plain, kEntry3Plain};
      for (int i = 1; i <= 3; ++i) {
        const std::string_view colours = i == c.selection ? std::string_view("E") : plain[i - 1];
        EXPECT_TRUE(cellsShow(t.w.p, 10 + i, 13, entries[i - 1], colours)) << "entry " << i;
      }
      EXPECT_EQ(t.w.p.backgroundColour(), 0) << "the screen background is black again";
    });
    t.closeAt(1.1);
    t.run();
  }
}

// Writing the highlighted entry turns the whole background blue for the
// moment of writing: every move shows it in one presented frame at least,
// and for no more than a few frames.
TEST(Menu, EveryMoveFlashesTheBackgroundBlueForAFrame) {
  SetupWorld t;
  struct Shown {
    Nanos at;
    int background;
  };
  std::vector<Shown> frames;
  t.w.host.setPresentObserver([&](Nanos at, const Frame& f) { frames.push_back({at, f.backgroundColour}); });
  constexpr int kMoves = 20;
  for (int i = 0; i < kMoves; ++i) t.key(1.0 + 0.25 * i, i % 2 ? keys::kUp : keys::kDown);
  t.closeAt(1.0 + 0.25 * kMoves);
  t.run();
  const Nanos frame = t.w.host.frameInterval();
  int flashes = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].background != 1) {
      EXPECT_EQ(frames[i].background, 0) << "frame " << i;
      continue;
    }
    ++flashes;
    ASSERT_LT(i + 1, frames.size()) << "the background stays blue";
    EXPECT_EQ(frames[i + 1].background, 0) << "frame " << i + 1;
    const Nanos shown = frames[i + 1].at - frames[i].at;
    EXPECT_GE(shown, frame) << "flash " << flashes;
    EXPECT_LE(shown, 4 * frame) << "flash " << flashes;
  }
  // The menu's first drawing and every move.
  EXPECT_EQ(flashes, kMoves + 1);
}

// What each key does in the menu: the choice it makes (and the screen that
// follows), or nothing at all.
TEST(Menu, KeysChooseOrDoNothing) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    int choice;  // -1: nothing chosen, the menu still waits
    std::string screen;
  } cases[] = {
      {"V chooses VELOCIDADE", {"V"}, 1, "VELOCIDADE"},
      {"v does nothing", {"v"}, -1, "M E N U"},
      {"H chooses HELP", {"H"}, 2, "HELP SETUP"},
      {"h does nothing", {"h"}, -1, "M E N U"},
      {"2 chooses HELP", {"2"}, 2, "HELP SETUP"},
      {"1 chooses VELOCIDADE even with SAIR highlighted", {keys::kUp, "1"}, 1, "VELOCIDADE"},
      {"4 does nothing", {"4"}, -1, "M E N U"},
      {"0 does nothing", {"0"}, -1, "M E N U"},
      {"9 does nothing", {"9"}, -1, "M E N U"},
      {"other keys do nothing", {"x", " ", keys::kLeft, keys::function(1), keys::kDelete}, -1, "M E N U"},
      {"Enter chooses the highlighted entry", {keys::kDown, keys::kEnter}, 2, "HELP SETUP"},
      {"Enter on entry 1", {keys::kEnter}, 1, "VELOCIDADE"},
      {"up then Enter chooses SAIR", {keys::kUp, keys::kEnter}, 3, "SAIR"},
      {"S chooses SAIR", {"S"}, 3, "SAIR"},
      {"3 chooses SAIR", {"3"}, 3, "SAIR"},
      {"Escape", {keys::kEscape}, 0, "SAIR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    t.s.menuChoice = -1;  // so that "nothing chosen" shows
    double time = 0.2;
    for (const KeyCode& k : c.keys) t.key(time += 0.1, k);
    t.probe(2.5, [&] {
      EXPECT_EQ(t.s.menuChoice, c.choice);
      EXPECT_EQ(t.s.currentWindow.title, c.screen);
      if (c.choice < 0) {
        EXPECT_TRUE(cellsShow(t.w.p, 9, 16, "M E N U", 14)) << "the menu is still up";
      }
    });
    t.closeAt(2.6);
    t.run();
  }
}

TEST(Menu, TheChoiceStaysYellowForOneSecond) {
  const struct {
    const char* name;
    KeyCode key;
    std::string_view colours[3];
  } cases[] = {
      {"HELP", "H", {"9", "E", "9"}},
      {"Escape leaves every entry plain", keys::kEscape, {"9", "9", "9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    t.key(0.2, c.key);
    t.probe(0.7, [&] {
      EXPECT_TRUE(cellsShow(t.w.p, 11, 13, kEntry1, c.colours[0]));
      EXPECT_TRUE(cellsShow(t.w.p, 12, 13, kEntry2, c.colours[1]));
      EXPECT_TRUE(cellsShow(t.w.p, 13, 13, kEntry3, c.colours[2]));
    });
    t.probe(1.15, [&] { EXPECT_EQ(t.s.currentWindow.title, "M E N U") << "still confirming"; });
    t.probe(1.25, [&] { EXPECT_NE(t.s.currentWindow.title, "M E N U") << "the next screen is up"; });
    t.closeAt(1.3);
    t.run();
  }
}

TEST(Menu, AKeyShortensTheConfirmation) {
  SetupWorld t;
  t.key(0.2, "H");
  t.key(0.5, "x");
  t.probe(0.55, [&] { EXPECT_EQ(t.s.currentWindow.title, "HELP SETUP"); });
  t.closeAt(0.6);
  t.run();
}

// Coming back from the calibration or the help screen shows the menu afresh,
// entry 1 highlighted, in the unchanged title window.
TEST(Menu, IsDrawnAfreshOnReturn) {
  for (const KeyCode& screen : {KeyCode("V"), KeyCode("H")}) {
    SCOPED_TRACE(screen);
    SetupWorld t;
    Page fresh{};
    t.probe(0.5, [&] { fresh = t.w.p.page(0); });
    t.key(0.6, keys::kDown);  // entry 2 highlighted when the choice is made
    t.key(0.7, screen);
    t.key(3.0, keys::kEnter);  // leaves the screen
    t.probe(3.5, [&] {
      EXPECT_EQ(t.s.menuSelection, 1);
      EXPECT_EQ(t.s.currentWindow.title, "M E N U");
      EXPECT_EQ(t.w.p.page(0), fresh) << "the same screen as at the first menu";
    });
    t.closeAt(3.6);
    t.run();
  }
}

}  // namespace
}  // namespace krav::setup
