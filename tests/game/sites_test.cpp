// The site gauge and the space bar's choice of a site, and the mission
// briefing panel with its place and difficulty, on the headless machine.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/cp850.h"
#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

// The gauge's bars, 1 the lowest: rows 190 - 5 (i - 1) to 193 - 5 (i - 1).
int barTop(int i) { return 195 - 5 * i; }

// The colour every pixel of bar i shows on page 0, or -1 if the bar is not
// of one colour.
int barColour(const GameWorld& w, int i) {
  const int c = w.pixel(0, 66, barTop(i));
  for (int y = barTop(i); y <= barTop(i) + 3; ++y)
    for (int x = 66; x <= 73; ++x)
      if (w.pixel(0, x, y) != c) return -1;
  return c;
}

TEST(SiteGauge, TheChosenBarIsRedTheBarsBelowGreenAndTheBarsAboveBlue) {
  const struct {
    float chosenSite;
    int colours[5];  // bars 1 to 5
  } rows[] = {
      {1, {12, 9, 9, 9, 9}},
      {2, {2, 12, 9, 9, 9}},
      {3, {2, 2, 12, 9, 9}},
      {4, {2, 2, 2, 12, 9}},
      {5, {2, 2, 2, 2, 12}},
  };
  for (const auto& r : rows) {
    GameWorld w;
    Page& shown = w.p.pageForEditing(0);
    shown.fill(7);
    w.p.selectPages(2, 0);  // the gauge goes to the visible page whatever page is active
    w.k.flight.chosenSite = r.chosenSite;
    drawSiteGauge(w.k);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(barColour(w, i), r.colours[i - 1]) << "site " << r.chosenSite << " bar " << i;
    // Nothing else changes: not the rows between the bars, not around them.
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const bool inBar = x >= 66 && x <= 73 && y >= 170 && y <= 193 && (y - 170) % 5 != 4;
        if (!inBar) {
          ASSERT_EQ(w.pixel(0, x, y), 7) << x << "," << y;
        }
      }
    EXPECT_EQ(w.p.activePage(), 0);
  }
}

TEST(SiteGauge, TheSpaceBarCyclesTheSitesOneToFiveWithItsTuneAndRedrawsTheGauge) {
  GameWorld w;
  w.k.flight.chosenSite = 1;
  drawSiteGauge(w.k);
  const float expected[] = {2, 3, 4, 5, 1, 2};
  for (const float site : expected) {
    const std::size_t notesBefore = w.host.notes().size();
    chooseNextSite(w.k);
    EXPECT_EQ(w.k.flight.chosenSite, site);
    const int chosen = static_cast<int>(site);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(barColour(w, i), i > chosen ? 9 : i == chosen ? 12 : 2) << site << " bar " << i;
    // "mbt155l54o3e": one E of octave 3 in the background, the program goes on at once.
    EXPECT_TRUE(w.p.musicInBackground());
    w.p.pauseSeconds(0.5f);
    // The tone, then the rest that ends it.
    ASSERT_EQ(w.host.notes().size(), notesBefore + 2);
    const NoteEntry& tone = w.host.notes()[notesBefore].entry;
    EXPECT_EQ(tone.frequency, 659);  // E of octave 3: 5274 / 8
    EXPECT_NEAR(tone.seconds, 4 * 60.0 / 155 / 54 * 7 / 8, 1e-3);
    EXPECT_EQ(w.host.notes().back().entry.frequency, 0);
  }
}

// A panel tile and a scene picture with neither colour 14 nor colour 11.
struct BriefingWorld : GameWorld {
  BriefingWorld() {
    useTestGlyphs();
    k.images.panelTileImage.w = k.images.panelTileImage.h = 40;
    k.images.panelTileImage.pixels.assign(1600, 5);
    Page& scene = p.pageForEditing(3);
    for (std::size_t i = 0; i < scene.size(); ++i) scene[i] = static_cast<std::uint8_t>(2 + (i / 3) % 9);
    p.pageForEditing(0) = scene;
    p.pageForEditing(1) = scene;
    k.backgroundPage = 3;
    host.setTimeLimit(test::secondsToNanos(60));
  }
};

