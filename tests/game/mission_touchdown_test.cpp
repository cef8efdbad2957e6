// Touch-downs in whole games with the shipped data files: the pilot sets the
// craft down on each of the ten sites, the right one scores and brings the
// next mission; a craft that falls onto the pad with the lamp lit does not
// touch down.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/game/mission_run.h"

namespace krav::test {
namespace {

TEST(Mission, ThePilotTouchesDownOnEachOfTheTenSitesAndTheRightOneBringsTheNextMission) {
  const test::Notes landed = test::notesOf("t255l64o6cdefgo5cdefgo4cdefgo3cdefgo2cdefo1cd");
  const test::Notes missionTune = test::notesOf("t85l32o3c12p64cd4");
  for (int row = 1; row <= 10; ++row) {
    const Target target{row};
    MissionRun run;
    run.steer = LandingPilot(target);
    // The mission drawn for the first game is made this target's.
    bool set = false;
    double startedAt = -1, downAt = -1;
    run.host.setObserver([&](HeadlessHost&, HostSink&) {
      if (!set && run.k.mission.pending == 1 && run.k.game.livesLeft == 3) {
        run.k.mission.targetSite = static_cast<float>(target.site());
        run.k.mission.targetScene = target.scene();
        set = true;
        startedAt = run.seconds();
      }
      run.answer();
    });
    run.onStep = [&](MissionRun& r) {
      if (downAt < 0 && r.steps.back().points > 0) downAt = r.seconds();
    };
    run.fly(120);
    ASSERT_GT(downAt, 0) << "row " << row << ": no touch-down; last step at (" << run.steps.back().x << ", "
                         << run.steps.back().y << ") in scene " << run.steps.back().scene << ", condition "
                         << run.steps.back().condition;
    const auto down = std::find_if(run.steps.begin(), run.steps.end(), [](const StepLog& s) { return s.points > 0; });
    EXPECT_EQ(down->scene, target.scene()) << row;
    EXPECT_EQ(down->chosenSite, target.site()) << row;
    EXPECT_EQ(down->points, target.site() * 10 + 1 * 5) << row << ": chosenSite x 10 + missionNumber x 5";
    EXPECT_EQ(down->lives, 3) << row;
    EXPECT_EQ(down->lowLeft, 12) << row;
    EXPECT_EQ(down->lowRight, 12) << row;
    EXPECT_EQ(down->lamp, 0) << row;
    // The next attempt: mission 2 with gravity 2, from the top of the left orbit scene.
    const auto next = std::find_if(down + 1, run.steps.end(), [](const StepLog& s) { return s.mission == 2; });
    ASSERT_NE(next, run.steps.end()) << row;
    EXPECT_EQ(next->gravity, 2) << row;
    EXPECT_EQ(next->scene, kLeftOrbitScene) << row;
    EXPECT_NEAR(next->x, 150, 1) << row;
    EXPECT_LT(next->y, 2) << row;
    const test::Notes heard = test::notesHeard(run.host);
    EXPECT_GE(test::timesHeard(heard, landed), 1) << row;
    EXPECT_EQ(test::timesHeard(heard, missionTune), 1) << row;
    std::printf("site row %2d: touch-down %.1f s after the game started, fuel %.1f\n", row, downAt - startedAt,
                down->fuel);
  }
}

TEST(Mission, ACraftFallingOntoThePadWithTheLampLitDoesNotTouchDown) {
  MissionRun run;
  const Target target{4};
  int attempt = 1;
  run.steer = [&, first = LandingPilot(target), second = LandingPilot(target, false)](const Krav& k) mutable {
    return attempt == 1 ? first(k) : second(k);
  };
  run.onStep = [&](MissionRun& r) {
    if (r.steps.back().points > 0) attempt = 2;
  };
  run.fly(200);
  // The second attempt, at gravity 2: over the pad with both touch-down
  // points on its colour, the lamp lit, and no touch-down.
  const auto over = std::find_if(run.steps.begin(), run.steps.end(), [](const StepLog& s) {
    return s.gravity == 2 && s.scene == kSurfaceScene && s.lowLeft == 12 && s.lowRight == 12 && s.lamp == 1;
  });
  ASSERT_NE(over, run.steps.end()) << "the craft never came over the pad with the lamp lit";
  EXPECT_GT(over->vy, 1);
  const float points = over->points;
  const std::size_t end = endOfAttempt(run.steps, static_cast<std::size_t>(over - run.steps.begin()));
  for (std::size_t i = static_cast<std::size_t>(over - run.steps.begin()); i <= end; ++i)
    EXPECT_EQ(run.steps[i].points, points) << "step " << i;
  const auto crash = std::find_if(over, run.steps.end(), [](const StepLog& s) { return s.condition == 2; });
  ASSERT_NE(crash, run.steps.end());
  EXPECT_EQ(crash->hit, 1);
}

}  // namespace
}  // namespace krav::test
