// The state of a flight and the routines of the mission that the flight loop,
// the scenery, the animation and the screens share. All numbers are single
// precision; positions are the top-left pixel of the craft's image.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "game/mission/scene_geometry.h"
#include "game/startup/next.h"

namespace krav {

struct Krav;

// The rectangle that covers an object's previous and new image.
struct DirtyRect {
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};


struct Asteroid {
  float x = 0, y = 0, vx = 0, vy = 0;
  float size = 10;
  float prevX = 0, prevY = 0;
  DirtyRect rect{};
};

// craftCondition: the keys act only while flying; gravity goes on in all three.
inline constexpr float kFlying = 0, kOutOfFuel = 1, kCrashed = 2;
// sceneExit: the edge or zone over which the craft left an orbit scene.
inline constexpr float kNoExit = 0, kRightEdgeExit = 1, kZoomInExit = 2, kLeftEdgeExit = 3;

struct FlightState {
  float currentScene = kLeftOrbitScene;
  float craftX = 150, craftY = 0;
  float prevX = 150, prevY = 0;
  float velocityX = 0, velocityY = 0;  // kept from one attempt to the next
  float fuel = kFullTank;              // kFullTank full, kEmptyTank empty; the gauge bar ends at x = fuel
  float fuelRate = 0.5f;
  float craftCondition = kFlying;
  float hitThisStep = 0;
  float sceneExit = kNoExit;
  float flameTimer = 0;
  float speedAlarmOn = 0;
  float stuckSteps = 0;
  float lowFuelTicks = 0;
  float explosionFrame = 0;
  DirtyRect craftRect;
  float chosenSite = 1;
};

// ---- Sites, zones, briefing and the site gauge --------------------------------
// (The sites and zones themselves are in scene_geometry.h.)
void showMissionBriefing(Krav& k);
void drawSiteGauge(Krav& k);
// The space bar in an orbit scene: its tune, the next chosenSite (5 wraps to
// 1) and the gauge redrawn.
void chooseNextSite(Krav& k);

// ---- Scenery and the instrument panel ------------------------------------------
// Builds the collision page and the panel corner of the scene being entered.
void drawScenery(Krav& k);

// ---- Turbine configuration screen -------------------------------------------------
// The panel of the turbine screen; returns at the space bar with the panel
// closed. drawTurbinePanel redraws the parts that change for selectedTurbine.
void configureTurbines(Krav& k);
void drawTurbinePanel(Krav& k);

// ---- The flight ----------------------------------------------------------------------
// (startFlight and enterScene are hand-overs, declared in game_flow.h.)
// What one step did: the key it acted on ("UP", "DOWN", "LEFT", "RIGHT",
// "ENTER", "SPACE", "ESC", or nullptr for none) and, when the step ended the
// scene or the attempt, the routine that runs next.
struct FlightStep {
  const char* key = nullptr;
  std::optional<Next> next;
};
FlightStep orbitStep(Krav& k);
FlightStep landingStep(Krav& k);
// The scene change of enterScene: the new scene, position and speed by the
// scene left and sceneExit.
void applySceneExit(FlightState& f);
// Parts of a step, in the order the steps run them.
void pushAsteroids(Krav& k, char key);
void moveAsteroids(Krav& k);
void testOrbitCollisions(Krav& k);
void testLandingCollisions(Krav& k);
void updateFuelGauge(Krav& k);
void drawLandingIndicator(Krav& k);

// ---- Touch-down, crash and the end of an attempt ---------------------------------------
bool touchedDown(Krav& k);
// Scores the touch-down, plays its tunes, pauses; prepareNextMission follows.
Next touchDown(Krav& k);
// After a hit: the crash sound, the crashed condition and the bounce.
void crashResponse(Krav& k);
// Counts a hit step in which the craft did not move; true at the tenth.
bool countStuckStep(Krav& k);
void advanceExplosion(Krav& k);
// The wreck for a second, one attempt less; continueOrEndGame follows.
Next attemptLost(Krav& k);
// The exit prompt's yes while flying: the wreck, no attempts left.
Next abandonGame(Krav& k);

// ---- Animation ------------------------------------------------------------------------
void drawOrbitFrame(Krav& k);
void drawLandingFrame(Krav& k);

}  // namespace krav
