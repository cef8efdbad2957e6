// The pace of the flight's steps in a whole game with the shipped data
// files and the shipped calibration.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/failure.h"
#include "tests/game/mission_run.h"

namespace krav::test {
namespace {

TEST(FlightPacing, WithTheShippedCalibrationALandingStepTakes11To17MsAndAnOrbitStep8To17) {
  MissionRun run;
  run.steer = LandingPilot(Target{1});
  run.onStep = [](MissionRun& r) {
    if (r.steps.back().points > 0) throw HostClosed("landed");
  };
  run.fly(120);
  ASSERT_GT(run.steps.back().points, 0);
  ASSERT_FLOAT_EQ(run.k.speedFactor, 100);
  // Each step from the end of the one before it in the same scene, leaving
  // out steps that opened a panel.
  double orbit = 0, landing = 0;
  int orbitSteps = 0, landingSteps = 0;
  for (std::size_t i = 1; i < run.steps.size(); ++i) {
    const StepLog& s = run.steps[i];
    if (s.scene != run.steps[i - 1].scene || s.key == "ENTER" || s.points > 0) continue;
    const double dt = s.t - run.steps[i - 1].t;
    if (s.scene == kSurfaceScene || s.scene == kUndergroundScene) landing += dt, ++landingSteps;
    else orbit += dt, ++orbitSteps;
  }
  ASSERT_GT(orbitSteps, 100);
  ASSERT_GT(landingSteps, 50);
  const double orbitMs = orbit / orbitSteps * 1000, landingMs = landing / landingSteps * 1000;
  std::printf("orbit step %.2f ms over %d steps, landing step %.2f ms over %d steps\n", orbitMs, orbitSteps,
              landingMs, landingSteps);
  EXPECT_GE(orbitMs, 8);
  EXPECT_LE(orbitMs, 17);
  EXPECT_GE(landingMs, 11);
  EXPECT_LE(landingMs, 17);
}

}  // namespace
}  // namespace krav::test
