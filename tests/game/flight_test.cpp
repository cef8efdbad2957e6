// The flight's steps one at a time: the scene changes, the exits and clamps,
// the key table, gravity, the alarm lamp, the fuel, the asteroids' motion,
// pushes and collisions, the landing indicator, and the start of an attempt.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/flight_world.h"

namespace krav {
namespace {

using test::FlightWorld;

// Drives the flight's step functions call by call and compares the flight state, the pixels and
// the sounded notes with tables of expected values. The table tests that step a world build a new
// FlightWorld for each case, so speed, fuel and lamp state do not carry over; the start of an
// attempt reuses one world on purpose. A case sets up the world, places the craft and then makes
// the call. FlightWorld::step picks landingStep or orbitStep by the current scene, while the
// asteroid, collision and indicator tests call their functions directly.
TEST(SceneChange, EachSceneAndExitMapsPositionSpeedAndScene) {
  // The braces fill these in order: scene and exit code, then position, previous position and
  // speed. Scenes 4 and 5 are the left and right orbit, 3 the surface and 6 the cave; exit 1 is
  // the right edge, 3 the left edge, 2 a change between orbit and landing, and 0 none.
  struct State {
    float scene, exit, x, y, prevX, prevY, vx, vy;
  };
  // Going down to the surface, x becomes (x - 80) * 2, so 100 gives 40; coming back it is x / 2 +
  // 80 and y / 2 + 100, so (281, 50) gives (220.5, 125). Both ways the previous position is put on
  // the new one. Crossing a side edge sets x and prevX to the entry column but keeps prevY, such
  // as 49.8 beside a y of 50.
  const struct {
    const char* name;
    State from, to;
  } cases[] = {
      {"left orbit into the surface", {4, 2, 100, 110, 99, 109, 0.3f, 0.4f}, {3, 2, 40, 20, 40, 20, 0.6f, 0.8f}},
      {"surface over the top", {3, 2, 40, -1, 40, 0.5f, 0.6f, -0.8f}, {4, 0, 100, 99.5f, 100, 99.5f, 0.3f, -0.4f}},
      {"surface over the right edge", {3, 2, 281, 50, 279, 50, 2, 0}, {4, 0, 220.5f, 125, 220.5f, 125, 1, 0}},
      {"right orbit into the cave", {5, 2, 200, 161, 200, 160, 0.2f, 0.5f},
       {6, 2, 60 * 2.286f, 0, 60 * 2.286f, 0, 0.4f, 1}},
      {"cave over the top", {6, 2, 160, -1, 160, 1, 0.4f, -1}, {5, 0, 160 / 2.286f + 140, 160, 160 / 2.286f + 140, 160, 0.2f, -0.5f}},
      {"left orbit over the right edge", {4, 1, 301, 50, 300.5f, 49.8f, 0.5f, 0.2f}, {5, 1, 0, 50, 0, 49.8f, 0.5f, 0.2f}},
      {"left orbit over the left edge", {4, 3, -0.5f, 60, 0.1f, 59, -0.6f, 1}, {5, 3, 280, 60, 280, 59, -0.6f, 1}},
      {"right orbit over the right edge", {5, 1, 300.2f, 40, 300, 40, 0.2f, 0}, {4, 1, 0, 40, 0, 40, 0.2f, 0}},
      {"right orbit over the left edge", {5, 3, -0.2f, 40, 0, 40, -0.2f, 0}, {4, 3, 280, 40, 280, 40, -0.2f, 0}},
      {"left orbit, no exit: the first scene of an attempt", {4, 0, 150, 0, 150, 0, 0.1f, 0.2f}, {4, 0, 150, 0, 150, 0, 0.1f, 0.2f}},
      {"right orbit, no exit", {5, 0, 10, 20, 9, 19, 1, 1}, {5, 0, 10, 20, 9, 19, 1, 1}},
  };
  for (const auto& c : cases) {
    FlightState f;
    f.currentScene = c.from.scene;
    f.sceneExit = c.from.exit;
    f.craftX = c.from.x;
    f.craftY = c.from.y;
    f.prevX = c.from.prevX;
    f.prevY = c.from.prevY;
    f.velocityX = c.from.vx;
    f.velocityY = c.from.vy;
    // The function works on the FlightState alone, so this test needs no world with pages or keys.
    applySceneExit(f);
    EXPECT_EQ(f.currentScene, c.to.scene) << c.name;
    EXPECT_EQ(f.sceneExit, c.to.exit) << c.name;
    EXPECT_FLOAT_EQ(f.craftX, c.to.x) << c.name;
    EXPECT_FLOAT_EQ(f.craftY, c.to.y) << c.name;
    EXPECT_FLOAT_EQ(f.prevX, c.to.prevX) << c.name;
    EXPECT_FLOAT_EQ(f.prevY, c.to.prevY) << c.name;
    EXPECT_FLOAT_EQ(f.velocityX, c.to.vx) << c.name;
    EXPECT_FLOAT_EQ(f.velocityY, c.to.vy) << c.name;
  }
}

TEST(SceneChange, InAndOutOfTheSurfaceSceneAndTheCaveFactor) {
  // (100, 110) in the left orbit scene is (40, 20) on the surface with twice
  // the speed, and (40, -1) over the top comes back at (100, 99.5).
  FlightState f;
  f.currentScene = kLeftOrbitScene;
  f.sceneExit = 2;
  f.craftX = 100;
  f.craftY = 110;
  f.velocityX = 0.25f;
  f.velocityY = 0.3f;
  applySceneExit(f);
  EXPECT_EQ(f.currentScene, kSurfaceScene);
  EXPECT_FLOAT_EQ(f.craftX, 40);
  EXPECT_FLOAT_EQ(f.craftY, 20);
  EXPECT_FLOAT_EQ(f.velocityX, 0.5f);
  EXPECT_FLOAT_EQ(f.velocityY, 0.6f);
  // Only y changes here: x 40, the doubled speed and exit code 2 are what the first call left, so
  // the second call has to undo the first, 40 / 2 + 80 = 100.
  f.craftY = -1;
  applySceneExit(f);
  EXPECT_EQ(f.currentScene, kLeftOrbitScene);
  EXPECT_FLOAT_EQ(f.craftX, 100);
  EXPECT_FLOAT_EQ(f.craftY, 99.5f);
  EXPECT_FLOAT_EQ(f.velocityX, 0.25f);
  // The cave spreads the 140 pixels of its zone over 320 by 2.286, not 2.
  f.currentScene = kRightOrbitScene;
  // The return to orbit cleared the exit to 0, and with 0 the call would change nothing, so it is
  // set again.
  f.sceneExit = 2;
  f.craftX = 240;
  applySceneExit(f);
  EXPECT_FLOAT_EQ(f.craftX, 228.6f);
  // The cave was entered at y 0, so the way back gives y 160 and x 228.6 / 2.286 + 140 = 240. A
  // factor of 2 would have made x 200 on the way in.
  applySceneExit(f);
  EXPECT_FLOAT_EQ(f.craftX, 240);
  EXPECT_FLOAT_EQ(f.craftY, 160);
}

TEST(OrbitStep, TheEdgesAndTheZoomInZoneEndTheSceneFirstThatHolds) {
  const struct {
    const char* name;
    float scene, x, y, vx;
    float exit;  // 0: the step goes on
  } cases[] = {
      {"over the zone's left end", 4, 80, 104.2f, 0, 2},
      {"just left of the zone", 4, 79.9f, 104.2f, 0, 0},
      {"at x 217.9", 4, 217.9f, 104.2f, 0, 2},
      {"at x 218 it stays", 4, 218, 104.2f, 0, 0},
      {"at the zone's height, not below it", 4, 150, 103.9f, 0, 0},
      {"over the right edge", 4, 300, 50, 0.5f, 1},
      {"at x 300", 4, 299.5f, 50, 0.5f, 0},
      {"over the left edge", 4, 0.2f, 50, -0.5f, 3},
      {"the right orbit scene's zone", 5, 140, 160.2f, 0, 2},
      {"its right end less 22", 5, 258, 160.2f, 0, 0},
      {"right edge before the zone", 5, 300.4f, 170, 0.5f, 1},
  };
  for (const auto& c : cases) {
    FlightWorld w(c.scene);
    w.place(c.x, c.y, c.vx, 0);
    const FlightStep step = w.step();
    if (c.exit == 0) {
      EXPECT_FALSE(step.next.has_value()) << c.name;
      EXPECT_EQ(w.k.flight.sceneExit, 0) << c.name;
    } else {
      // An ASSERT and not an EXPECT, because the next line dereferences the optional and needs a
      // value in it.
      ASSERT_TRUE(step.next.has_value()) << c.name;
      EXPECT_EQ(*step.next, Next::EnterScene) << c.name;
      EXPECT_EQ(w.k.flight.sceneExit, c.exit) << c.name;
    }
  }
}

TEST(OrbitStep, AnEdgeCrossedEarlierDoesNotChangeTheSceneAgain) {
  FlightWorld w(kRightOrbitScene);
  w.k.flight.sceneExit = 1;  // came in over the left orbit scene's right edge
  // A crossing of the other scene's right edge puts the craft at x 0, so this is the place just
  // after it. The exit code left from that crossing is not 0, and a step that only looked at the
  // code would change the scene again at once.
  w.place(0, 50, 0.1f, 0);
  EXPECT_FALSE(w.step().next.has_value());
  EXPECT_FALSE(w.step().next.has_value());
}

TEST(OrbitStep, TheCraftIsHeldBetweenRowsOneAnd185) {
  FlightWorld w;
  w.k.zone = {80, 240, 190};  // no zone below the craft
  // The move to about 185.4 is cut back to 185, while the speed gains the orbit's half gravity
  // step, 0.001 / 2 = 0.0005.
  w.place(20, 185, 0, 0.4f);
  w.step();
  EXPECT_FLOAT_EQ(w.k.flight.craftY, 185);
  EXPECT_FLOAT_EQ(w.k.flight.velocityY, 0.4005f) << "the floor keeps the speed";
  // 1.2 - 0.5 lies above row 1, so the craft is put back on that row and, unlike at the floor,
  // loses its speed.
  w.place(20, 1.2f, 0, -0.5f);
  w.step();
  EXPECT_FLOAT_EQ(w.k.flight.craftY, 1);
  EXPECT_FLOAT_EQ(w.k.flight.velocityY, 0) << "the top stops the climb";
}

TEST(LandingStep, AnyEdgeButTheGroundLeadsBackAndTheGroundHoldsTheCraft) {
  const struct {
    const char* name;
    float x, y, vx, vy;
    bool leaves;
  } cases[] = {
      {"over x 280", 280, 50, 0.5f, 0, true},
      {"at x 280", 279.5f, 50, 0.5f, 0, false},
      {"over x 0", 0.3f, 50, -0.5f, 0, true},
      {"over the top", 100, 0.5f, 0, -1, true},
      {"at the top", 100, 1, 0, -0.9f, false},
  };
  for (const auto& c : cases) {
    FlightWorld w(kSurfaceScene);
    // Arriving from orbit leaves exit 2, so each case starts with it and can show that the step
    // does not touch it.
    w.k.flight.sceneExit = 2;
    w.place(c.x, c.y, c.vx, c.vy);
    const FlightStep step = w.step();
    EXPECT_EQ(step.next.has_value(), c.leaves) << c.name;
    if (c.leaves) {
      EXPECT_EQ(*step.next, Next::EnterScene) << c.name;
      EXPECT_EQ(w.k.flight.sceneExit, 2) << c.name << ": not consulted, left as it was";
    }
  }
  FlightWorld w(kSurfaceScene);
  // 169.8 + 0.9 = 170.7 goes past row 170, the ground limit. The craft is set on 170 and its fall
  // ends, where the orbit's floor at 185 keeps the speed.
  w.place(100, 169.8f, 0, 0.9f);
  w.step();
  EXPECT_FLOAT_EQ(w.k.flight.craftY, 170);
  EXPECT_FLOAT_EQ(w.k.flight.velocityY, 0);
}

TEST(Keys, EachKeyChangesTheSpeedUsesFuelSetsTheLookAndSounds) {
  // A null name marks a key that must do nothing. In orbit the change in speed is half that of a
  // landing scene, -0.1 against -0.2 for UP, yet the fuel used is the same 1. Capital H acts as an
  // arrow and small h does not, so the case of the letter matters.
  const struct {
    float scene;
    KeyCode key;
    const char* name;
    float dvx, dvy, fuelUsed;
    int look;
    std::string_view sound;
  } cases[] = {
      {kSurfaceScene, keys::kUp, "UP", 0, -0.2f, 1, 2, "mbt255l64o0cd"},
      {kSurfaceScene, keys::kDown, "DOWN", 0, -0.1f, 0.5f, 2, "mbt255l64o0de"},
      {kSurfaceScene, keys::kLeft, "LEFT", -0.1f, 0, 0.5f, 1, "mbt255l64o0ef"},
      {kSurfaceScene, keys::kRight, "RIGHT", 0.1f, 0, 0.5f, 3, "mbt255l64o0ef"},
      {kUndergroundScene, keys::kUp, "UP", 0, -0.2f, 1, 2, "mbt255l64o0cd"},
      {kLeftOrbitScene, keys::kUp, "UP", 0, -0.1f, 1, 2, "mbt255l64o0cd"},
      {kLeftOrbitScene, keys::kDown, "DOWN", 0, -0.05f, 0.5f, 2, "mbt255l64o0de"},
      {kRightOrbitScene, keys::kLeft, "LEFT", -0.05f, 0, 0.5f, 1, "mbt255l64o0ef"},
      {kRightOrbitScene, keys::kRight, "RIGHT", 0.05f, 0, 0.5f, 3, "mbt255l64o0ef"},
      // The last character counts: the capital letters act as the arrows.
      {kSurfaceScene, "H", "UP", 0, -0.2f, 1, 2, "mbt255l64o0cd"},
      {kLeftOrbitScene, "M", "RIGHT", 0.05f, 0, 0.5f, 3, "mbt255l64o0ef"},
      {kSurfaceScene, "x", nullptr, 0, 0, 0, 0, ""},
      {kSurfaceScene, "h", nullptr, 0, 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    FlightWorld w(c.scene);
    // With gravity on, velocityY would also gain the gravity step and would not show the key's
    // effect alone.
    w.k.game.gravityStep = 0;
    w.place(150, 80, 0, 0);
    const FlightStep step = w.step(c.key);
    // The null name has to be replaced first, since a std::string must not be built from a null
    // pointer.
    const std::string what = std::string(c.name ? c.name : "none") + " in scene " + std::to_string(int(c.scene));
    if (c.name) {
      ASSERT_NE(step.key, nullptr) << what;
      EXPECT_STREQ(step.key, c.name) << what;
    } else {
      EXPECT_EQ(step.key, nullptr) << what;
    }
    EXPECT_FLOAT_EQ(w.k.flight.velocityX, c.dvx) << what;
    EXPECT_FLOAT_EQ(w.k.flight.velocityY, c.dvy) << what;
    EXPECT_FLOAT_EQ(w.k.flight.fuel, 285 - c.fuelUsed) << what;
    EXPECT_EQ(w.k.craftState, c.look) << what;
    EXPECT_EQ(w.k.flight.flameTimer, c.name ? 20 : 0) << what;
    // The step only starts the tune; the pause gives its notes time to reach the host's log before
    // they are counted.
    w.p.pauseSeconds(1);
    if (!c.sound.empty()) EXPECT_EQ(test::timesHeard(test::notesHeard(w.host), test::notesOf(c.sound)), 1) << what;
    else EXPECT_TRUE(w.host.notes().empty()) << what;
  }
}

TEST(Keys, TheFlameLastsTwentyStepsAndTheLiftIsLimited) {
  FlightWorld w(kSurfaceScene);
  w.k.game.gravityStep = 0;
  w.place(150, 150);
  // Ten presses reach -2, and twelve would make -2.4 without the limit. Row 150 leaves room for
  // the climb of roughly 55 rows in this part, so the craft does not go over the top, which would
  // end the scene.
  for (int i = 0; i < 12; ++i) w.step(keys::kUp);
  EXPECT_FLOAT_EQ(w.k.flight.velocityY, -2) << "-0.2 a press, never below -2";
  // The last press set the timer to 20 and each step without a key takes one off, so after 19
  // steps it stands at 1 and the thrust look still holds.
  for (int i = 0; i < 19; ++i) w.step();
  EXPECT_EQ(w.k.craftState, 2);
  w.step();
  EXPECT_EQ(w.k.craftState, 0) << "twenty steps after the last thrust";

  // The limits of 2 for lift and sides are both halved to 1 in orbit. Thirty side presses of 0.05
  // would add up to 1.5, so that limit is really reached.
  FlightWorld orbit;
  orbit.k.game.gravityStep = 0;
  orbit.place(150, 80);
  for (int i = 0; i < 12; ++i) orbit.step(keys::kUp);
  EXPECT_FLOAT_EQ(orbit.k.flight.velocityY, -1) << "-0.1 a press, never below -1";
  for (int i = 0; i < 30; ++i) orbit.step(keys::kLeft);
  EXPECT_FLOAT_EQ(orbit.k.flight.velocityX, -1) << "the side limit halved";

  // The down arrow is the weaker lift: it never makes the fall faster.
  FlightWorld fine(kSurfaceScene);
  fine.k.game.gravityStep = 0;
  fine.place(150, 100, 0, 0.5f);
  fine.step(keys::kDown);
  EXPECT_FLOAT_EQ(fine.k.flight.velocityY, 0.4f);
}

// In a landing scene the fall is capped at gravityLevel; in orbit both the step and the cap are
// halved. At level 1 on the surface 0.9995 + 0.001 is cut to 1, and at level 4 in orbit 1.9999 +
// 0.002 is cut to 2.
TEST(Gravity, TheFallGrowsByTheGravityStepUpToTheGravityLevel) {
  const struct {
    float scene, gravityLevel, vy, expected;
  } cases[] = {
      {kSurfaceScene, 1, 0, 0.001f},
      {kSurfaceScene, 1, 0.9995f, 1},
      {kSurfaceScene, 3, 2.99f, 2.99f + 0.003f},
      {kSurfaceScene, 3, 3, 3},
      {kLeftOrbitScene, 1, 0, 0.0005f},
      {kLeftOrbitScene, 1, 0.49999f, 0.5f},
      {kRightOrbitScene, 4, 1.9999f, 2},
  };
  for (const auto& c : cases) {
    FlightWorld w(c.scene);
    w.k.game.gravityLevel = c.gravityLevel;
    w.k.game.gravityStep = c.gravityLevel / 1000;
    // In orbit the craft is held at row 185, so a zone at 199 cannot be reached and cannot end the
    // step.
    w.k.zone.y = 199;
    w.place(150, 20, 0, c.vy);
    w.step();
    EXPECT_FLOAT_EQ(w.k.flight.velocityY, c.expected) << c.scene << " " << c.gravityLevel << " " << c.vy;
  }
}

TEST(AlarmLamp, LightsAboveTheLimitGoesOutBelowItAndStaysAtIt) {
  const struct {
    const char* name;
    float scene, vy, lampBefore, condition;
    float lampAfter;
  } cases[] = {
      {"orbit, falling faster than 0.5", kLeftOrbitScene, 0.6f, 0, 0, 1},
      {"orbit, exactly 0.5 with the lamp lit", kLeftOrbitScene, 0.5f, 1, 0, 1},
      {"orbit, exactly 0.5 with the lamp off", kLeftOrbitScene, 0.5f, 0, 0, 0},
      {"orbit, slower", kLeftOrbitScene, 0.4f, 1, 0, 0},
      {"orbit, crashed: the lamp still works", kRightOrbitScene, 0.6f, 0, 2, 1},
      {"landing, faster than 1", kSurfaceScene, 1.2f, 0, 0, 1},
      {"landing, exactly 1", kSurfaceScene, 1, 1, 0, 1},
      {"landing, slower", kUndergroundScene, 0.9f, 1, 0, 0},
      {"landing, crashed: the lamp stays as it was", kSurfaceScene, 1.2f, 0, 2, 0},
      {"landing, out of fuel: likewise", kSurfaceScene, 0.2f, 1, 1, 1},
  };
  for (const auto& c : cases) {
    FlightWorld w(c.scene);
    // The level also caps the fall. At level 1 the caps would be 0.5 in orbit and 1 in a landing,
    // the same as the lamp's limits, and the test speeds 0.6 and 1.2 could not stay above them.
    w.k.game.gravityLevel = 3;
    // Any gravity would lift a speed of exactly 0.5 or 1 over the limit and spoil the cases where
    // the lamp has to keep its state.
    w.k.game.gravityStep = 0;
    w.k.zone.y = 199;
    w.fill(3, 301, 174, 312, 184, 8);   // the lamp switched off
    w.fill(4, 301, 174, 312, 184, 14);  // lit
    // Page 0 starts with the lamp drawn as speedAlarmOn has it, so a different colour afterwards
    // must come from the step.
    w.fill(0, 301, 174, 312, 184, c.lampBefore == 1 ? 14 : 8);
    w.k.flight.speedAlarmOn = c.lampBefore;
    w.k.flight.craftCondition = c.condition;
    w.place(100, 40, 0, c.vy);
    w.step();
    EXPECT_EQ(w.k.flight.speedAlarmOn, c.lampAfter) << c.name;
    EXPECT_EQ(w.pixel(0, 306, 179), c.lampAfter == 1 ? 14 : 8) << c.name;
    const bool changed = c.lampAfter != c.lampBefore;
    w.p.pauseSeconds(1);
    const test::Notes on = test::notesOf("mbt75l34o3cb"), off = test::notesOf("mbt75l34o3bc");
    // Only a change of state sounds a tune. A lamp that stays lit must not repeat its tune at each
    // step, so the count is then 0.
    EXPECT_EQ(test::timesHeard(test::notesHeard(w.host), c.lampAfter == 1 ? on : off), changed ? 1 : 0) << c.name;
  }
}

TEST(Fuel, RunsOutWhenTheReadingComesToEightySevenAndTheKeysStop) {
  // The reading drops the fraction: 87.5 counts as 87 and ends the fuel, while 88 goes on. Running
  // out also sets the fuel to 86 and craftCondition to 1, so 88.5 less 1 ends at 86 and not at
  // 87.5.
  const struct {
    float fuel;
    KeyCode key;
    float after, condition;
  } cases[] = {
      {88, keys::kUp, 86, 1},      // 88 to 87
      {88, keys::kLeft, 86, 1},    // 88 to 87.5
      {88.5f, keys::kUp, 86, 1},   // 88.5 to 87.5
      {88.5f, keys::kDown, 88, 0},
      {89, keys::kUp, 88, 0},
  };
  for (const auto& c : cases) {
    FlightWorld w(kSurfaceScene);
    w.k.flight.fuel = c.fuel;
    w.place(100, 50);
    w.step(c.key);
    EXPECT_FLOAT_EQ(w.k.flight.fuel, c.after) << c.fuel;
    EXPECT_EQ(w.k.flight.craftCondition, c.condition) << c.fuel;
    // The steps below hold only for an empty tank, so cases that still have fuel end here.
    if (c.condition != 1) continue;
    // Empty: no key acts, gravity goes on, the reading stays at 86.
    const float vy = w.k.flight.velocityY;
    const FlightStep step = w.step(keys::kUp);
    EXPECT_EQ(step.key, nullptr);
    EXPECT_FLOAT_EQ(w.k.flight.velocityY, vy + 0.001f);
    EXPECT_FLOAT_EQ(w.k.flight.fuel, 86);
    // The first step set the timer to 20 and this one counted it down. A key that had been
    // accepted would have set it to 20 again.
    EXPECT_EQ(w.k.flight.flameTimer, 19);
  }
}

TEST(Fuel, TheGaugeIsErasedRightOfTheReadingAndBeepsEveryFiftyStepsWhenLow) {
  FlightWorld w(kSurfaceScene);
  w.fill(0, 87, 186, 285, 193, 10);  // the full bar
  w.k.flight.fuel = 119.5f;
  w.k.game.gravityStep = 0;
  w.place(100, 50);  // hovering, clear of the gauge
  for (int i = 0; i < 100; ++i) w.step();
  // At 119.5 the bar keeps column 119 and is cleared from 120 on, so the fraction is dropped for
  // the gauge too.
  EXPECT_EQ(w.pixel(0, 119, 190), 10);
  EXPECT_EQ(w.pixel(0, 120, 186), 0);
  EXPECT_EQ(w.pixel(0, 285, 193), 0);
  EXPECT_EQ(w.pixel(0, 286, 190), 0) << "nothing right of the full mark";
  EXPECT_EQ(w.k.flight.lowFuelTicks, 0) << "100 steps: 1, 2, ... 49, 0, ... 49, 0";
  w.p.pauseSeconds(5);
  EXPECT_EQ(test::timesHeard(test::notesHeard(w.host), test::notesOf("mbt55l64o4cddd")), 2);

  FlightWorld full(kSurfaceScene);
  full.place(100, 170);
  full.k.flight.fuel = 120;
  // Sixty steps and not fifty: a counter that wrongly ran would stand at 10 here, but after fifty
  // it would be back at 0 and look right.
  for (int i = 0; i < 60; ++i) full.step();
  EXPECT_EQ(full.k.flight.lowFuelTicks, 0) << "120 is not low";
}

TEST(Asteroids, MoveBounceAtTheEdgesTheZoneAndTheGroundAndCoverTheirTracks) {
  struct A {
    float x, y, vx, vy, size;
  };
  // The speed is limited before the move, so 3 becomes 0.5 and x goes to 100.5. At a side edge the
  // position is set on the limit: 10.1 - 0.2 = 9.9 becomes 10. At the zone, 93.95 + 0.1 = 94.05
  // puts the lower edge past row 104, and the asteroid goes back a whole row to 93.05. At the top
  // and on the ground only the speed turns.
  const struct {
    const char* name;
    A before, after;
    int groundAt = -1;  // a terrain pixel on the collision page at this x, row y + size / 2
  } cases[] = {
      {"drifts", {100, 50, 0.2f, -0.1f, 10}, {100.2f, 49.9f, 0.2f, -0.1f, 10}},
      {"left edge", {10.1f, 50, -0.2f, 0, 10}, {10, 50, 0.2f, 0, 10}},
      {"right edge, big", {289.9f, 50, 0.2f, 0, 20}, {290, 50, -0.2f, 0, 20}},
      {"over the zone's row", {100, 93.95f, 0, 0.1f, 10}, {100, 93.05f, 0, -0.1f, 10}},
      {"top: turned, not moved back", {100, 10.05f, 0, -0.1f, 10}, {100, 9.95f, 0, 0.1f, 10}},
      {"speed held to gravityLevel / 2", {100, 50, 3, -2, 10}, {100.5f, 49.5f, 0.5f, -0.5f, 10}},
      {"ground on its left", {100, 50, -0.25f, 0, 10}, {99.75f, 50, 0.25f, 0, 10}, 100},
      {"ground on its right", {100, 50, 0.25f, 0, 10}, {100.25f, 50, -0.25f, 0, 10}, 109},
  };
  for (const auto& c : cases) {
    FlightWorld w;
    // The row tested is the asteroid's middle, 50 + 10 / 2 = 55. A single pixel at its left side,
    // 100, or its right side, 109, is enough to turn it.
    if (c.groundAt >= 0) w.fillCollision(c.groundAt, 55, c.groundAt, 55, 15);
    Asteroid& a = w.k.asteroids[1];
    a = Asteroid{c.before.x, c.before.y, c.before.vx, c.before.vy, c.before.size};
    moveAsteroids(w.k);
    EXPECT_FLOAT_EQ(a.x, c.after.x) << c.name;
    EXPECT_FLOAT_EQ(a.y, c.after.y) << c.name;
    EXPECT_FLOAT_EQ(a.vx, c.after.vx) << c.name;
    EXPECT_FLOAT_EQ(a.vy, c.after.vy) << c.name;
    // The rectangle reaches from the earlier to the later position, size + 2 wide.
    EXPECT_FLOAT_EQ(a.rect.x1, std::min(a.x, a.prevX)) << c.name;
    // For the drifting asteroid this is 100.2 + 10 + 1 = 111.2, with x1 at 100, so one rectangle
    // covers both the old and the new place.
    EXPECT_FLOAT_EQ(a.rect.x2, std::max(a.x, a.prevX) + a.size + 1) << c.name;
    EXPECT_FLOAT_EQ(a.rect.y1, std::min(a.y, a.prevY)) << c.name;
    EXPECT_FLOAT_EQ(a.rect.y2, std::max(a.y, a.prevY) + a.size + 1) << c.name;
    // The rectangle checks above take prevX from the asteroid itself, so this check ties it to
    // where the asteroid really was.
    EXPECT_FLOAT_EQ(a.prevX, c.before.x) << c.name;
  }
}

TEST(Asteroids, TheThrustBlowsAwayWhatLiesInItsPath) {
  // The craft at (100, 50); the initial thrust figures: main lift 0.2, fine
  // lift 0.1, sides 0.1, each halved in orbit.
  const struct {
    const char* name;
    KeyCode key;
    float x, y, size;
    float dvx, dvy;
  } cases[] = {
      {"main lift, below", keys::kUp, 100, 80, 10, 0, 0.1f},
      {"fine lift, below", keys::kDown, 100, 80, 10, 0, 0.05f},
      {"main lift, too far below", keys::kUp, 100, 150, 10, 0, 0},
      {"main lift, beside", keys::kUp, 114, 80, 10, 0, 0},
      {"main lift, big one reaching under", keys::kUp, 86, 60, 20, 0, 0.1f},
      {"main lift, above", keys::kUp, 100, 50, 10, 0, 0},
      {"left thrust, asteroid to the right", keys::kLeft, 150, 45, 10, 0.05f, 0},
      {"left thrust, asteroid to the left", keys::kLeft, 60, 45, 10, 0, 0},
      {"left thrust, too far", keys::kLeft, 220, 45, 10, 0, 0},
      {"right thrust, asteroid to the left", keys::kRight, 60, 45, 10, -0.05f, 0},
      {"right thrust, asteroid to the right", keys::kRight, 150, 45, 10, 0, 0},
      {"right thrust, above the blast", keys::kRight, 60, 30, 10, 0, 0},
  };
  // The push is opposite to the craft's own change of speed: UP gives the craft -0.1 in orbit and
  // the asteroid below it 0.1. A big asteroid at x 86 reaches 86 + 20 = 106, under the craft, and
  // is pushed, while one starting at 114 lies beside the blast.
  for (const auto& c : cases) {
    FlightWorld w;
    w.place(100, 50);
    Asteroid& a = w.k.asteroids[3];
    a = Asteroid{c.x, c.y, 0, 0, c.size};
    // No step runs here and the asteroid starts at rest, so vx and vy afterwards are the push
    // alone.
    pushAsteroids(w.k, c.key.lastCharacter());
    EXPECT_FLOAT_EQ(a.vx, c.dvx) << c.name;
    EXPECT_FLOAT_EQ(a.vy, c.dvy) << c.name;
  }
}

TEST(Collisions, TheGroundAndTheAsteroidsHitTheCraftWhichTradesSpeedsWithTheAsteroid) {
  // For asteroids the craft at (100, 50) acts as a box from 106 to 114 across and 51 to 59 down,
  // with touching borders not a hit. A small asteroid at x 96 ends at 106 and misses; at 96.1 it
  // ends at 106.1 and hits. From above, 41 + 10 = 51 misses in the same way.
  const struct {
    const char* name;
    float ax, ay, size;
    bool hit;
  } cases[] = {
      {"overlapping", 105, 52, 10, true},
      {"to the right", 114, 52, 10, false},
      {"just in from the right", 113.9f, 52, 10, true},
      {"just in from the left", 96.1f, 52, 10, true},
      {"to the left", 96, 52, 10, false},
      {"below", 105, 59, 10, false},
      {"just in from below", 105, 58.9f, 10, true},
      {"above", 105, 41, 10, false},
      {"just in from above", 105, 41.1f, 10, true},
      {"big, to the left", 85.9f, 52, 20, false},
      {"big, just in from the left", 86.1f, 52, 20, true},
  };
  for (const auto& c : cases) {
    FlightWorld w;
    w.place(100, 50, 0.3f, 0.2f);
    Asteroid& a = w.k.asteroids[4];
    a = Asteroid{c.ax, c.ay, -0.1f, 0.05f, c.size};
    testOrbitCollisions(w.k);
    EXPECT_EQ(w.k.flight.hitThisStep, c.hit ? 1 : 0) << c.name;
    // The exchange is uneven: the craft gets the sum of both speeds, 0.3 - 0.1 = 0.2 and 0.2 +
    // 0.05 = 0.25, while the asteroid takes over the craft's old speed, 0.3 and 0.2.
    EXPECT_FLOAT_EQ(w.k.flight.velocityX, c.hit ? 0.2f : 0.3f) << c.name;
    EXPECT_FLOAT_EQ(w.k.flight.velocityY, c.hit ? 0.25f : 0.2f) << c.name;
    EXPECT_FLOAT_EQ(a.vx, c.hit ? 0.3f : -0.1f) << c.name;
    EXPECT_FLOAT_EQ(a.vy, c.hit ? 0.2f : 0.05f) << c.name;
  }
  // The small craft's four points, and the large craft's, on terrain colour 15.
  const struct {
    float scene;
    int dx, dy;
    int colour;
    bool hit;
  } points[] = {
      {kLeftOrbitScene, 5, 3, 15, true}, {kLeftOrbitScene, 14, 9, 15, true}, {kLeftOrbitScene, 10, 6, 15, false},
      {kLeftOrbitScene, 5, 3, 12, false}, {kSurfaceScene, 10, 7, 15, true},  {kSurfaceScene, 29, 19, 15, true},
      {kSurfaceScene, 10, 19, 12, false}, {kSurfaceScene, 20, 19, 15, false},
  };
  // The ground is tested at single points and not over the whole craft: in orbit the offsets (5,
  // 3) and (14, 9) hit, but (10, 6) between them does not. Colour 12 on a tested point is no hit
  // either.
  for (const auto& pt : points) {
    FlightWorld w(pt.scene);
    w.place(100, 50, 0.3f, 0.2f);
    w.fillCollision(100 + pt.dx, 50 + pt.dy, 100 + pt.dx, 50 + pt.dy, pt.colour);
    if (pt.scene == kLeftOrbitScene)
      testOrbitCollisions(w.k);
    else
      testLandingCollisions(w.k);
    EXPECT_EQ(w.k.flight.hitThisStep, pt.hit ? 1 : 0) << pt.scene << " (" << pt.dx << ", " << pt.dy << ")";
    EXPECT_FLOAT_EQ(w.k.flight.velocityX, 0.3f) << "the ground trades nothing";
  }
}

TEST(LandingIndicator, ShowsThePartOfTheCraftsSpanThatLiesOverThePad) {
  // The craft at x 100 spans 103 to 136, shown on 15 to 48 of row 176.
  const struct {
    const char* name;
    float left, right;
    int from, to;  // the red part, or -1
  } cases[] = {
      {"the pad inside the span", 110, 125, 22, 37},
      {"the pad's left end inside", 120, 160, 32, 48},
      {"the pad's right end inside", 80, 110, 15, 22},
      {"the span inside the pad", 90, 150, 15, 48},
      {"the pad at the span's ends", 103, 136, 15, 48},
      {"the pad to the right", 150, 170, -1, -1},
      {"the pad to the left", 60, 90, -1, -1},
  };
  // An indicator column is the screen column less 88, as 103 maps to 15 and 136 to 48. A pad from
  // 110 to 125 thus shows on 22 to 37, and a pad reaching past the span is cut off at 15 or 48.
  for (const auto& c : cases) {
    FlightWorld w(kSurfaceScene);
    w.fill(3, 15, 167, 48, 185, 7);   // the empty indicator
    // Filling the whole indicator with red makes a missing erase visible, since every pixel not
    // over the pad has to turn back to 7.
    w.fill(0, 15, 167, 48, 185, 12);  // what the last step showed
    w.k.zone = {c.left, c.right, 150};
    w.place(100, 60);
    drawLandingIndicator(w.k);
    for (int x = 15; x <= 48; ++x) {
      const bool red = c.from >= 0 && x >= c.from && x <= c.to;
      EXPECT_EQ(w.pixel(0, x, 176), red ? 12 : 7) << c.name << " at x " << x;
    }
    EXPECT_EQ(w.pixel(0, 30, 175), 7) << c.name << ": one row only";
    // The drawing has to leave page 0 active, or whatever is drawn next would go to another page.
    EXPECT_EQ(w.p.activePage(), 0);
  }
}

TEST(StartFlight, SetsUpTheAttemptKeepsWhatGoesOnAndDrawsTheAsteroidsFromTheRandomSource) {
  FlightWorld w;
  test::World reference;  // the same random source, drawn by the test
  int zeroSpeeds = 0;
  // The attempts share one world, so its random sequence and the reference's run on side by side.
  // One draw too many or too few would shift the comparisons after it. The values set below differ
  // from a fresh start, which shows what is reset and what is kept.
  for (int attempt = 0; attempt < 6; ++attempt) {
    FlightState& f = w.k.flight;
    f.velocityX = 0.7f;
    f.velocityY = -0.3f;
    f.flameTimer = 7;
    f.speedAlarmOn = 1;
    f.stuckSteps = 4;
    f.explosionFrame = 3;
    f.fuel = 90;
    f.craftCondition = 2;
    f.chosenSite = 4;
    f.currentScene = kSurfaceScene;
    f.lowFuelTicks = 12;
    w.k.craftState = 5;
    // FlightWorld has already derived these figures, so they are cleared to show that startFlight
    // derives them itself.
    w.k.thrust = {};
    // The panel throws away keys that are already waiting, so Enter is set to arrive three seconds
    // later.
    w.key(w.seconds() + 3, keys::kEnter);  // ends the mission briefing
    EXPECT_EQ(startFlight(w.k), Next::EnterScene);
    EXPECT_EQ(f.currentScene, kLeftOrbitScene);
    EXPECT_EQ(w.k.backgroundPage, kLeftOrbitScene);
    EXPECT_EQ(f.chosenSite, 1);
    EXPECT_EQ(f.craftX, 150);
    EXPECT_EQ(f.craftY, 0);
    EXPECT_EQ(f.prevX, 150);
    EXPECT_EQ(f.prevY, 0);
    EXPECT_EQ(f.fuel, 285);
    EXPECT_EQ(f.fuelRate, 0.5f);
    EXPECT_EQ(f.craftCondition, 0);
    EXPECT_EQ(f.sceneExit, 0);
    EXPECT_EQ(f.lowFuelTicks, 0);
    EXPECT_FLOAT_EQ(w.k.thrust.mainLiftAccel, 0.2f) << "the thrust figures derived";
    // Carried over from the attempt before.
    EXPECT_EQ(f.velocityX, 0.7f);
    EXPECT_EQ(f.velocityY, -0.3f);
    EXPECT_EQ(f.flameTimer, 7);
    EXPECT_EQ(f.speedAlarmOn, 1);
    EXPECT_EQ(f.stuckSteps, 4);
    EXPECT_EQ(f.explosionFrame, 3);
    EXPECT_EQ(w.k.craftState, 5);
    // The briefing's panel takes one draw when it throws away waiting keys;
    // then four draws per asteroid.
    reference.p.randomNumber();
    for (std::size_t i = 0; i < 5; ++i) {
      const Asteroid& a = w.k.asteroids[i];
      // The declarators are evaluated from left to right, so x takes its draw before y. Draws from
      // 0 up to 1 give x from 50 to 250 and y from 50 to 150.
      const float x = reference.p.randomNumber() * 200 + 50, y = reference.p.randomNumber() * 100 + 50;
      // The inner cast drops the fraction, which leaves whole numbers from -10 to 9. A draw of
      // 0.52 gives 10.4, then 10, then 0; that is replaced by 1 below, and divided by 30 it makes
      // a speed of about 0.033.
      float vx = static_cast<float>(static_cast<int>(reference.p.randomNumber() * 20) - 10);
      float vy = static_cast<float>(static_cast<int>(reference.p.randomNumber() * 20) - 10);
      if (vx == 0) vx = 1, ++zeroSpeeds;
      if (vy == 0) vy = -1, ++zeroSpeeds;
      EXPECT_FLOAT_EQ(a.x, x) << attempt << " " << i;
      EXPECT_FLOAT_EQ(a.y, y) << attempt << " " << i;
      EXPECT_FLOAT_EQ(a.vx, vx / 30) << attempt << " " << i;
      EXPECT_FLOAT_EQ(a.vy, vy / 30) << attempt << " " << i;
      EXPECT_EQ(a.prevX, a.x);
      EXPECT_EQ(a.prevY, a.y);
      EXPECT_EQ(a.size, i < 3 ? 10 : 20);
    }
  }
  // Sixty speeds are drawn in all; without a zero among them the two replacements above would go
  // unchecked.
  EXPECT_GT(zeroSpeeds, 0) << "a speed drawn as 0 was met and replaced";
}

}  // namespace
}  // namespace krav
