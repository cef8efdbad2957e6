// How an attempt ends and what it earns: the touch-down on a pad and its
// score and tunes, the crash's bounce and sound, the explosion's looks, the
// stuck count, the lost attempt and the abandoned game.
#include <cmath>

#include "game/krav.h"
#include "game/mission/flight.h"
#include "platform/numbers.h"

namespace krav {

namespace {

constexpr std::string_view kTouchDownTune = "t255l64o6cdefgo5cdefgo4cdefgo3cdefgo2cdefo1cd";
constexpr std::string_view kMissionTune = "t85l32o3c12p64cd4";
constexpr std::string_view kFullTankTune = "t155l64o5cegbcegbcegbcegbcegbcegb";
constexpr std::string_view kMilestoneTune = "t55l42o1cfo2cfo3cfo4cfo5cfo6cff";
constexpr std::string_view kCrashSound = "mbt155l64o0bagfedc";

constexpr float kMilestone = 1000;
// A hit takes this much of the speed away, and turns it.
constexpr float kBounceLoss = 1.7f;
constexpr int kExplosionFrames = 10;
constexpr int kStuckSteps = 10;
constexpr int kWreck = 6;

void drawWreck(Krav& k) {
  k.craftState = kWreck;
  const float scene = k.flight.currentScene;
  if (scene == kLeftOrbitScene || scene == kRightOrbitScene)
    drawOrbitFrame(k);
  else
    drawLandingFrame(k);
  k.p.pauseSeconds(1);
}

}  // namespace

bool touchedDown(Krav& k) {
  Platform& p = k.p;
  const FlightState& f = k.flight;
  p.selectPages(kCollisionPage, 0);
  const bool onPad = p.readPoint(f.craftX + 10, f.craftY + 19) == kSiteColour &&
                     p.readPoint(f.craftX + 29, f.craftY + 19) == kSiteColour;
  p.selectPages(0, 0);
  return onPad && f.craftCondition == kFlying && f.speedAlarmOn == 0;
}

Next touchDown(Krav& k) {
  Platform& p = k.p;
  const FlightState& f = k.flight;
  GameState& g = k.game;
  p.playMusic(kTouchDownTune);
  if (f.chosenSite == k.mission.targetSite && f.currentScene == k.mission.targetScene) {
    p.playMusic(kMissionTune);
    k.mission.pending = 0;
  }
  if (f.fuel > kFullTankBonus) p.playMusic(kFullTankTune);
  const float earned = f.chosenSite * 10 + g.missionNumber * 5;
  g.points += earned;
  g.milestonePoints += earned;
  if (g.milestonePoints > kMilestone) {
    g.milestonePoints = 0;
    p.playMusic(kMilestoneTune);
  }
  p.pauseSeconds(2);
  return Next::PrepareNextMission;
}

void crashResponse(Krav& k) {
  FlightState& f = k.flight;
  if (f.hitThisStep != 1) return;
  k.p.playMusic(kCrashSound);
  f.craftCondition = kCrashed;
  // Always upwards after a hit; the side motion turns round.
  f.velocityY = -(std::fabs(f.velocityY) / kBounceLoss);
  f.velocityX = -(f.velocityX / kBounceLoss);
}

bool countStuckStep(Krav& k) {
  FlightState& f = k.flight;
  if (f.hitThisStep != 1) return false;
  if (basicInt(f.craftX) != basicInt(f.prevX) || basicInt(f.craftY) != basicInt(f.prevY)) return false;
  f.stuckSteps += 1;
  return f.stuckSteps >= kStuckSteps;
}

void advanceExplosion(Krav& k) {
  FlightState& f = k.flight;
  f.explosionFrame = static_cast<float>((static_cast<int>(f.explosionFrame) + 1) % kExplosionFrames);
  k.craftState = f.explosionFrame > 5 ? 5 : 4;
}

Next attemptLost(Krav& k) {
  k.flight.stuckSteps = 0;
  drawWreck(k);
  k.game.livesLeft -= 1;
  return Next::ContinueOrEndGame;
}

Next abandonGame(Krav& k) {
  k.flight.craftCondition = kCrashed;
  k.flight.stuckSteps = 0;
  drawWreck(k);
  k.game.livesLeft = 0;
  return Next::ContinueOrEndGame;
}

}  // namespace krav
