// Masks, distances, noise, dithering and stars for the scene pictures.
#include "tools/artgen/shading.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <utility>

#include "tools/artgen/easel.h"

namespace krav::art {
namespace {

// Each value from 0 to 15 appears once, so a fraction of n sixteenths lifts n pixels of every 4 x
// 4 block to the lighter colour.
constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Picks the ramp entry below the lightness, or the one above it where the dither threshold allows.
// The ramp needs at least one entry. With four colours, lightness 0.4 gives level 1.2: at
// sharpness 1 the fraction 0.2 lifts thresholds 0 to 2 to entry 2, while at sharpness 2 it clamps
// to 0 and entry 1 stays solid.
int rampColour(float lightness, int threshold, std::initializer_list<int> ramp, float sharpness) {
  const int steps = static_cast<int>(ramp.size()) - 1;
  const float level = std::clamp(lightness, 0.0f, 1.0f) * static_cast<float>(steps);
  int base = static_cast<int>(std::floor(level));
  // Sharpness above 1 keeps most of each step a solid colour and dithers only
  // where one colour turns into the next.
  const float frac = std::clamp((level - static_cast<float>(base) - 0.5f) * sharpness + 0.5f, 0.0f, 1.0f);
  // The added half makes fraction 0 lift no threshold and fraction 1 lift all 16. At full
  // lightness base already equals steps, and the first test keeps it on the last entry.
  if (base < steps && frac * 16.0f > static_cast<float>(threshold) + 0.5f) ++base;
  return *(ramp.begin() + std::min(base, steps));
}

// The result depends on nothing but the coordinates and the seed, so a picture comes out the same
// on each run. Unsigned arithmetic wraps, which also makes negative coordinates usable.
std::uint32_t hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B1u ^ static_cast<std::uint32_t>(x) * 0x85EBCA77u ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

float lattice(int x, int y, std::uint32_t seed) { return static_cast<float>(hash(x, y, seed) & 0xFFFF) / 65535.0f; }

Mask maskOfScratch(Easel& easel, int colour) {
  Mask m;
  const Page& page = easel.p().page(kScratchPage);
  for (std::size_t i = 0; i < kPagePixels; ++i) m.bits[i] = page[i] == colour ? 1 : 0;
  return m;
}

}  // namespace

// The drawing replaces whatever the scratch page held; the page that was active before is made
// active again at the end.
Mask terrainMask(Easel& easel, std::string_view terrain) {
  const int before = easel.p().activePage();
  easel.use(kScratchPage);
  easel.p().clearPage();
  easel.p().drawPath(terrain);
  easel.p().floodFill(0, 199, kTerrainColour, kTerrainColour);
  // Outline and filling share one colour, so the mask takes in both.
  Mask m = maskOfScratch(easel, kTerrainColour);
  easel.use(before);
  return m;
}

Mask siteMask(Easel& easel, const LandingSite& site) {
  const int before = easel.p().activePage();
  easel.use(kScratchPage);
  easel.p().clearPage();
  easel.p().drawPath(std::string("C12") + std::string(site.outline));
  // The seed point must lie inside the outline, or the fill spreads over the surroundings and the
  // mask takes those in.
  easel.p().floodFill(site.left + 10, site.y, kSiteColour, kSiteColour);
  Mask m = maskOfScratch(easel, kSiteColour);
  easel.use(before);
  return m;
}

// A breadth-first search from all edge pixels at once: the first visit to a pixel comes by a
// shortest path, so its depth is never revised.
std::vector<int> depthInto(const Mask& solid, int cap) {
  std::vector<int> depth(kPagePixels, 0);
  std::deque<std::pair<int, int>> queue;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!solid.at(x, y)) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1 && !edge; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The page's own border does not count as outside.
          if (nx < 0 || ny < 0 || nx >= kScreenWidth || ny >= kScreenHeight) continue;
          if (!solid.at(nx, ny)) edge = true;
        }
      if (edge) {
        depth[static_cast<std::size_t>(y * kScreenWidth + x)] = 1;
        queue.emplace_back(x, y);
      }
    }
  while (!queue.empty()) {
    const auto [x, y] = queue.front();
    queue.pop_front();
    const int d = depthAt(depth, x, y);
    // Pixels at the cap are not expanded. Those further in stay 0 until the last loop gives them
    // the cap too: with cap 3, a long strip 7 pixels wide reads 1 2 3 3 3 2 1 across.
    if (d >= cap) continue;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        // This must come before the indexing below, because the mask reads as clear off the page
        // and so keeps the index in range.
        if (!solid.at(nx, ny)) continue;
        auto& cell = depth[static_cast<std::size_t>(ny * kScreenWidth + nx)];
        if (cell == 0) {
          cell = d + 1;
          queue.emplace_back(nx, ny);
        }
      }
  }
  // Solid pixels that no edge reaches (a page full of ground) lie deepest.
  for (std::size_t i = 0; i < kPagePixels; ++i)
    if (solid.bits[i] && depth[i] == 0) depth[i] = cap;
  return depth;
}

