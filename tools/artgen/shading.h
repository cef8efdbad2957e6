// Painting tools for the scenes: masks of what the terrain strings enclose,
// distances into the ground, smooth noise, ordered dithering over a ramp of
// palette colours (fine or in clumps), and star fields.
#pragma once

#include <algorithm>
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

// Smooth noise summed over `octaves` halvings of the scale, each at half the
// weight of the one before; in [0, 1].
float fractalNoise(float x, float y, float scale, int octaves, std::uint32_t seed);

// Stones: the page parted into irregular cells about `w` by `h` pixels; the
// distance in pixels from (x, y) to its cell's border (0 on the cracks
// between stones, higher inside them).
float stoneHeight(float x, float y, float w, float h, std::uint32_t seed);

// A height field over the page (heights in pixels, towards the viewer) and
// the light that falls on it from one direction: the direction points to the
// light, x to the right, y down the page, z out of it.
struct Light {
  float x, y, z;
};
class Relief {
 public:
  Relief() : height_(kPagePixels, 0.0f) {}
  float at(int x, int y) const {
    x = std::clamp(x, 0, kScreenWidth - 1);
    y = std::clamp(y, 0, kScreenHeight - 1);
    return height_[static_cast<std::size_t>(y * kScreenWidth + x)];
  }
  void set(int x, int y, float h) {
    if (x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight)
      height_[static_cast<std::size_t>(y * kScreenWidth + x)] = h;
  }
  // How squarely the surface at (x, y) faces the light: 0 turned away, 1 full on.
  float facing(int x, int y, Light light) const;
  // Whether the surface between (x, y) and the light rises above the ray
  // towards it within `reach` pixels: a cast shadow.
  bool inShadow(int x, int y, Light light, int reach) const;

 private:
  std::vector<float> height_;
};

// The colour of a ramp (darkest first) that the lightness (0 to 1) gives at
// (x, y) with 4 x 4 ordered dithering; with sharpness above 1 the dither
// narrows to the borders between the colours.
int dithered(float lightness, int x, int y, std::initializer_list<int> ramp, float sharpness = 1.0f);

// The same in clumps, the way a hand dithers: where two colours mix, the
// lighter one lies on the darker one in small irregular clumps instead of a
// fine, even checker.
int clustered(float lightness, int x, int y, std::initializer_list<int> ramp, float sharpness = 1.0f);

// Scatters stars of varied brightness over the rectangle, wherever `keepOut`
// is clear within `margin` pixels: most faint, some bright, a few coloured,
// and now and then a large one with rays.
void paintStars(Easel& easel, Dice& dice, const Mask& keepOut, int margin, int x1, int y1, int x2, int y2,
                int count);

}  // namespace krav::art
