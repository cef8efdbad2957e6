// One step of the flight in an orbit scene and in a landing scene: the busy
// wait, the key, gravity, the alarm lamp and the move, which both kinds of
// step share; then what differs: the exits and clamps, the asteroids, the
// frame, the collision tests, the end of an attempt, the fuel gauge and the
// landing indicator.
#include <algorithm>
#include <cmath>

#include "game/krav.h"
#include "game/mission/flight.h"
#include "game/startup/startup.h"
#include "platform/numbers.h"
#include "platform/sprite.h"

namespace krav {

namespace {

// Sounds of the keys and the lamp; all play in the background.
constexpr std::string_view kMainLiftSound = "mbt255l64o0cd";
constexpr std::string_view kFineLiftSound = "mbt255l64o0de";
constexpr std::string_view kSideSound = "mbt255l64o0ef";
constexpr std::string_view kLampOnSound = "mbt75l34o3cb";
constexpr std::string_view kLampOffSound = "mbt75l34o3bc";
constexpr std::string_view kLowFuelSound = "mbt55l64o4cddd";

// The last character of a key: arrows arrive as NUL and their scan character.
constexpr char kUp = keys::kUp.lastCharacter(), kDown = keys::kDown.lastCharacter(),
               kLeft = keys::kLeft.lastCharacter(), kRight = keys::kRight.lastCharacter(),
               kEnter = keys::kEnter.lastCharacter(), kSpace = keys::kSpace.lastCharacter();

constexpr float kFlameSteps = 20;

// Orbit scenes: the craft leaves over x 300 and x 0, stays between y 1 and 185.
constexpr float kOrbitRightExit = 300, kOrbitFloor = 185, kOrbitCeiling = 1;
// The zoom-in zone takes the craft only while its image lies over the zone.
constexpr float kZoneMargin = 22;
// Landing scenes: the craft leaves over x 280, x 0 and the top, rests at y 170.
constexpr float kLandingRightExit = 280, kLandingFloor = 170;

// Asteroids bounce at x 10 and 310 and at y 10.
constexpr float kAsteroidLeft = 10, kAsteroidRight = 310, kAsteroidTop = 10;

constexpr int kLowFuelBeepEvery = 50;

// The landing indicator shows the craft's span x + 3 to x + 36 on its line.
constexpr float kSpanFrom = 3, kSpanTo = 36;

const char* keyName(char c) {
  switch (c) {
    case kUp: return "UP";
    case kDown: return "DOWN";
    case kLeft: return "LEFT";
    case kRight: return "RIGHT";
    case kEnter: return "ENTER";
    case kSpace: return "SPACE";
    default: return nullptr;
  }
}

// A thrust key: its look, its fuel and its sound; scale is 1 in the landing
// scenes and 1/2 in the orbit scenes.
void thrust(Krav& k, char c, float scale) {
  FlightState& f = k.flight;
  const ThrustParameters& t = k.thrust;
  switch (c) {
    case kUp:
      k.craftState = 2;
      f.fuel -= 2 * f.fuelRate;
      k.p.playMusic(kMainLiftSound);
      f.velocityY = std::max(f.velocityY - t.mainLiftAccel * scale, -t.maxLiftSpeed * scale);
      break;
    case kDown:
      k.craftState = 2;
      f.fuel -= f.fuelRate;
      k.p.playMusic(kFineLiftSound);
      f.velocityY = std::max(f.velocityY - t.fineLiftAccel * scale, -t.maxLiftSpeed * scale);
      break;
    case kLeft:
      k.craftState = 1;
      f.fuel -= f.fuelRate;
      k.p.playMusic(kSideSound);
      f.velocityX = std::max(f.velocityX - t.sideAccel * scale, -t.maxSideSpeed * scale);
      break;
    case kRight:
      k.craftState = 3;
      f.fuel -= f.fuelRate;
      k.p.playMusic(kSideSound);
      f.velocityX = std::min(f.velocityX + t.sideAccel * scale, t.maxSideSpeed * scale);
      break;
    default: return;
  }
  f.flameTimer = kFlameSteps;
}

bool isThrust(char c) { return c == kUp || c == kDown || c == kLeft || c == kRight; }

// Escape ends a crashed or empty craft's attempt at once and asks first
// while flying. Returns the hand-over, if any.
std::optional<Next> handleEscape(Krav& k) {
  if (k.flight.craftCondition != kFlying) return attemptLost(k);
  const char answer = askExit(k);
  if (answer == 'S' || answer == 's') return abandonGame(k);
  return std::nullopt;
}

// Lit above `limit` pixels per step of fall, off below it; at exactly the
// limit the lamp stays as it is.
void updateAlarmLamp(Krav& k, float limit) {
  FlightState& f = k.flight;
  if (f.velocityY > limit && f.speedAlarmOn == 0) {
    copyBlock(k, kLampOnPage, kLampLeft, kLampTop, kLampRight, kLampBottom, {0});
    k.p.playMusic(kLampOnSound);
    f.speedAlarmOn = 1;
  } else if (f.velocityY < limit && f.speedAlarmOn == 1) {
    copyBlock(k, kLampOffPage, kLampLeft, kLampTop, kLampRight, kLampBottom, {0});
    k.p.playMusic(kLampOffSound);
    f.speedAlarmOn = 0;
  }
  k.p.selectPages(0, 0);
}

void moveCraft(FlightState& f) {
  f.prevX = f.craftX;
  f.prevY = f.craftY;
  f.craftX += f.velocityX;
  f.craftY += f.velocityY;
}

// The rectangle over the image of w x h at the previous and the new position.
void spanCraftRect(FlightState& f, float w, float h) {
  DirtyRect& r = f.craftRect;
  if (f.prevX > f.craftX) {
    r.x1 = f.craftX;
    r.x2 = f.prevX + w - 1;
  } else {
    r.x1 = f.prevX;
    r.x2 = f.craftX + w - 1;
  }
  if (f.prevY > f.craftY) {
    r.y1 = f.craftY;
    r.y2 = f.prevY + h - 1;
  } else {
    r.y1 = f.prevY;
    r.y2 = f.craftY + h - 1;
  }
}

// Steps 16 and 17 (orbit) or 16 to 18 (landing) after the frame and the
// collision tests.
std::optional<Next> crashAndStuck(Krav& k) {
  crashResponse(k);
  if (countStuckStep(k)) return attemptLost(k);
  return std::nullopt;
}

// What the two kinds of step do differently in the part they share.
struct StepKind {
  // Thrust, gravity and the speed limits: the orbit scenes are at half scale.
  float scale;
  // The lift's blast pushes the asteroids (orbit scenes only).
  bool pushesAsteroids;
  // The space bar: the next site (orbit) or the turbine screen (landing).
  void (*spaceBar)(Krav&);
  // The alarm lamp follows the fall always (orbit) or only while flying.
  bool lampOnlyWhileFlying;
  // The craft's image, for its dirty rectangle.
  float craftWidth, craftHeight;
};
constexpr StepKind kOrbitStep{0.5f, true, chooseNextSite, false, 20, 15};
constexpr StepKind kLandingStep{1, false, configureTurbines, true, 40, 30};

// Steps 1 to 8 of both kinds of step: the busy wait of SpeedFactor + 1
// passes, one poll, the flame timer, the key while flying, Escape, the fall
// within the limit of the gravity level, the alarm lamp and the move. True
// when Escape handed over to the routine in step.next.
bool steerAndFall(Krav& k, const StepKind& kind, FlightStep& step) {
  FlightState& f = k.flight;
  k.p.busyWait(k.speedFactor + 1);
  const KeyCode key = k.p.pollKey();
  if (f.flameTimer > 0) f.flameTimer -= 1;
  if (f.flameTimer <= 0) k.craftState = 0;
  const char c = key.lastCharacter();

  if (f.craftCondition == kFlying) {
    if (isThrust(c)) {
      thrust(k, c, kind.scale);
      if (kind.pushesAsteroids) pushAsteroids(k, c);
    } else if (c == kEnter) {
      showMissionBriefing(k);
    } else if (c == kSpace) {
      kind.spaceBar(k);
    }
    step.key = keyName(c);
  }
  if (key == keys::kEscape) {
    step.key = "ESC";
    if ((step.next = handleEscape(k))) return true;
  }

  f.velocityY += k.game.gravityStep * kind.scale;
  f.velocityY = std::min(f.velocityY, k.game.gravityLevel * kind.scale);
  if (!kind.lampOnlyWhileFlying || f.craftCondition == kFlying) updateAlarmLamp(k, kind.scale);
  moveCraft(f);
  return false;
}

}  // namespace

void pushAsteroids(Krav& k, char key) {
  const FlightState& f = k.flight;
  const ThrustParameters& t = k.thrust;
  const float x = f.craftX, y = f.craftY;
  for (Asteroid& a : k.asteroids) {
    const float s = a.size;
    switch (key) {
      case kUp:
      case kDown:
        // The lift's blast pushes what lies below the craft further down.
        if (a.x + s > x + 5 && a.x < x + 14 && a.y > y && a.y < y + 100)
          a.vy += (key == kUp ? t.mainLiftAccel : t.fineLiftAccel) / 2;
        break;
      case kLeft:
        // Thrust to the left blows to the right.
        if (a.x > x && a.x < x + 120 && a.y > y - s && a.y < y + 14) a.vx += t.sideAccel / 2;
        break;
      case kRight:
        if (a.x + s < x + 20 && a.x > x - 100 && a.y > y - s && a.y < y + 14) a.vx -= t.sideAccel / 2;
        break;
      default: break;
    }
  }
}

void moveAsteroids(Krav& k) {
  Platform& p = k.p;
  const float limit = k.game.gravityLevel / 2;
  for (Asteroid& a : k.asteroids) {
    a.prevX = a.x;
    a.prevY = a.y;
    a.vx = std::clamp(a.vx, -limit, limit);
    a.vy = std::clamp(a.vy, -limit, limit);
    a.x += a.vx;
    a.y += a.vy;
    if (a.x < kAsteroidLeft) {
      a.vx = std::fabs(a.vx);
      a.x = kAsteroidLeft;
    }
    if (a.x > kAsteroidRight - a.size) {
      a.vx = -std::fabs(a.vx);
      a.x = kAsteroidRight - a.size;
    }
    if (a.y > k.zone.y - a.size) {
      a.vy = -std::fabs(a.vy);
      a.y -= 1;
    }
    if (a.y < kAsteroidTop) a.vy = std::fabs(a.vy);
    // The moon's ground turns them back sideways.
    p.selectPages(kCollisionPage, 0);
    if (p.readPoint(a.x, a.y + a.size / 2) == kTerrainColour) a.vx = std::fabs(a.vx);
    if (p.readPoint(a.x + a.size - 1, a.y + a.size / 2) == kTerrainColour) a.vx = -std::fabs(a.vx);
    DirtyRect& r = a.rect;
    if (a.x < a.prevX) {
      r.x1 = a.x;
      r.x2 = a.prevX + a.size + 1;
    } else {
      r.x1 = a.prevX;
      r.x2 = a.x + a.size + 1;
    }
    if (a.y < a.prevY) {
      r.y1 = a.y;
      r.y2 = a.prevY + a.size + 1;
    } else {
      r.y1 = a.prevY;
      r.y2 = a.y + a.size + 1;
    }
  }
}

void testOrbitCollisions(Krav& k) {
  Platform& p = k.p;
  FlightState& f = k.flight;
  const float x = f.craftX, y = f.craftY;
  f.hitThisStep = 0;
  p.selectPages(kCollisionPage, 0);
  for (const auto& [dx, dy] : {std::pair{5, 3}, {5, 9}, {14, 3}, {14, 9}})
    if (p.readPoint(x + static_cast<float>(dx), y + static_cast<float>(dy)) == kTerrainColour) f.hitThisStep = 1;
  for (Asteroid& a : k.asteroids) {
    const float s = a.size;
    if (a.x - 14 < x && x + 5 < a.x + s - 1 && a.y - 9 < y && y < a.y + s - 1) {
      f.hitThisStep = 1;
      // The craft gains the asteroid's speed; the asteroid takes the craft's.
      const float vx = f.velocityX, vy = f.velocityY;
      f.velocityX += a.vx;
      f.velocityY += a.vy;
      a.vx = vx;
      a.vy = vy;
    }
  }
  p.selectPages(0, 0);
}

void testLandingCollisions(Krav& k) {
  Platform& p = k.p;
  FlightState& f = k.flight;
  f.hitThisStep = 0;
  p.selectPages(kCollisionPage, 0);
  for (const auto& [dx, dy] : {std::pair{10, 7}, {10, 19}, {29, 7}, {29, 19}})
    if (p.readPoint(f.craftX + static_cast<float>(dx), f.craftY + static_cast<float>(dy)) == kTerrainColour)
      f.hitThisStep = 1;
  p.selectPages(0, 0);
}

void updateFuelGauge(Krav& k) {
  Platform& p = k.p;
  FlightState& f = k.flight;
  p.selectPages(0, 0);
  // The bar is erased right of the reading.
  p.drawLine(kFullTank, kFuelGaugeBottom, roundHalfEven(f.fuel), kFuelGaugeTop, 0, LineShape::FilledBox);
  if (f.fuel > kEmptyTank && f.fuel < kLowFuel) {
    f.lowFuelTicks = static_cast<float>((static_cast<int>(f.lowFuelTicks) + 1) % kLowFuelBeepEvery);
    if (f.lowFuelTicks == kLowFuelBeepEvery - 1) p.playMusic(kLowFuelSound);
  }
  if (basicInt(f.fuel) == kEmptyTank) {
    f.craftCondition = kOutOfFuel;  // the keys stop; gravity goes on
    f.fuel = kDrained;
  }
}

void drawLandingIndicator(Krav& k) {
  Platform& p = k.p;
  const FlightState& f = k.flight;
  copyBlock(k, kLampOffPage, kIndicatorLeft, kIndicatorTop, kIndicatorRight, kIndicatorBottom, {0});
  p.selectPages(0, 0);
  const float from = f.craftX + kSpanFrom, to = f.craftX + kSpanTo;
  const float left = k.zone.left, right = k.zone.right;
  // A screen x on the indicator's line.
  const auto shown = [&f](float x) { return roundHalfEven(x - (f.craftX + kSpanFrom) + kIndicatorLeft); };
  const auto line = [&p](int x1, int x2) {
    p.drawLine(x1, kIndicatorLine, x2, kIndicatorLine, 12);
  };
  if (from <= left && left <= to) line(shown(left), right > to ? kIndicatorRight : shown(right));
  if (from <= right && right <= to) line(shown(right), left < from ? kIndicatorLeft : shown(left));
  if (left < from && right > to) line(kIndicatorLeft, kIndicatorRight);
}

FlightStep orbitStep(Krav& k) {
  FlightState& f = k.flight;
  FlightStep step;
  if (steerAndFall(k, kOrbitStep, step)) return step;

  // sceneExit keeps the last edge crossed until a landing scene is left, so
  // only an exit found in this step changes the scene.
  float exit = kNoExit;
  if (f.craftX > kOrbitRightExit)
    exit = kRightEdgeExit;
  else if (f.craftX < 0)
    exit = kLeftEdgeExit;
  else if (f.craftY > k.zone.y && k.zone.left <= f.craftX && f.craftX < k.zone.right - kZoneMargin)
    exit = kZoomInExit;
  if (exit != kNoExit) {
    f.sceneExit = exit;
    step.next = Next::EnterScene;
    return step;
  }

  if (f.craftY > kOrbitFloor) f.craftY = kOrbitFloor;
  if (f.craftY < kOrbitCeiling) {
    f.craftY = kOrbitCeiling;
    f.velocityY = 0;
  }
  spanCraftRect(f, kOrbitStep.craftWidth, kOrbitStep.craftHeight);
  moveAsteroids(k);
  if (f.craftCondition == kCrashed) advanceExplosion(k);
  drawOrbitFrame(k);
  testOrbitCollisions(k);
  if ((step.next = crashAndStuck(k))) return step;
  updateFuelGauge(k);
  return step;
}

FlightStep landingStep(Krav& k) {
  FlightState& f = k.flight;
  FlightStep step;
  if (steerAndFall(k, kLandingStep, step)) return step;

  // Over any edge but the ground, back to the orbit scene above.
  if (f.craftX > kLandingRightExit || f.craftX < 0 || f.craftY < 0) {
    step.next = Next::EnterScene;
    return step;
  }
  if (f.craftY > kLandingFloor) {
    f.craftY = kLandingFloor;
    f.velocityY = 0;
  }
  spanCraftRect(f, kLandingStep.craftWidth, kLandingStep.craftHeight);
  if (f.craftCondition == kCrashed) advanceExplosion(k);
  drawLandingFrame(k);
  testLandingCollisions(k);
  if (touchedDown(k)) {
    step.next = touchDown(k);
    return step;
  }
  if ((step.next = crashAndStuck(k))) return step;
  updateFuelGauge(k);
  drawLandingIndicator(k);
  return step;
}

}  // namespace krav