float smoothNoise(float x, float y, float scale, std::uint32_t seed) {
  const float fx = x / scale, fy = y / scale;
  // Rounding down, not towards zero, keeps the fractions below in 0 to 1 for negative coordinates
  // as well.
  const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
  const float tx = fx - static_cast<float>(ix), ty = fy - static_cast<float>(iy);
  // The curve is flat at 0 and 1, so the slope does not jump where lattice cells meet; 0.25
  // becomes about 0.16.
  const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
  const float a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
  const float c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Dividing by the summed weights keeps the range: three octaves weigh 1, 0.5 and 0.25, for a total
// of 1.75. At least one octave is needed, or that total is 0.
float fractalNoise(float x, float y, float scale, int octaves, std::uint32_t seed) {
  float sum = 0, weight = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * smoothNoise(x, y, scale, seed + static_cast<std::uint32_t>(o) * 101u);
    total += weight;
    weight *= 0.5f;
    scale *= 0.5f;
  }
  return sum / total;
}

float stoneHeight(float x, float y, float w, float h, std::uint32_t seed) {
  // Each cell of a w x h grid holds one point, jittered within it; the
  // border lies halfway between the nearest and the second nearest point.
  const float gx = x / w, gy = y / h;
  const int ix = static_cast<int>(std::floor(gx)), iy = static_cast<int>(std::floor(gy));
  float first = 1e9f, second = 1e9f;
  for (int j = iy - 1; j <= iy + 1; ++j)
    for (int i = ix - 1; i <= ix + 1; ++i) {
      const float px = (static_cast<float>(i) + 0.15f + 0.7f * lattice(i, j, seed)) * w;
      const float py = (static_cast<float>(j) + 0.15f + 0.7f * lattice(i, j, seed + 1)) * h;
      const float d = std::hypot(px - x, py - y);
      if (d < first) {
        second = first;
        first = d;
      } else if (d < second) {
        second = d;
      }
    }
  // On the line between two points 10 apart, a pixel 3 from one and 7 from the other gets 2, its
  // distance to the midpoint.
  return 0.5f * (second - first);
}

float Relief::facing(int x, int y, Light light) const {
  const float dx = (at(x + 1, y) - at(x - 1, y)) * 0.5f, dy = (at(x, y + 1) - at(x, y - 1)) * 0.5f;
  // The normal leans away from rising ground. Where height grows by 1 per pixel to the right, it
  // is (-1, 0, 1), and light from that direction gives 1.
  const float nx = -dx, ny = -dy, nz = 1.0f;
  const float n = std::sqrt(nx * nx + ny * ny + nz * nz);
  const float l = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
  return std::max(0.0f, (nx * light.x + ny * light.y + nz * light.z) / (n * l));
}

