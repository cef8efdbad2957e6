// The turbine configuration screen: its keys and tunes, the keys typed before
// it opened, the random draws while it waits, and what its panel shows (the
// graph, the level table, the highlighted turbine).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;
using test::pixelsOfColour;

// The panel is open about a second after the call; keys from then on reach
// the screen's key loop.
constexpr double kOpen = 2.0;

struct TurbineWorld : GameWorld {
  TurbineWorld() {
    useTestGlyphs();
    k.images.panelTileImage.w = k.images.panelTileImage.h = 40;
    k.images.panelTileImage.pixels.assign(1600, 5);
    Page& scene = p.pageForEditing(3);
    for (std::size_t i = 0; i < scene.size(); ++i) scene[i] = static_cast<std::uint8_t>(2 + (i / 5) % 9);
    p.pageForEditing(0) = scene;
    p.pageForEditing(1) = scene;
    k.backgroundPage = 3;
    resetTurbineSettings(k);
    host.setTimeLimit(test::secondsToNanos(60));
  }
  // The keys one after another from kOpen, then the space bar.
  void run(const std::vector<KeyCode>& keys) {
    for (std::size_t i = 0; i < keys.size(); ++i) key(kOpen + 0.3 * static_cast<double>(i), keys[i]);
    key(kOpen + 0.3 * static_cast<double>(keys.size()), keys::kSpace);
    configureTurbines(k);
  }
};

TEST(TurbineScreen, TheKeysCountTheLevelsUpModTenAndTheSelectionModThree) {
  using namespace keys;
  const std::vector<KeyCode> nine(9, kRight);
  const struct {
    const char* what;
    std::vector<KeyCode> keys;
    std::array<float, 3> accel, speed;
    int selected;
  } rows[] = {
      {"nothing", {}, {0, 1, 0}, {1, 1, 1}, 0},
      {"right: turbine 0's speed alone", {kRight}, {0, 1, 0}, {2, 1, 1}, 0},
      {"right nine times: 9 wraps to 0", nine, {0, 1, 0}, {0, 1, 1}, 0},
      {"left three times", {kLeft, kLeft, kLeft}, {3, 1, 0}, {1, 1, 1}, 0},
      {"down, right: the lift speeds go together", {kDown, kRight, kRight}, {0, 1, 0}, {1, 3, 3}, 1},
      {"up from 0 selects 2, whose speed takes 1's along", {kUp, kRight}, {0, 1, 0}, {1, 2, 2}, 2},
      {"up, down: from 2 back to 0", {kUp, kDown, kLeft}, {1, 1, 0}, {1, 1, 1}, 0},
      {"down three times comes round", {kDown, kDown, kDown, kLeft}, {1, 1, 0}, {1, 1, 1}, 0},
      {"accelerations apart", {kDown, kLeft, kDown, kLeft, kLeft}, {0, 2, 2}, {1, 1, 1}, 2},
      {"capital letters act as the arrows", {"P", "M", "K", "H", "H"}, {0, 2, 0}, {1, 2, 2}, 2},
      {"other keys do nothing", {"x", kEnter, kEscape, "m", "k", kHome}, {0, 1, 0}, {1, 1, 1}, 0},
  };
  for (const auto& r : rows) {
    TurbineWorld w;
    w.k.selectedTurbine = 2;  // every opening starts at turbine 0
    w.run(r.keys);
    EXPECT_EQ(w.k.turbines.accelLevel, r.accel) << r.what;
    EXPECT_EQ(w.k.turbines.speedLevel, r.speed) << r.what;
    EXPECT_EQ(w.k.selectedTurbine, r.selected) << r.what;
    // Closed: the scene back on both pages, the thrust figures from the new levels.
    EXPECT_TRUE(test::sameRect(w.p.page(0), w.p.page(3), 0, 0, 319, 199)) << r.what;
    EXPECT_TRUE(test::sameRect(w.p.page(1), w.p.page(3), 0, 0, 319, 199)) << r.what;
    EXPECT_FLOAT_EQ(w.k.thrust.maxSideSpeed, r.speed[0] + 1) << r.what;
    EXPECT_FLOAT_EQ(w.k.thrust.sideAccel, (r.accel[0] + 1) / 10) << r.what;
    EXPECT_FLOAT_EQ(w.k.thrust.maxLiftSpeed, r.speed[1] + 1) << r.what;
    EXPECT_FLOAT_EQ(w.k.thrust.mainLiftAccel, (r.accel[1] + 1) / 10) << r.what;
    EXPECT_FLOAT_EQ(w.k.thrust.fineLiftAccel, (r.accel[2] + 1) / 10) << r.what;
  }
  // Nine presses of the left arrow on turbine 1 give the strongest lift.
  TurbineWorld w;
  w.run({keys::kDown, keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft, keys::kLeft,
         keys::kLeft});
  EXPECT_FLOAT_EQ(w.k.thrust.mainLiftAccel, 1.0f);
}

