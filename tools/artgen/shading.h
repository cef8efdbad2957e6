// Painting tools for the scenes: masks of what the terrain strings enclose,
// distances into the ground, smooth noise, ordered dithering over a ramp of
// palette colours, and star fields.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "tools/artgen/scene_data.h"

namespace krav::art {

class Easel;
class Dice;

// One flag per pixel of a page.
struct Mask {
  std::vector<std::uint8_t> bits = std::vector<std::uint8_t>(kPagePixels, 0);
  bool at(int x, int y) const {
    return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight &&
           bits[static_cast<std::size_t>(y * kScreenWidth + x)] != 0;
  }
  void set(int x, int y, bool on = true) {
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
      bits[static_cast<std::size_t>(y * kScreenWidth + x)] = on ? 1 : 0;
  }
};

// The scratch page on which masks are drawn: the page the game leaves free.
inline constexpr int kScratchPage = kSparePage;

// What the collision page makes of a terrain string: the string drawn and the
// page filled from (0, 199), bounded by the string's colour 15.
Mask terrainMask(Easel& easel, std::string_view terrain);
// A landing site's outline and everything inside it.
Mask siteMask(Easel& easel, const LandingSite& site);

// For every pixel inside `solid`, the number of 8-neighbour steps to the
// nearest pixel outside it (1 for a pixel next to the outside), up to `cap`;
// 0 outside.
std::vector<int> depthInto(const Mask& solid, int cap);
inline int depthAt(const std::vector<int>& depth, int x, int y) {
  return depth[static_cast<std::size_t>(y * kScreenWidth + x)];
}

// Smooth noise in [0, 1] with features about `scale` pixels apart.
float smoothNoise(float x, float y, float scale, std::uint32_t seed);

// The colour of a ramp (darkest first) that the lightness (0 to 1) gives at
// (x, y) with 4 x 4 ordered dithering; with sharpness above 1 the dither
// narrows to the borders between the colours.
int dithered(float lightness, int x, int y, std::initializer_list<int> ramp, float sharpness = 1.0f);

// Scatters stars of varied brightness over the rectangle, wherever `keepOut`
// is clear within `margin` pixels: most faint, some bright, a few coloured,
// and now and then a large one with rays.
void paintStars(Easel& easel, Dice& dice, const Mask& keepOut, int margin, int x1, int y1, int x2, int y2,
                int count);

}  // namespace krav::art