// The pixels of `colour` in a rectangle of page 0 after `draw` on a fresh page.
template <class Draw>
std::vector<int> drawnAlone(Draw draw, int colour, int x1, int y1, int x2, int y2) {
  GameWorld ref;
  ref.useTestGlyphs();
  draw(ref.k);
  return test::pixelsOfColour(ref.p.page(0), colour, x1, y1, x2, y2);
}

TEST(MissionBriefing, ShowsTheCaptionsThePlaceAndTheDifficultyAndWaitsForAKey) {
  const struct {
    float targetScene, targetSite;
    std::string_view place, difficulty;
  } rows[] = {
      {3, 3, cp850("SUPERFÍCIE"), "DIF: 3"},
      {6, 3, cp850("SUBSOLO"), "DIF: 3"},
      {6, 5, cp850("SUBSOLO"), "DIF: 5"},
      {3, 1, cp850("SUPERFÍCIE"), "DIF: 1"},
  };
  const std::vector<int> captions = drawnAlone([](Krav& k) { drawCaptions(k, kBriefingCaptions); }, 11, 86, 46, 234, 114);
  for (const auto& r : rows) {
    const std::vector<int> target = drawnAlone(
        [&](Krav& k) {
          drawText(k, 108, 108, "C14", r.place);
          drawText(k, 180, 108, "C14", r.difficulty);
        },
        14, 86, 46, 234, 114);

    BriefingWorld w;
    w.k.mission = Mission{r.targetSite, r.targetScene, 1};
    w.k.turbines.accelLevel = {4, 9, 2};
    w.k.turbines.speedLevel = {3, 0, 0};
    w.key(3.0, "Q");
    w.key(3.0, "W");
    bool sampled = false;
    w.sampleAt({2.5}, [&](double) {
      sampled = true;
      const Page& shown = w.p.page(0);
      EXPECT_TRUE(w.panelOpenOnScreen());
      EXPECT_EQ(test::pixelsOfColour(shown, 14, 86, 46, 234, 114), target) << r.place << " " << r.difficulty;
      EXPECT_EQ(test::pixelsOfColour(shown, 11, 86, 46, 234, 114), captions);
      // The box: outlined in colour 9, black inside apart from the yellow text.
      for (int x = 100; x <= 219; ++x) {
        EXPECT_EQ(w.pixel(0, x, 99), 9);
        EXPECT_EQ(w.pixel(0, x, 111), 9);
      }
      for (int y = 99; y <= 111; ++y) {
        EXPECT_EQ(w.pixel(0, 100, y), 9);
        EXPECT_EQ(w.pixel(0, 219, y), 9);
      }
      for (int y = 100; y <= 110; ++y)
        for (int x = 101; x <= 218; ++x) {
          const int c = w.pixel(0, x, y);
          ASSERT_TRUE(c == 0 || c == 14) << x << "," << y << " is " << c;
        }
    });
    showMissionBriefing(w.k);
    EXPECT_TRUE(sampled);
    // One key ends it and is taken; the next one stays.
    EXPECT_EQ(w.p.keysWaiting(), 1u);
    EXPECT_EQ(w.p.pollKey(), "W");
    // Closed: the scene is back on the screen and the back buffer, and the
    // thrust figures follow the settings.
    EXPECT_TRUE(test::sameRect(w.p.page(0), w.p.page(3), 0, 0, 319, 199));
    EXPECT_TRUE(test::sameRect(w.p.page(1), w.p.page(3), 0, 0, 319, 199));
    EXPECT_FLOAT_EQ(w.k.thrust.mainLiftAccel, 1.0f);
    EXPECT_FLOAT_EQ(w.k.thrust.maxLiftSpeed, 1.0f);
    EXPECT_FLOAT_EQ(w.k.thrust.sideAccel, 0.5f);
  }
}

}  // namespace
}  // namespace krav
