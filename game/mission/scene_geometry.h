// The geometry of the four scenes and the roles of the pages, the one source
// for the game, which flies against them, and the picture generator, which
// paints to them: the page map, the terrain drawing strings, the landing
// sites with their pads, the zoom-in zones, and the fixed places of the
// instrument panel that the game copies, draws over and reads.
#pragma once

#include <array>
#include <string_view>

namespace krav {

// ---- The eight pages ------------------------------------------------------------
// 0  the screen, the only page shown.
// 1  the sprite sheet during start-up, cut into the craft's images; then a
//    clean copy of the screen's picture, which the framed panel is built on,
//    and in a flight the back buffer that every moving object is drawn on.
// 2  the title picture in the attract cycle; in a flight the collision page:
//    0 free space, 15 terrain, 12 the landing site and its pad.
// 3  the surface landing scene; its panel holds the alarm lamp switched off.
// 4  the left orbit scene; its panel holds the alarm lamp lit.
// 5  the right orbit scene.
// 6  the underground landing scene.
// 7  left free by the game; the picture generator draws its masks there.
// Pages 3 to 6 keep their pictures for the whole run: a scene's number is the
// page of its picture.
inline constexpr int kSheetPage = 1;
inline constexpr int kBackBuffer = 1;
inline constexpr int kTitlePage = 2;
inline constexpr int kCollisionPage = 2;
inline constexpr int kSurfaceScene = 3;
inline constexpr int kLeftOrbitScene = 4;
inline constexpr int kRightOrbitScene = 5;
inline constexpr int kUndergroundScene = 6;
inline constexpr int kSparePage = 7;

// The colours of the collision page that the craft and the asteroids test.
inline constexpr int kTerrainColour = 15;
inline constexpr int kSiteColour = 12;

// A page is revealed in 40 blocks of 40 x 40, eight to a row: the last block
// of the whole page, and the last of its top 160 rows (all but the panel).
inline constexpr int kWholePage = 39;
inline constexpr int kAboveThePanel = 31;

// craftState while the attract cycle's exit prompt asks to leave the program:
// no look of the craft has it.
inline constexpr int kAttractCraftState = 30;

// ---- The instrument panel (rows 160 to 199 of every scene picture) ----------------
// The patch: the corner that each scene change copies from page 4 (orbit
// scenes) or page 3 (landing scenes) and writes its counters or its landing
// indicator into.
inline constexpr int kPatchLeft = 5, kPatchTop = 165, kPatchRight = 60, kPatchBottom = 194;

// The alarm lamp, copied lit from kLampOnPage and dark from kLampOffPage.
inline constexpr int kLampLeft = 301, kLampTop = 174, kLampRight = 312, kLampBottom = 184;
inline constexpr int kLampOnPage = kLeftOrbitScene, kLampOffPage = kSurfaceScene;

// The landing indicator: the box that is copied clean from page 3 every step
// and its line, on which the craft's span is shown.
inline constexpr int kIndicatorLeft = 15, kIndicatorTop = 167, kIndicatorRight = 48, kIndicatorBottom = 185;
inline constexpr int kIndicatorLine = 176;

// The site gauge: its slot, and its five bars 5 pixels apart, bar 1 the
// lowest, each 4 rows high.
inline constexpr int kSiteGaugeLeft = 66, kSiteGaugeTop = 170, kSiteGaugeRight = 73, kSiteGaugeBottom = 198;
inline constexpr int kSiteGaugeBars = 5;
constexpr int siteGaugeBarTop(int bar) { return 195 - 5 * bar; }
constexpr int siteGaugeBarBottom(int bar) { return 198 - 5 * bar; }
// The bars' colours: the chosen site's, the bars above it and below it.
inline constexpr int kSiteGaugeChosen = 12, kSiteGaugeAbove = 9, kSiteGaugeBelow = 2;

// The fuel gauge: its bar ends at x = fuel, from kFullTank (a full tank) down
// to kEmptyTank, on rows kFuelGaugeTop to kFuelGaugeBottom. Below kLowFuel the
// low-fuel beep sounds; a landing with more than kFullTankBonus plays the
// full-tank tune. An empty tank is left at kDrained.
inline constexpr int kEmptyTank = 87, kFullTank = 285, kDrained = 86;
inline constexpr int kFuelGaugeTop = 186, kFuelGaugeBottom = 193;
inline constexpr int kLowFuel = 120, kFullTankBonus = 240;

// ---- The scenes -------------------------------------------------------------------

// The one zone of the scene being flown: the zoom-in zone of an orbit scene,
// the landing pad of a landing scene.
struct TargetZone {
  float left = 0, right = 0, y = 0;
};

// A landing site: its outline, drawn from its absolute start point, and its
// pad's x range and height.
struct LandingSite {
  std::string_view outline;
  float left, right, y;
};

// Each terrain begins in colour 15 with a blind move to its absolute start.
inline constexpr std::string_view kSurfaceTerrain = "C15BM0,190R20D40";
inline constexpr std::string_view kLeftOrbitTerrain =
    "C15Bm0,31M+5,+2F3M-1,+3F3M+6,+5M+1,+3M-1,+11M+2,+4M+6,+5D4M+2,+7M+3,+4M+5,+6R3M+4,+5D5M+3,+6M+2,+1M-2,+9M+5,"
    "+7M+1,+6M+7,+4M+9,+12M+10,+13M+11,-1M+6,+18R152M+2,-6M-4,-10M+10,-8R18E10R12R26";
inline constexpr std::string_view kRightOrbitTerrain =
    "C15Bm0,142M+79,+2M+60,+28D20R142U16M+6,-12M-5,-17M+5,-6M-1,-19M+4,-15M+1,-8M-8,-16U26M+13,-15M+12,-9M+11,-2";
// The cave: one string joined from its two halves.
inline constexpr std::string_view kUndergroundTerrain =
    "C15Bm16,0M+1,+29M-2,+20M+4,+19M+12,+5F6R9M+5,+3R26M+12,+2M+5,+1M-1,+6M-7,+4M-47,+7M-22,+10M-4,+33M+68,+5M+30,+1F7"
    "M+5,+16R49M+3,-15M+38,-13M+5,+7M+8,+2M+17,+12R45M+7,-12M-2,-13M-10,-12M-11,-6M-7,-6M-2,-8M-6,-10M+8,-14M+10,"
    "-12U11M+17,-23U8M+9,-10U22";
static_assert(kUndergroundTerrain.size() == 247);

// Each outline is drawn from its absolute start point; left and right are the
// pad's x range, y its height on the screen.
inline constexpr std::array<LandingSite, 10> kLandingSites = {{
    // The surface landing scene.
    {"Bm153,168F3M+10,+2M+7,+1M+13,-1M+3,-1M+3,-4M-3,-2L4M-18,-3L4M-5,+2M-4,+1M-1,+2", 153, 192, 168},
    {"Bm63,150F3M+6,+1M+9,+1M+6,-1M+8,-3M+2,-1M-2,-3M-7,-1M-5,-1M-2,-1M-9,+1M-5,+1M-3,+2M-1,+2", 63, 97, 150},
    {"Bm261,147M+3,+2M+5,+1R14M+3,-1M+5,-2M-4,-2M-5,-1L17M-4,+3", 261, 291, 147},
    {"Bm200,135M+4,+2M+8,+1M+8,-1M+4,-2M-4,-2M-4,-2L5GL8M-2,+3", 200, 224, 135},
    {"Bm103,122F2M+8,-1M+2,+1M+4,-1M+3,-1M-2,-3M-7,-1M-8,+1M-2,+3", 103, 122, 121},
    // The underground landing scene.
    {"Bm248,163M+1,+3M+8,+2R24M+4,-2M+2,-3H3M-6,-1M-8,-1M-11,+1M-9,+2M-2,+1D", 248, 287, 163},
    {"Bm37,147M+2,+3M+3,+1R24M+2,-1E3M-3,-2M-10,-1M-4,-1M-12,+2L3G2", 37, 71, 147},
    {"Bm134,171M+2,+3M+12,+2M+13,-2M+2,-3M-3,-1M-5,-1M-8,-1L8M-4,+1M-1,+2", 134, 163, 171},
    {"Bm163,137F3M+6,+1R12M+3,-4M-3,-2M-5,-1L8M-4,+1M-4,+2", 163, 187, 137},
    {"Bm57,80M+4,+2R12RE2H2M-4,-1M-3,+1L8G2", 57, 76, 81},
}};

inline constexpr std::array<TargetZone, 2> kZoomInZones = {{
    {80, 240, 104},   // left orbit scene, down to the surface
    {140, 280, 160},  // right orbit scene, down to the underground
}};

}  // namespace krav
