// The geometry that the scene pictures are painted to: the terrain drawing
// strings of the orbit scenes and the cave and the landing sites, exactly as
// the game draws and tests them, and the fixed places of the instrument panel.
// (The surface landing scene's terrain string is only a stub under the panel;
// its ground is the row below the chosen pad.)
#pragma once

#include <array>
#include <string_view>

#include "game/mission/scene_geometry.h"

namespace krav::art {

// The page map, the terrain strings, the landing sites and the panel's fixed
// places are the game's own (game/mission/scene_geometry.h), so what is
// painted is what the craft hits and what the game copies and draws over.
using krav::kSurfaceScene;
using krav::kLeftOrbitScene;
using krav::kRightOrbitScene;
using krav::kUndergroundScene;
using krav::kTitlePage;
using krav::kLeftOrbitTerrain;
using krav::kRightOrbitTerrain;
using krav::kUndergroundTerrain;
using krav::LandingSite;
using krav::kLandingSites;

// The instrument panel: rows 160 to 199. Its middle strip (x 80 to 299, y 160
// to 179) belongs to each scene's view.
namespace panel {
inline constexpr int kTop = 160;
inline constexpr int kViewLeft = 80, kViewRight = 299, kViewBottom = 179;
}  // namespace panel

}  // namespace krav::art