// The tones of the screen's two tunes, in the order they were played: the
// level tune "T155l64o5cb" (C 2093 and B 3951 Hz, 1/64 at tempo 155) and the
// selection tune "T55l64o3cb" (C 523 and B 988 Hz, 1/64 at tempo 55).
std::vector<int> screenTones(const HeadlessHost& host) {
  const double levelNote = 240.0 / 155 / 64 * 7 / 8, selectionNote = 240.0 / 55 / 64 * 7 / 8;
  std::vector<int> tones;
  for (const LoggedNote& n : host.notes()) {
    const int f = static_cast<int>(n.entry.frequency);
    const bool level = (f == 2093 || f == 3951) && std::abs(n.entry.seconds - levelNote) < 1e-4;
    const bool selection = (f == 523 || f == 988) && std::abs(n.entry.seconds - selectionNote) < 1e-4;
    if (level || selection) tones.push_back(f);
  }
  return tones;
}

TEST(TurbineScreen, LevelKeysAndSelectionKeysPlayTheirTunesAndOtherKeysNone) {
  const struct {
    std::vector<KeyCode> keys;
    std::vector<int> tones;
  } rows[] = {
      {{keys::kRight}, {2093, 3951}},
      {{keys::kLeft, keys::kDown}, {2093, 3951, 523, 988}},
      {{keys::kUp, "x", keys::kEnter, keys::kRight}, {523, 988, 2093, 3951}},
      {{"x", "7"}, {}},
  };
  for (const auto& r : rows) {
    TurbineWorld w;
    w.run(r.keys);
    w.p.pauseSeconds(10);  // let the queue play out
    EXPECT_EQ(screenTones(w.host), r.tones);
  }
}

TEST(TurbineScreen, KeysTypedBeforeItOpensAreDropped) {
  TurbineWorld w;
  for (int i = 0; i < 5; ++i) w.key(0, keys::kRight);
  w.key(0, keys::kLeft);
  w.p.sync();
  ASSERT_EQ(w.p.keysWaiting(), 6u);
  w.key(kOpen, keys::kDown);
  w.key(kOpen + 0.3, keys::kSpace);
  configureTurbines(w.k);
  EXPECT_EQ(w.k.turbines.accelLevel, (std::array<float, 3>{0, 1, 0}));
  EXPECT_EQ(w.k.turbines.speedLevel, (std::array<float, 3>{1, 1, 1}));
  EXPECT_EQ(w.k.selectedTurbine, 1);
  EXPECT_EQ(w.p.keysWaiting(), 0u);
}

TEST(TurbineScreen, WaitingForAKeyAdvancesTheRandomSequence) {
  // The number that follows the screen depends on how long it waited.
  const auto nextRandomAfter = [](double spaceAt) {
    TurbineWorld w;
    w.key(spaceAt, keys::kSpace);
    configureTurbines(w.k);
    return w.p.randomNumber();
  };
  const float early = nextRandomAfter(kOpen), late = nextRandomAfter(kOpen + 0.5);
  EXPECT_NE(early, late);
  EXPECT_EQ(nextRandomAfter(kOpen), early) << "the same timing draws the same numbers";
}

// A turbine screen drawn once, without its key loop, with the shipped glyphs
// (their digits ink the five rows from y - 4 to the pen row).
struct PanelWorld : GameWorld {
  PanelWorld() {
    loadShippedData();
    p.pageForEditing(0).fill(0);
    resetTurbineSettings(k);
  }
  void draw(std::array<float, 3> accel, std::array<float, 3> speed, int selected) {
    k.turbines.accelLevel = accel;
    k.turbines.speedLevel = speed;
    k.selectedTurbine = selected;
    drawTurbinePanel(k);
  }
};

