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

// Scenes are numbered by the page that holds their picture.
inline constexpr int kSurfaceScene = 3;
inline constexpr int kLeftOrbitScene = 4;
inline constexpr int kRightOrbitScene = 5;
inline constexpr int kUndergroundScene = 6;

// The terrain strings and the landing sites are the game's own
// (game/mission/scene_geometry.h), so what is painted is what the craft hits.
using krav::kLeftOrbitTerrain;
using krav::kRightOrbitTerrain;
using krav::kUndergroundTerrain;
using krav::LandingSite;
using krav::kLandingSites;

// The instrument panel: rows 160 to 199. Its middle strip (x 80 to 299, y 160
// to 179) belongs to each scene's view; the patch is the corner that the game
// copies from page 4 (orbit scenes) or page 3 (landing scenes).
namespace panel {
inline constexpr int kTop = 160;
inline constexpr int kViewLeft = 80, kViewRight = 299, kViewBottom = 179;
inline constexpr int kPatchLeft = 5, kPatchTop = 165, kPatchRight = 60, kPatchBottom = 194;
inline constexpr int kLampLeft = 301, kLampTop = 174, kLampRight = 312, kLampBottom = 184;
inline constexpr int kIndicatorLeft = 15, kIndicatorTop = 167;
inline constexpr int kIndicatorRow = 176;
inline constexpr int kGaugeSlotLeft = 66, kGaugeSlotTop = 170, kGaugeSlotRight = 73, kGaugeSlotBottom = 198;
inline constexpr int kFuelLeft = 87, kFuelTop = 186, kFuelRight = 285, kFuelBottom = 193;
// The fuel reading below which the low-fuel beep sounds, and above which a
// landing earns the full-tank tune.
inline constexpr int kFuelLow = 120, kFuelHigh = 240;
}  // namespace panel

}  // namespace krav::art