bool Relief::inShadow(int x, int y, Light light, int reach) const {
  // Step one pixel at a time along the light's direction across the page;
  // the ray climbs by the light's height over its run.
  const float run = std::sqrt(light.x * light.x + light.y * light.y);
  // Light from straight above casts no shadow, and its zero run could not be divided by.
  if (run == 0) return false;
  const float sx = light.x / run, sy = light.y / run, climb = light.z / run;
  const float h = at(x, y);
  for (int t = 1; t <= reach; ++t) {
    const int px = static_cast<int>(std::lround(static_cast<float>(x) + sx * static_cast<float>(t)));
    const int py = static_cast<int>(std::lround(static_cast<float>(y) + sy * static_cast<float>(t)));
    // Stop here, since at() clamps and would go on repeating the border height beyond the page.
    if (px < 0 || py < 0 || px >= kScreenWidth || py >= kScreenHeight) return false;
    if (at(px, py) > h + climb * static_cast<float>(t)) return true;
  }
  return false;
}

int dithered(float lightness, int x, int y, std::initializer_list<int> ramp, float sharpness) {
  return rampColour(lightness, kBayer[y & 3][x & 3], ramp, sharpness);
}

int clustered(float lightness, int x, int y, std::initializer_list<int> ramp, float sharpness) {
  // The threshold is a fine noise, stretched a little down the page, in
  // place of a repeating matrix: where two colours mix, the lighter one lies
  // in irregular clumps and short strokes, as placed by hand, and no grid
  // shows.
  const float n = smoothNoise(static_cast<float>(x), static_cast<float>(y) * 0.7f, 1.7f, 91);
  // Stretches the noise about its middle: values below about 0.27 become 0 and those above about
  // 0.73 become 1, so the extreme thresholds occur often enough.
  const float spread = std::clamp((n - 0.5f) * 2.2f + 0.5f, 0.0f, 1.0f);
  // The factor just under 16 keeps the threshold at 15 or less, so a full fraction still lifts
  // every pixel.
  return rampColour(lightness, static_cast<int>(spread * 15.99f), ramp, sharpness);
}

void paintStars(Easel& easel, Dice& dice, const Mask& keepOut, int margin, int x1, int y1, int x2, int y2,
                int count) {
  auto clear = [&](int x, int y, int reach) {
    for (int dy = -reach; dy <= reach; ++dy)
      for (int dx = -reach; dx <= reach; ++dx)
        if (keepOut.at(x + dx, y + dy)) return false;
    return easel.at(x, y) == 0;
  };
  // The count is of attempts: a star that finds no room is dropped, not retried. All three dice
  // are thrown before any test, so a changed mask leaves the later stars' throws as they were.
  for (int i = 0; i < count; ++i) {
    const int x = dice.between(x1, x2), y = dice.between(y1, y2);
    const int kind = dice.below(100);
    if (kind < 3) {
      // A large star with short rays.
      if (!clear(x, y, margin + 2) || x - 2 < x1 || x + 2 > x2 || y - 2 < y1 || y + 2 > y2) continue;
      easel.plot(x, y, 15);
      for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) easel.plot(x + dx, y + dy, 7);
      if (kind == 0)
        for (const auto& [dx, dy] : {std::pair{2, 0}, {-2, 0}, {0, 2}, {0, -2}}) easel.plot(x + dx, y + dy, 8);
      continue;
    }
    if (!clear(x, y, margin)) continue;
    int colour = 8;
    // The bounds are cumulative, so their order matters: 3 to 11 give colour 15, 18 to 39 give 7,
    // and 48 upwards keeps the faint 8.
    if (kind < 12) colour = 15;
    else if (kind < 14) colour = 11;
    else if (kind < 16) colour = 14;
    else if (kind < 18) colour = 9;
    else if (kind < 40) colour = 7;
    else if (kind < 48) colour = 3;
    easel.plot(x, y, colour);
  }
}

}  // namespace krav::art
