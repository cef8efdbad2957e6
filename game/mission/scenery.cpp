// The scenery of the scene being entered: its TargetZone, the collision page
// (page 2: 0 free space, 15 terrain, 12 landing site and pad) and the corner of
// the instrument panel on the visible page, with the landing site's outline in
// the landing scenes and the four counters in the orbit scenes.
#include <string>

#include "game/krav.h"
#include "game/mission/flight.h"
#include "platform/numbers.h"
#include "platform/sprite.h"

namespace krav {

namespace {

constexpr int kFreeColour = 0;

// Pads above this height have no ground drawn under them.
constexpr float kGroundedPadY = 100;
// The ground box reaches past the right edge; that part is not drawn.
constexpr int kGroundRight = 329;
// Rows above the pad that are always free, and the pad's rows.
constexpr int kFreeRowsAbovePad = 15, kPadRows = 3;

struct Counter {
  float x, y;
  int width;
};
constexpr std::string_view kCounterPrefix = "C12";
constexpr Counter kGravityCounter{42, 170, 4}, kMissionCounter{22, 178, 2}, kLivesCounter{55, 178, 1},
    kPointsCounter{34, 186, 6};

constexpr std::string_view kTitlePrefix = "C0";

std::string_view terrainOf(int scene) {
  switch (scene) {
    case kSurfaceScene: return kSurfaceTerrain;
    case kLeftOrbitScene: return kLeftOrbitTerrain;
    case kRightOrbitScene: return kRightOrbitTerrain;
    default: return kUndergroundTerrain;
  }
}

// A clean collision page with the scene's terrain, the ground below it filled.
void drawTerrain(Platform& p, int scene) {
  p.selectPages(kCollisionPage, 0);
  p.clearPage();
  p.drawPath(terrainOf(scene));
  p.floodFill(0, 199, kTerrainColour, kTerrainColour);
}

void drawLandingScenery(Krav& k, int scene) {
  Platform& p = k.p;
  const int chosen = roundHalfEven(k.flight.chosenSite);
  const LandingSite& site = kLandingSites[static_cast<std::size_t>((scene == kSurfaceScene ? chosen : 5 + chosen) - 1)];
  k.siteOutline = site.outline;
  k.zone = {site.left, site.right, site.y};

  p.selectPages(kSurfaceScene, 0);
  p.captureImage(kPatchLeft, kPatchTop, kPatchRight, kPatchBottom, k.scratchImage);
  drawTerrain(p, scene);

  const std::string outline = "c12" + std::string(k.siteOutline);
  const int left = roundHalfEven(k.zone.left), right = roundHalfEven(k.zone.right), y = roundHalfEven(k.zone.y);
  if (k.zone.y > kGroundedPadY) {
    p.drawLine(0, y + 1, kGroundRight, 199, kTerrainColour, LineShape::FilledBox);
    p.drawPath(outline);
    p.floodFill(left + 10, y, kSiteColour, kSiteColour);
  }
  p.drawLine(left, y, right, y - kFreeRowsAbovePad, kFreeColour, LineShape::FilledBox);
  p.drawLine(left, y, right, y + kPadRows - 1, kSiteColour, LineShape::FilledBox);

  p.selectPages(0, 0);
  p.putImage(kPatchLeft, kPatchTop, k.scratchImage, PutAction::PSET);
  p.drawPath("C12" + std::string(k.siteOutline));
  drawText(k, 9, 194, kTitlePrefix, "TURBINAS");
}

void drawOrbitScenery(Krav& k, int scene) {
  Platform& p = k.p;
  k.zone = kZoomInZones[scene == kLeftOrbitScene ? 0 : 1];

  // Both orbit scenes take their panel from the left orbit scene's picture.
  p.selectPages(kLeftOrbitScene, 0);
  p.captureImage(kPatchLeft, kPatchTop, kPatchRight, kPatchBottom, k.scratchImage);
  drawTerrain(p, scene);

  p.selectPages(0, 0);
  p.putImage(kPatchLeft, kPatchTop, k.scratchImage, PutAction::PSET);
  const GameState& g = k.game;
  const auto counter = [&k](const Counter& c, float value) {
    drawNumber(k, c.x, c.y, kCounterPrefix, value, c.width);
  };
  counter(kGravityCounter, 2 * g.gravityLevel);
  counter(kMissionCounter, g.missionNumber);
  counter(kLivesCounter, g.livesLeft);
  counter(kPointsCounter, g.points);
  drawText(k, 15, 194, kTitlePrefix, "POUSOS");
}

}  // namespace

void drawScenery(Krav& k) {
  const int scene = roundHalfEven(k.flight.currentScene);
  if (scene == kSurfaceScene || scene == kUndergroundScene)
    drawLandingScenery(k, scene);
  else
    drawOrbitScenery(k, scene);
}

}  // namespace krav
