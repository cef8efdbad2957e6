// The start of an attempt and the scene changes of a flight: startFlight sets
// the flight up from the top of the left orbit scene; enterScene takes the
// craft into the scene it flies into and runs that scene's steps until the
// scene or the attempt ends.
#include <array>

#include "game/krav.h"
#include "game/mission/flight.h"
#include "game/mission/game_flow.h"
#include "game/mission/turbines.h"
#include "game/startup/startup.h"
#include "platform/numbers.h"

namespace krav {

namespace {

// The sheet cells of the bottom strip that a scene change copies: x 80 to
// 299, y 160 to 179, beside the instrument panel.
constexpr int kFirstStripCell = 132, kLastStripCell = 142;

// Zoom-in from the left orbit scene doubles the picture around (80, 100);
// the right orbit scene's 140-pixel zone is spread over 320 pixels.
constexpr float kSurfaceLeft = 80, kSurfaceTop = 100;
constexpr float kCaveLeft = 140, kCaveTop = 160;
constexpr float kCaveSpread = 2.286f;
constexpr float kRightEdgeEntry = 280;

constexpr int kAsteroids = 5;
constexpr float kSmallAsteroid = 10, kBigAsteroid = 20;

bool isLandingScene(float scene) { return scene == kSurfaceScene || scene == kUndergroundScene; }

}  // namespace

void applySceneExit(FlightState& f) {
  const auto enter = [&f](float scene, float x, float y) {
    f.currentScene = scene;
    f.craftX = f.prevX = x;
    f.craftY = f.prevY = y;
  };
  const auto scaleSpeed = [&f](float by) {
    f.velocityX *= by;
    f.velocityY *= by;
  };
  const auto crossEdge = [&f](float scene, float x) {
    f.currentScene = scene;
    f.craftX = f.prevX = x;
  };

  if (f.currentScene == kSurfaceScene) {
    enter(kLeftOrbitScene, f.craftX / 2 + kSurfaceLeft, kSurfaceTop + f.craftY / 2);
    scaleSpeed(0.5f);
    f.sceneExit = kNoExit;
    return;
  }
  if (f.currentScene == kUndergroundScene) {
    enter(kRightOrbitScene, f.craftX / kCaveSpread + kCaveLeft, kCaveTop);
    scaleSpeed(0.5f);
    f.sceneExit = kNoExit;
    return;
  }
  const bool left = f.currentScene == kLeftOrbitScene;
  const float otherOrbit = left ? kRightOrbitScene : kLeftOrbitScene;
  if (f.sceneExit == kRightEdgeExit) {
    crossEdge(otherOrbit, 0);
  } else if (f.sceneExit == kLeftEdgeExit) {
    crossEdge(otherOrbit, kRightEdgeEntry);
  } else if (f.sceneExit == kZoomInExit) {
    if (left)
      enter(kSurfaceScene, 2 * (f.craftX - kSurfaceLeft), 2 * (f.craftY - kSurfaceTop));
    else
      enter(kUndergroundScene, (f.craftX - kCaveLeft) * kCaveSpread, 0);
    scaleSpeed(2);
  }
}

Next startFlight(Krav& k) {
  Platform& p = k.p;
  FlightState& f = k.flight;
  f.currentScene = kLeftOrbitScene;
  k.backgroundPage = kLeftOrbitScene;
  f.chosenSite = 1;
  revealPage(k, kWholePage);  // the flight's instrument panel is the bottom of this picture
  p.selectPages(0, 0);
  drawSiteGauge(k);
  copyBlock(k, kLampOffPage, kLampLeft, kLampTop, kLampRight, kLampBottom, {0});
  p.selectPages(0, 0);

  // The speed, the look, the flame, the lamp, the stuck count and the
  // explosion's frame go on from the attempt before.
  f.craftCondition = kFlying;
  f.hitThisStep = 0;
  f.craftX = f.prevX = 150;
  f.craftY = f.prevY = 0;
  f.sceneExit = kNoExit;
  f.lowFuelTicks = 0;
  f.fuel = kFullTank;
  f.fuelRate = 0.5f;

  showMissionBriefing(k);
  deriveThrustParameters(k);

  for (Asteroid& a : k.asteroids) {
    a.x = p.randomNumber() * 200 + 50;
    a.y = p.randomNumber() * 100 + 50;
    a.vx = static_cast<float>(basicInt(p.randomNumber() * 20) - 10);
    if (a.vx == 0) a.vx = 1;
    a.vy = static_cast<float>(basicInt(p.randomNumber() * 20) - 10);
    if (a.vy == 0) a.vy = -1;
    a.vx /= 30;
    a.vy /= 30;
    a.size = kSmallAsteroid;
    a.prevX = a.x;
    a.prevY = a.y;
  }
  for (int i = 3; i < kAsteroids; ++i) k.asteroids[static_cast<std::size_t>(i)].size = kBigAsteroid;
  return Next::EnterScene;
}

Next enterScene(Krav& k) {
  Platform& p = k.p;
  FlightState& f = k.flight;
  applySceneExit(f);
  const int scene = static_cast<int>(f.currentScene);
  k.backgroundPage = scene;

  revealPage(k, kAboveThePanel);
  for (int cell = kFirstStripCell; cell <= kLastStripCell; ++cell) {
    const CellPoint at = cellOrigin(cell);
    copyBlock(k, scene, at.x, at.y, at.x + 19, at.y + 19, {0, 1});
  }
  drawScenery(k);
  p.selectPages(0, 0);

  const bool landing = isLandingScene(f.currentScene);
  for (;;) {
    const FlightStep step = landing ? landingStep(k) : orbitStep(k);
    if (k.stepSink) k.stepSink(k, step.key);
    if (step.next) return *step.next;
  }
}

}  // namespace krav
