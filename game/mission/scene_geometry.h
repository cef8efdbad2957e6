// The geometry of the four scenes, the one source for the game, which flies
// against it, and the picture generator, which paints to it: the terrain
// drawing strings, the landing sites with their pads, and the zoom-in zones.
#pragma once

#include <array>
#include <string_view>

namespace krav {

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