TEST(TurbinePanel, TheGraphRampsToAPlateauBySelectedLevels) {
  const struct {
    float accel, speed;
    int rampEndX, plateauY;
  } rows[] = {
      {0, 0, 225, 90}, {1, 1, 222, 88}, {0, 3, 225, 85}, {3, 5, 216, 81}, {5, 7, 210, 77}, {9, 9, 198, 74},
  };
  for (const int sel : {0, 1, 2}) {
    for (const auto& r : rows) {
      PanelWorld w;
      std::array<float, 3> accel{7, 7, 7}, speed{2, 2, 2};  // the other turbines' levels must not show
      accel[static_cast<std::size_t>(sel)] = r.accel;
      speed[static_cast<std::size_t>(sel)] = r.speed;
      w.draw(accel, speed, sel);
      SCOPED_TRACE("turbine " + std::to_string(sel) + " levels " + std::to_string(r.accel) + "," +
                   std::to_string(r.speed));
      EXPECT_EQ(w.pixel(0, 190, 90), 12);
      EXPECT_EQ(w.pixel(0, r.rampEndX, r.plateauY), 12);
      for (int x = r.rampEndX; x <= 230; ++x) EXPECT_EQ(w.pixel(0, x, r.plateauY), 12) << x;
      EXPECT_TRUE(pixelsOfColour(w.p.page(0), 12, 190, 70, 230, r.plateauY - 1).empty()) << "nothing above the plateau";
      EXPECT_TRUE(pixelsOfColour(w.p.page(0), 12, r.rampEndX + 1, r.plateauY + 1, 230, 90).empty())
          << "nothing under the plateau";
      EXPECT_EQ(pixelsOfColour(w.p.page(0), 12, 190, 70, 230, 90).size(),
                static_cast<std::size_t>(std::max(r.rampEndX - 190, 90 - r.plateauY) + 1 + 230 - r.rampEndX));
    }
  }
}

TEST(TurbinePanel, TheTableShowsTheSixLevelsAndNoRowOfTheLevelsBefore) {
  // What the table shows with the levels drawn once on a clean page.
  const auto tableAlone = [](std::array<float, 3> accel, std::array<float, 3> speed) {
    GameWorld ref;
    ref.loadShippedData();
    for (int i = 0; i < 3; ++i) {
      const float y = static_cast<float>(76 + 6 * i);
      drawNumber(ref.k, 165, y, "C12", accel[static_cast<std::size_t>(i)], 1);
      drawNumber(ref.k, 179, y, "C12", speed[static_cast<std::size_t>(i)], 1);
    }
    return pixelsOfColour(ref.p.page(0), 12, 160, 68, 186, 92);
  };
  PanelWorld w;
  w.draw({8, 8, 8}, {8, 8, 8}, 0);
  EXPECT_EQ(pixelsOfColour(w.p.page(0), 12, 160, 68, 186, 92), tableAlone({8, 8, 8}, {8, 8, 8}));
  const std::array<float, 3> accel{1, 4, 0}, speed{7, 3, 3};
  w.draw(accel, speed, 1);
  EXPECT_EQ(pixelsOfColour(w.p.page(0), 12, 160, 68, 186, 92), tableAlone(accel, speed));
}

TEST(TurbinePanel, TheCraftPictureOutlinesTheSelectedTurbineInRed) {
  const auto highlightAlone = [](int sel) {
    GameWorld ref;
    ref.p.drawPath(kTurbineHighlight[static_cast<std::size_t>(sel)]);
    return pixelsOfColour(ref.p.page(0), 12, 88, 52, 157, 113);
  };
  std::vector<int> previous;
  PanelWorld w;
  for (const int sel : {0, 1, 2, 0}) {
    w.draw({0, 1, 0}, {1, 1, 1}, sel);
    const std::vector<int> red = pixelsOfColour(w.p.page(0), 12, 88, 52, 157, 113);
    EXPECT_EQ(red, highlightAlone(sel)) << sel;
    EXPECT_NE(red, previous) << sel;
    previous = red;
    // The rest of the picture is the craft in light green on black.
    for (int y = 52; y <= 113; ++y)
      for (int x = 88; x <= 157; ++x) {
        const int c = w.pixel(0, x, y);
        ASSERT_TRUE(c == 0 || c == 10 || c == 12) << x << "," << y << " is " << c;
      }
    EXPECT_GT(pixelsOfColour(w.p.page(0), 10, 88, 52, 157, 113).size(), 300u);
    // Its frame, drawn again over whatever the highlight reached.
    for (int x = 87; x <= 158; ++x) {
      ASSERT_EQ(w.pixel(0, x, 51), 9) << x;
      ASSERT_EQ(w.pixel(0, x, 114), 9) << x;
    }
    for (int y = 51; y <= 114; ++y) {
      ASSERT_EQ(w.pixel(0, 87, y), 9) << y;
      ASSERT_EQ(w.pixel(0, 158, y), 9) << y;
    }
  }
}

}  // namespace
}  // namespace krav
