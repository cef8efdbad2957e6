// How an attempt ends: the touch-down test and its score and tunes, the
// crash's bounce and the explosion's looks, the stuck count, Escape after a
// crash and while flying, and the abandoned game.
#include <gtest/gtest.h>

#include "tests/game/flight_world.h"

namespace krav {
namespace {

using test::FlightWorld;

// A landing scene's collision page with a pad: rows 150 to 152 in colour 12
// from x 100 to 140, the ground below in colour 15.
struct PadWorld : FlightWorld {
  // The pad is set twice, as the zone (x from 100 to 140, top row 150) and as pixels on the
  // collision page. Change both together, since the cases below are worked out from these numbers.
  PadWorld() : FlightWorld(kSurfaceScene) {
    k.zone = {100, 140, 150};
    fillCollision(0, 153, 319, 199, 15);
    fillCollision(100, 150, 140, 152, 12);
  }
};

// Each false row breaks one condition and keeps the others met. The y values bracket the pad: 131
// and 133 count while 130 does not, which fits lower points 19 rows below craftY, at rows 150, 152
// and 149.
TEST(TouchDown, NeedsBothLowerPointsOnThePadAFlyingCraftAndTheLampOff) {
  const struct {
    const char* name;
    // condition is 0 for a flying craft, 1 without fuel and 2 after a crash; lamp is 1 when the
    // speed alarm is lit.
    float x, y, condition, lamp;
    bool down;
  } cases[] = {
      {"both points on the pad", 100, 131, 0, 0, true},
      {"on its lowest row", 100, 133, 0, 0, true},
      {"above it", 100, 130, 0, 0, false},
      {"the right point over the edge", 112, 131, 0, 0, false},
      {"the left point over the edge", 89, 131, 0, 0, false},
      {"the lamp lit", 100, 131, 0, 1, false},
      {"out of fuel", 100, 131, 1, 0, false},
      {"crashed", 100, 131, 2, 0, false},
  };
  for (const auto& c : cases) {
    PadWorld w;
    w.place(c.x, c.y);
    w.k.flight.craftCondition = c.condition;
    w.k.flight.speedAlarmOn = c.lamp;
    EXPECT_EQ(touchedDown(w.k), c.down) << c.name;
    // Whichever way the check comes out, page 0 has to be the active page afterwards.
    EXPECT_EQ(w.p.activePage(), 0);
  }
  // One point on the pad and the other over free space is no touch-down
  // and no hit either: the craft goes on.
  PadWorld w;
  // Clears the right part of the pad and also the ground under it, so that the right lower point
  // meets neither while the left one still has pad from x 100 to 119.
  w.fillCollision(120, 150, 140, 199, 0);
  // Falling half a pixel from 130.5 brings the craft to about 131, the height at which the table
  // above counts a touch-down, so only the missing right side can prevent one.
  w.place(95, 130.5f, 0, 0.5f);
  const FlightStep step = w.step();
  EXPECT_FALSE(step.next.has_value());
  EXPECT_EQ(w.k.flight.hitThisStep, 0);
}

// The points earned are 10 times the site landed on plus 5 times the mission number, whether or
// not it was the target: site 4 in mission 3 gives 40 + 15 = 55, site 2 gives 20 + 15 = 35. The
// milestone count grows by the same amount and goes back to 0 only above 1000: 990 + 55 = 1045
// resets it, 985 + 15 = 1000 stays.
TEST(TouchDown, ScoresPlaysItsTunesPausesAndHandsOnToTheNextMission) {
  const test::Notes landed = test::notesOf("t255l64o6cdefgo5cdefgo4cdefgo3cdefgo2cdefo1cd");
  const test::Notes mission = test::notesOf("t85l32o3c12p64cd4");
  const test::Notes fullTank = test::notesOf("t155l64o5cegbcegbcegbcegbcegbcegb");
  const test::Notes milestone = test::notesOf("t55l42o1cfo2cfo3cfo4cfo5cfo6cff");
  const struct {
    const char* name;
    float site, scene, targetSite, targetScene, missionNumber, fuel, milestoneBefore;
    float earned, milestoneAfter;
    bool accomplished, fullTankTune, milestoneTune;
  } cases[] = {
      {"the mission's site", 4, 3, 4, 3, 3, 200, 100, 55, 155, true, false, false},
      {"another site still scores", 2, 3, 4, 3, 3, 200, 0, 35, 35, false, false, false},
      {"the right site in the other scene", 4, 6, 4, 3, 1, 200, 0, 45, 45, false, false, false},
      {"the cave's site 5", 5, 6, 5, 6, 2, 230, 0, 60, 60, true, false, false},
      {"more than 240 fuel", 1, 3, 3, 6, 1, 240.5f, 0, 15, 15, false, true, false},
      {"past 1000: the milestone", 4, 3, 4, 3, 3, 200, 990, 55, 0, true, false, true},
      {"exactly 1000 is no milestone", 1, 3, 2, 3, 1, 200, 985, 15, 1000, false, false, false},
  };
  for (const auto& c : cases) {
    FlightWorld w(c.scene);
    w.k.flight.chosenSite = c.site;
    // The last value is the pending flag; it drops to 0 only when both the site and the scene
    // match the target.
    w.k.mission = {c.targetSite, c.targetScene, 1};
    w.k.game.missionNumber = c.missionNumber;
    // A start other than 0 shows that the earned points are added to the score and do not replace
    // it.
    w.k.game.points = 500;
    w.k.game.milestonePoints = c.milestoneBefore;
    w.k.flight.fuel = c.fuel;
    w.k.flight.stuckSteps = 7;
    const double before = w.seconds();
    EXPECT_EQ(touchDown(w.k), Next::PrepareNextMission) << c.name;
    EXPECT_GE(w.seconds() - before, 2) << c.name << ": the pause";
    EXPECT_EQ(w.k.game.points, 500 + c.earned) << c.name;
    EXPECT_EQ(w.k.game.milestonePoints, c.milestoneAfter) << c.name;
    EXPECT_EQ(w.k.mission.pending, c.accomplished ? 0 : 1) << c.name;
    EXPECT_EQ(w.k.flight.stuckSteps, 7) << c.name << ": a touch-down keeps the stuck count";
    EXPECT_EQ(w.k.game.livesLeft, 3) << c.name;
    // Queued notes reach the log only as time passes, so the tunes must play out before they are
    // counted.
    w.p.pauseSeconds(20);
    const test::Notes heard = test::notesHeard(w.host);
    EXPECT_EQ(test::timesHeard(heard, landed), 1) << c.name;
    EXPECT_EQ(test::timesHeard(heard, mission), c.accomplished ? 1 : 0) << c.name;
    EXPECT_EQ(test::timesHeard(heard, fullTank), c.fullTankTune ? 1 : 0) << c.name;
    EXPECT_EQ(test::timesHeard(heard, milestone), c.milestoneTune ? 1 : 0) << c.name;
    // The next mission: a new one only when this one was accomplished; gravity + 1.
    EXPECT_EQ(prepareNextMission(w.k), Next::ContinueOrEndGame);
    EXPECT_EQ(w.k.game.missionNumber, c.missionNumber + (c.accomplished ? 1 : 0)) << c.name;
    EXPECT_EQ(w.k.game.gravityLevel, 2) << c.name;
  }
}

TEST(TouchDown, ALandingStepOnThePadEndsTheAttemptAndAFastOneFallsThrough) {
  PadWorld w;
  // One step takes the craft from 130.6 to about 131.1, just onto the pad's top row.
  w.place(100, 130.6f, 0, 0.5f);
  const FlightStep step = w.step();
  ASSERT_TRUE(step.next.has_value());
  EXPECT_EQ(*step.next, Next::PrepareNextMission);
  EXPECT_EQ(w.k.game.points, 10 + 5) << "site 1 of mission 1";

  // With the lamp lit the craft passes over the pad's rows and hits the
  // ground below them.
  PadWorld fast;
  fast.k.game.gravityLevel = 3;
  fast.k.flight.speedAlarmOn = 1;
  // At about 1.2 pixels a step the craft passes 130.2, 131.4, 132.6 and 133.8. The middle two are
  // pad heights, which the lit lamp rules out; the fourth reaches the ground that starts at row
  // 153.
  fast.place(100, 129, 0, 1.2f);
  std::vector<float> conditions;
  for (int i = 0; i < 4; ++i) {
    const FlightStep s = fast.step();
    EXPECT_FALSE(s.next.has_value()) << i;
    conditions.push_back(fast.k.flight.craftCondition);
  }
  EXPECT_EQ(conditions, (std::vector<float>{0, 0, 0, 2})) << "over the pad, then into the ground";
  EXPECT_EQ(fast.k.game.points, 0);
}

// The bounce divides both speeds by 1.7. The sideways speed changes sign, so 2 becomes -1.1765 and
// -1 becomes 0.5882, but the vertical one comes out upward whatever its sign was: 3 and -3 both
// give -1.7647.
TEST(Crash, AHitBouncesTheCraftUpAndBackWithTheCrashSound) {
  const struct {
    float vx, vy, ex, ey;
  } cases[] = {
      {2, 3, -1.1765f, -1.7647f},
      {-1, -3, 0.5882f, -1.7647f},
      {0.5f, 0, -0.2941f, 0},
      {0, 1.7f, 0, -1},
  };
  for (const auto& c : cases) {
    FlightWorld w(kSurfaceScene);
    w.k.flight.velocityX = c.vx;
    w.k.flight.velocityY = c.vy;
    w.k.flight.hitThisStep = 1;
    crashResponse(w.k);
    EXPECT_NEAR(w.k.flight.velocityX, c.ex, 1e-4) << c.vx << ", " << c.vy;
    EXPECT_NEAR(w.k.flight.velocityY, c.ey, 1e-4) << c.vx << ", " << c.vy;
    EXPECT_EQ(w.k.flight.craftCondition, 2);
    // The crash tune plays in the background, so time has to pass before its notes can be counted.
    w.p.pauseSeconds(1);
    EXPECT_EQ(test::timesHeard(test::notesHeard(w.host), test::notesOf("mbt155l64o0bagfedc")), 1);
  }
  // No hit: nothing changes.
  FlightWorld w;
  w.k.flight.velocityX = 2;
  crashResponse(w.k);
  EXPECT_EQ(w.k.flight.velocityX, 2);
  EXPECT_EQ(w.k.flight.craftCondition, 0);
}

TEST(Crash, TheCraftBouncesOnExplodingInTwoLooksAndTenStuckStepsLoseTheAttempt) {
  // Solid rock everywhere: every step hits.
  FlightWorld w(kSurfaceScene);
  w.fillCollision(0, 0, 319, 199, 15);
  w.k.game.gravityLevel = 5;  // so that a fall of 3 pixels a step is allowed
  w.place(100.5f, 100.5f, 2, 3);
  // Fixes the phase of the explosion's ten-frame cycle, on which the exact list of looks below
  // depends.
  w.k.flight.explosionFrame = 0;
  FlightStep step = w.step();
  EXPECT_NEAR(w.k.flight.velocityX, -1.1765f, 1e-4);
  // 3.001 and not 3: the step adds its gravity to the fall before the bounce divides it.
  EXPECT_NEAR(w.k.flight.velocityY, -(3.001f / 1.7f), 1e-4);
  EXPECT_EQ(w.k.flight.craftCondition, 2);
  EXPECT_EQ(w.k.flight.stuckSteps, 0) << "it moved";
  EXPECT_EQ(w.k.craftState, 0) << "the explosion starts with the next frame";
  std::vector<int> looks;
  int steps = 1;
  // The limit of 200 ends the loop even if the craft never sticks; the checks after it then fail
  // instead of the test hanging.
  while (!step.next && steps < 200) {
    step = w.step();
    ++steps;
    if (looks.size() < 10) looks.push_back(w.k.craftState);
  }
  // Six frames of the first look and four of the second, in every ten.
  EXPECT_EQ(looks, (std::vector<int>{4, 4, 4, 4, 4, 5, 5, 5, 5, 4}));
  ASSERT_TRUE(step.next.has_value());
  EXPECT_EQ(*step.next, Next::ContinueOrEndGame);
  EXPECT_EQ(w.k.game.livesLeft, 2);
  EXPECT_EQ(w.k.flight.stuckSteps, 0);
  EXPECT_EQ(w.k.craftState, 6) << "the wreck";
  EXPECT_LT(steps, 60) << "the bounces die away and the craft sticks";

  // Stuck steps of earlier attempts count on: seven left over need three more.
  FlightWorld again(kSurfaceScene);
  again.fillCollision(0, 0, 319, 199, 15);
  again.place(100.5f, 100.5f);
  // The craft starts at rest in solid rock, so each step hits within the same pixel and the count
  // goes 8, 9, 10; the tenth loses the attempt.
  again.k.flight.stuckSteps = 7;
  EXPECT_FALSE(again.step().next.has_value());
  EXPECT_FALSE(again.step().next.has_value());
  const double before = again.seconds();
  const FlightStep third = again.step();
  ASSERT_TRUE(third.next.has_value());
  EXPECT_EQ(*third.next, Next::ContinueOrEndGame);
  EXPECT_GE(again.seconds() - before, 1) << "the wreck is shown for a second";
}

// Positions are compared with their fractions cut off, not by distance: 100.1 and 100.9 are both
// pixel 100 and count, while 100.9 to 101.0 is a far smaller move but crosses into another pixel.
TEST(Crash, TheStuckCountTakesOnlyHitStepsInWhichTheCraftKeptItsWholePixel) {
  const struct {
    const char* name;
    float x, y, prevX, prevY, hit;
    bool counted;
  } cases[] = {
      {"hit, same pixel", 100.9f, 50.2f, 100.1f, 50.8f, 1, true},
      {"hit, moved across a pixel", 101.0f, 50.2f, 100.9f, 50.2f, 1, false},
      {"hit, moved down across a pixel", 100.5f, 51.0f, 100.5f, 50.9f, 1, false},
      {"no hit", 100.5f, 50.5f, 100.5f, 50.5f, 0, false},
  };
  for (const auto& c : cases) {
    FlightWorld w;
    FlightState& f = w.k.flight;
    f.craftX = c.x;
    f.craftY = c.y;
    f.prevX = c.prevX;
    f.prevY = c.prevY;
    f.hitThisStep = c.hit;
    // Starting at 3 keeps the count well below ten, so the function must return false in every
    // row.
    f.stuckSteps = 3;
    EXPECT_FALSE(countStuckStep(w.k)) << c.name;
    EXPECT_EQ(f.stuckSteps, c.counted ? 4 : 3) << c.name;
  }
}

TEST(Escape, AfterACrashOrWithoutFuelEndsTheAttemptAtOnce) {
  for (const float condition : {1.0f, 2.0f}) {
    for (const float scene : {kLeftOrbitScene, kUndergroundScene}) {
      FlightWorld w(scene);
      w.k.flight.craftCondition = condition;
      w.k.flight.stuckSteps = 5;
      const double before = w.seconds();
      const FlightStep step = w.step(keys::kEscape);
      ASSERT_TRUE(step.next.has_value());
      EXPECT_EQ(*step.next, Next::ContinueOrEndGame);
      EXPECT_STREQ(step.key, "ESC");
      EXPECT_EQ(w.k.game.livesLeft, 2);
      EXPECT_EQ(w.k.craftState, 6);
      EXPECT_EQ(w.k.flight.stuckSteps, 0);
      // The tight tolerance leaves no room for a question panel, which would need time to open.
      EXPECT_NEAR(w.seconds() - before, 1, 0.05) << "no question, the wreck for a second";
      EXPECT_FALSE(w.panelOpenOnScreen());
    }
  }
}

// Only S, in either case, means yes. Any other key tried here, a second Escape included, declines
// and lets the flight go on.
TEST(Escape, WhileFlyingAsksAndOnlyYesAbandonsTheGame) {
  const struct {
    KeyCode answer;
    bool abandons;
  } cases[] = {{"S", true}, {"s", true}, {"N", false}, {keys::kEscape, false}, {" ", false}};
  for (const auto& c : cases) {
    for (const float scene : {kRightOrbitScene, kSurfaceScene}) {
      FlightWorld w(scene);
      w.place(100, 50, 0.5f, 0.2f);
      w.k.flight.stuckSteps = 4;
      bool asked = false;
      // The panel is closed again by the time a declined step returns, so it has to be looked for
      // while the step is running.
      w.host.setObserver([&](HeadlessHost&, HostSink&) { asked = asked || w.panelOpenOnScreen(); });
      // The answer is timed three seconds ahead so that the panel is open before it arrives.
      w.key(w.seconds() + 3, c.answer);
      const FlightStep step = w.step(keys::kEscape);
      EXPECT_TRUE(asked) << c.answer;
      EXPECT_STREQ(step.key, "ESC");
      if (c.abandons) {
        ASSERT_TRUE(step.next.has_value()) << c.answer;
        EXPECT_EQ(*step.next, Next::ContinueOrEndGame);
        EXPECT_EQ(w.k.game.livesLeft, 0);
        EXPECT_EQ(w.k.flight.craftCondition, 2);
        EXPECT_EQ(w.k.flight.stuckSteps, 0);
        EXPECT_EQ(w.k.craftState, 6);
        // With no lives left the game is over, and a score of 0 leads straight back to the attract
        // cycle.
        EXPECT_EQ(continueOrEndGame(w.k), Next::AttractCycle) << "0 points: no records entry";
      } else {
        EXPECT_FALSE(step.next.has_value()) << c.answer << ": the step goes on";
        EXPECT_EQ(w.k.game.livesLeft, 3);
        // The interrupted step still applies its sideways speed: 100 + 0.5.
        EXPECT_FLOAT_EQ(w.k.flight.craftX, 100.5f) << "and moves the craft";
        EXPECT_FALSE(w.panelOpenOnScreen()) << "the panel closed";
      }
    }
  }
}

}  // namespace
}  // namespace krav
