// The hand-overs of a game (startNewGame, prepareNextMission,
// continueOrEndGame) and the turbine settings with their thrust figures.
#include <gtest/gtest.h>

#include "tests/game/game_world.h"

namespace krav {
namespace {

using test::GameWorld;

// Runs the hand-over functions of a game without flying, and checks the thrust figures derived
// from the turbine levels. Each hand-over changes the shared game state and returns a Next value,
// which the caller passes to run, so the hand-overs follow one another and do not nest. Turbine
// levels act on the thrust only once deriveThrustParameters runs, so it has to follow
// resetTurbineSettings or the old figures stay.
TEST(Turbines, TheSettingsOfANewGameGiveTheirThrustFigures) {
  const struct {
    const char* name;
    std::function<void(TurbineSettings&)> change;
    ThrustParameters expected;
  } cases[] = {
      {"a new game", [](TurbineSettings&) {}, {2, 0.1f, 2, 0.2f, 0.1f}},
      {"main lift at 9", [](TurbineSettings& t) { t.accelLevel[1] = 9; }, {2, 0.1f, 2, 1, 0.1f}},
      {"lift speed 0", [](TurbineSettings& t) { t.speedLevel[1] = 0; }, {2, 0.1f, 1, 0.2f, 0.1f}},
      {"sides at 4 and 9", [](TurbineSettings& t) { t.accelLevel[0] = 4; t.speedLevel[0] = 9; }, {10, 0.5f, 2, 0.2f, 0.1f}},
      {"fine lift at 2, its speed unused", [](TurbineSettings& t) { t.accelLevel[2] = 2; t.speedLevel[2] = 7; },
       {2, 0.1f, 2, 0.2f, 0.3f}},
  };
  // Index 0 is the sides, 1 the main lift and 2 the fine lift. An acceleration comes out as (level
  // + 1) / 10 and a top speed as level + 1, so main lift 9 gives 1 and side speed 9 gives 10.
  for (const auto& c : cases) {
    GameWorld w;
    resetTurbineSettings(w.k);
    c.change(w.k.turbines);
    deriveThrustParameters(w.k);
    const ThrustParameters& f = w.k.thrust;
    EXPECT_FLOAT_EQ(f.maxSideSpeed, c.expected.maxSideSpeed) << c.name;
    EXPECT_FLOAT_EQ(f.sideAccel, c.expected.sideAccel) << c.name;
    EXPECT_FLOAT_EQ(f.maxLiftSpeed, c.expected.maxLiftSpeed) << c.name;
    EXPECT_FLOAT_EQ(f.mainLiftAccel, c.expected.mainLiftAccel) << c.name;
    EXPECT_FLOAT_EQ(f.fineLiftAccel, c.expected.fineLiftAccel) << c.name;
  }
  // Resetting alone leaves the figures as they were.
  GameWorld w;
  w.k.turbines.accelLevel[1] = 9;
  deriveThrustParameters(w.k);
  resetTurbineSettings(w.k);
  EXPECT_FLOAT_EQ(w.k.thrust.mainLiftAccel, 1);
}

TEST(GameFlow, ANewGameSetsItsCountersDrawsAMissionAndHandsOnWithoutNesting) {
  GameWorld w;
  // Points and levels as an earlier game might leave them, so that the reset shows.
  w.k.game.points = 70;
  w.k.turbines.accelLevel = {5, 5, 5};
  EXPECT_EQ(run(w.k, Next::StartNewGame), Next::PrepareNextMission);
  EXPECT_EQ(w.k.game.livesLeft, 3);
  EXPECT_EQ(w.k.game.points, 0);
  EXPECT_EQ(w.k.turbines.accelLevel[1], 1);
  EXPECT_EQ(run(w.k, Next::PrepareNextMission), Next::ContinueOrEndGame);
  EXPECT_EQ(w.k.game.missionNumber, 1);
  EXPECT_EQ(w.k.game.gravityLevel, 1);
  EXPECT_FLOAT_EQ(w.k.game.gravityStep, 0.001f);
  EXPECT_EQ(w.k.mission.pending, 1);
  // The two draws, in this order: the site, then the scene.
  GameWorld fresh;
  const float site = fresh.p.randomNumber(), scene = fresh.p.randomNumber();
  // The site runs from 1 to 5, a draw of 0.5 giving 2 + 1 = 3. The scene is 3, the surface, for a
  // draw below 0.5 and otherwise 6, the cave.
  EXPECT_EQ(w.k.mission.targetSite, static_cast<float>(static_cast<int>(site * 5) + 1));
  EXPECT_EQ(w.k.mission.targetScene, static_cast<float>(static_cast<int>(scene * 2) * 3 + 3));
  EXPECT_EQ(run(w.k, Next::ContinueOrEndGame), Next::StartFlight);
}

TEST(GameFlow, APendingMissionIsKeptAndAGameWithoutLivesGoesBackToTheTitle) {
  GameWorld w;
  // Site 4, scene 6 and the pending mark: prepareNextMission must then neither draw a mission nor
  // count a new one.
  w.k.mission = {4, 6, 1};
  w.k.attractIndex = 3;
  EXPECT_EQ(startNewGame(w.k), Next::PrepareNextMission);
  EXPECT_EQ(prepareNextMission(w.k), Next::ContinueOrEndGame);
  EXPECT_EQ(w.k.game.missionNumber, 0) << "the old mission goes on";
  EXPECT_EQ(w.k.mission.targetSite, 4);
  EXPECT_EQ(w.k.mission.targetScene, 6);
  w.k.game.livesLeft = 0;
  EXPECT_EQ(continueOrEndGame(w.k), Next::AttractCycle);
  EXPECT_EQ(w.k.attractIndex, 0);
}

TEST(GameFlow, ANewGameHandsOnToItsFirstFlightWithoutDrawing) {
  GameWorld w;
  Next next = Next::StartNewGame;
  // The limit of ten entries in the loop below ends it even if the hand-overs circle without
  // reaching the flight.
  std::vector<Next> chain;
  while (next != Next::StartFlight && chain.size() < 10) chain.push_back(next = run(w.k, next));
  EXPECT_EQ(chain, (std::vector<Next>{Next::PrepareNextMission, Next::ContinueOrEndGame, Next::StartFlight}));
  EXPECT_EQ(w.p.page(0), Page{}) << "nothing is drawn before the flight";
  EXPECT_FALSE(w.p.fileOpen());
  EXPECT_STREQ(nextName(Next::EnterScene), "enterScene");
}

}  // namespace
}  // namespace krav
