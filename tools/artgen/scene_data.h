// The geometry that the scene pictures are painted to: the terrain drawing
// strings of the orbit scenes and the cave and the landing sites, exactly as
// the game draws and tests them, and the fixed places of the instrument panel.
// (The surface landing scene's terrain string is only a stub under the panel;
// its ground is the row below the chosen pad.)
#pragma once

#include <array>
#include <string_view>

namespace krav::art {

// Scenes are numbered by the page that holds their picture.
inline constexpr int kSurfaceScene = 3;
inline constexpr int kLeftOrbitScene = 4;
inline constexpr int kRightOrbitScene = 5;
inline constexpr int kUndergroundScene = 6;

inline constexpr std::string_view kLeftOrbitTerrain =
    "C15Bm0,31M+5,+2F3M-1,+3F3M+6,+5M+1,+3M-1,+11M+2,+4M+6,+5D4M+2,+7M+3,+4M+5,+6R3M+4,+5D5M+3,+6M+2,+1M-2,+9M+5,"
    "+7M+1,+6M+7,+4M+9,+12M+10,+13M+11,-1M+6,+18R152M+2,-6M-4,-10M+10,-8R18E10R12R26";
inline constexpr std::string_view kRightOrbitTerrain =
    "C15Bm0,142M+79,+2M+60,+28D20R142U16M+6,-12M-5,-17M+5,-6M-1,-19M+4,-15M+1,-8M-8,-16U26M+13,-15M+12,-9M+11,-2";
inline constexpr std::string_view kUndergroundTerrain =
    "C15Bm16,0M+1,+29M-2,+20M+4,+19M+12,+5F6R9M+5,+3R26M+12,+2M+5,+1M-1,+6M-7,+4M-47,+7M-22,+10M-4,+33M+68,+5M+30,"
    "+1F7M+5,+16R49M+3,-15M+38,-13M+5,+7M+8,+2M+17,+12R45M+7,-12M-2,-13M-10,-12M-11,-6M-7,-6M-2,-8M-6,-10M+8,-14M+10,"
    "-12U11M+17,-23U8M+9,-10U22";

struct LandingSite {
  std::string_view outline;
  int left, right, y;
};

// Sites 1 to 5 lie in the surface landing scene, 6 to 10 underground.
inline constexpr std::array<LandingSite, 10> kLandingSites{{
    {"Bm153,168F3M+10,+2M+7,+1M+13,-1M+3,-1M+3,-4M-3,-2L4M-18,-3L4M-5,+2M-4,+1M-1,+2", 153, 192, 168},
    {"Bm63,150F3M+6,+1M+9,+1M+6,-1M+8,-3M+2,-1M-2,-3M-7,-1M-5,-1M-2,-1M-9,+1M-5,+1M-3,+2M-1,+2", 63, 97, 150},
    {"Bm261,147M+3,+2M+5,+1R14M+3,-1M+5,-2M-4,-2M-5,-1L17M-4,+3", 261, 291, 147},
    {"Bm200,135M+4,+2M+8,+1M+8,-1M+4,-2M-4,-2M-4,-2L5GL8M-2,+3", 200, 224, 135},
    {"Bm103,122F2M+8,-1M+2,+1M+4,-1M+3,-1M-2,-3M-7,-1M-8,+1M-2,+3", 103, 122, 121},
    {"Bm248,163M+1,+3M+8,+2R24M+4,-2M+2,-3H3M-6,-1M-8,-1M-11,+1M-9,+2M-2,+1D", 248, 287, 163},
    {"Bm37,147M+2,+3M+3,+1R24M+2,-1E3M-3,-2M-10,-1M-4,-1M-12,+2L3G2", 37, 71, 147},
    {"Bm134,171M+2,+3M+12,+2M+13,-2M+2,-3M-3,-1M-5,-1M-8,-1L8M-4,+1M-1,+2", 134, 163, 171},
    {"Bm163,137F3M+6,+1R12M+3,-4M-3,-2M-5,-1L8M-4,+1M-4,+2", 163, 187, 137},
    {"Bm57,80M+4,+2R12RE2H2M-4,-1M-3,+1L8G2", 57, 76, 81},
}};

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
