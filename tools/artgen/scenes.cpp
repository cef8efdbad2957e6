// The scenes. Each one is painted over the masks that the game itself makes
// of its terrain string, so that the edge the player sees is the edge the
// craft hits: the two orbit scenes show the moon's limb with space above it,
// the surface landing scene the floor of the crater with the five landing
// sites as flat-topped rocks, the underground scene the cave whose rock
// follows its terrain string to the pixel.
#include "tools/artgen/scenes.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/artgen/easel.h"
#include "tools/artgen/grids.h"
#include "tools/artgen/panel.h"
#include "tools/artgen/scene_data.h"
#include "tools/artgen/shading.h"

namespace krav::art {
namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float smooth(float v) {
  v = clamp01(v);
  return v * v * (3 - 2 * v);
}

struct Crater {
  float cx, cy, rx, ry;
};

// A crater seen from above at a slant, lit from the upper left, as a colour
// of {8, 7, 15}: the wall nearer the light lies in shadow, the floor in half
// light, the far wall and its rim catch the sun; just outside, the lip on
// the light's side is lit. -1 where (x, y) is not part of the crater.
int craterColour(const Crater& c, int x, int y) {
  const float u = (static_cast<float>(x) + 0.5f - c.cx) / c.rx, v = (static_cast<float>(y) + 0.5f - c.cy) / c.ry;
  const float r = std::sqrt(u * u + v * v);
  // How far along the light's way through the crater (x, y) lies: -1 on the
  // side of the light, 1 on the far side.
  const float away = r > 0 ? (0.6f * u + 0.8f * v) / r : 0.0f;
  if (r <= 1.0f) {
    if (away < -0.15f && r > 0.25f) return 8;                 // the near wall's shadow
    if (away > 0.35f && r > 0.55f) return r > 0.8f ? 15 : 7;  // the far wall, its rim brightest
    return away < 0.1f ? 8 : 7;                                // the floor, half in the light
  }
  if (r <= 1.3f && away < -0.4f) return 7;  // the lip that faces the light
  return -1;
}

// Craters wholly inside the ground, at least `minDepth` below its edge.
std::vector<Crater> placeCraters(Dice& dice, const Mask& ground, const std::vector<int>& depth, int tries,
                                 int minWidth, int maxWidth, float flat, int minDepth, int maxY) {
  std::vector<Crater> craters;
  for (int t = 0; t < tries; ++t) {
    const float rx = static_cast<float>(dice.between(minWidth, maxWidth)) / 2.0f;
    const float ry = std::max(1.5f, rx * flat);
    const float cx = static_cast<float>(dice.between(0, kScreenWidth - 1));
    const float cy = static_cast<float>(dice.between(0, maxY));
    bool fits = true;
    for (int y = static_cast<int>(cy - ry * 1.3f) - 1; y <= static_cast<int>(cy + ry * 1.3f) + 1 && fits; ++y)
      for (int x = static_cast<int>(cx - rx * 1.3f) - 1; x <= static_cast<int>(cx + rx * 1.3f) + 1; ++x)
        if (!ground.at(x, y) || depthAt(depth, x, y) < minDepth) {
          fits = false;
          break;
        }
    for (const auto& c : craters)
      if (std::abs(c.cx - cx) < (c.rx + rx) * 0.9f && std::abs(c.cy - cy) < (c.ry + ry) * 1.1f) fits = false;
    if (fits) craters.push_back({cx, cy, rx, ry});
  }
  return craters;
}

// The lunar ground seen edge-on from orbit: a sunlit limb where the ground
// faces the light (upper left), grey regolith that darkens with depth, dark
// seas and craters foreshortened to flat ellipses, mixed in clumps.
void paintMoonGround(Easel& easel, const Mask& ground, Dice& dice, std::uint32_t seed) {
  const auto depth = depthInto(ground, 80);
  const auto craters = placeCraters(dice, ground, depth, 2500, 7, 26, 0.42f, 3, 180);
  const auto depthOr = [&](int x, int y) {
    return ground.at(x, y) ? depthAt(depth, std::clamp(x, 0, kScreenWidth - 1), std::clamp(y, 0, kScreenHeight - 1)) : 0;
  };
  // Broad swells of the ground, lit from the upper left.
  Relief swell;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (ground.at(x, y))
        swell.set(x, y, 14.0f * fractalNoise(static_cast<float>(x), static_cast<float>(y) * 2.2f, 36, 3, seed + 3));
  constexpr Light kHigh{-0.6f, -0.8f, 0.9f};
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!ground.at(x, y)) continue;
      const int d = depthAt(depth, x, y);
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Sunlit near the limb, greyer further in, brighter on the swells'
      // slopes that face the light.
      float l = 0.5f - 0.3f * smooth(static_cast<float>(d) / 45.0f) + 0.45f * (swell.facing(x, y, kHigh) - 0.8f);
      const float sea = smoothNoise(fx, fy * 2.4f, 40, seed);
      if (sea > 0.52f) l -= 1.2f * (sea - 0.52f);
      int colour = clustered(l, x, y, {8, 7, 15}, 1.6f);
      // The limb: lit where the ground faces the light, plain where it turns
      // away, so that the edge is no drawn line.
      if (d <= 2) {
        const float nx = static_cast<float>(depthOr(x - 2, y) - depthOr(x + 2, y));
        const float ny = static_cast<float>(depthOr(x, y - 2) - depthOr(x, y + 2));
        const float n = std::hypot(nx, ny);
        const float facing = n > 0 ? (-0.6f * nx - 0.8f * ny) / n : 0.0f;
        if (facing > 0.3f) colour = d == 1 && facing > 0.6f ? 15 : 7;
      }
      for (const auto& c : craters) {
        const int own = craterColour(c, x, y);
        if (own >= 0) colour = own;
      }
      easel.plot(x, y, colour);
    }
}

// A band of faint far stars across the sky, thick in its middle.
void paintStarBand(Easel& easel, Dice& dice, const Mask& keepOut, float x0, float y0, float slope, float width,
                   int count) {
  for (int i = 0; i < count; ++i) {
    const int x = dice.below(kScreenWidth);
    // Two draws make a rough bell curve across the band.
    const float across = (static_cast<float>(dice.below(1000) + dice.below(1000)) / 1000.0f - 1.0f) * width;
    const int y = static_cast<int>(y0 + (static_cast<float>(x) - x0) * slope + across);
    if (y < 0 || y > panel::kViewBottom) continue;
    bool clear = easel.at(x, y) == 0;
    for (int dy = -3; dy <= 3 && clear; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (keepOut.at(x + dx, y + dy)) clear = false;
    if (!clear) continue;
    const int pick = dice.below(10);
    easel.plot(x, y, pick < 6 ? 8 : pick < 8 ? 1 : pick < 9 ? 7 : 9);
  }
}

void sky(Easel& easel, Dice& dice, const Mask& keepOut, int count) {
  paintStars(easel, dice, keepOut, 3, 0, 0, kScreenWidth - 1, panel::kViewBottom, count);
}

void leftOrbit(Easel& easel, const GridSet& art, const std::filesystem::path& assets) {
  easel.use(kLeftOrbitScene);
  easel.p().clearPage();
  Dice dice(4);
  const Mask ground = terrainMask(easel, kLeftOrbitTerrain);
  paintMoonGround(easel, ground, dice, 41);
  const GridSet skyArt = readGrids(assets / "sky.txt");
  plotGrid(easel, gridNamed(skyArt, "earth"), 250, 28);
  Mask keepOut = ground;
  for (int y = 20; y <= 56; ++y)
    for (int x = 244; x <= 280; ++x) keepOut.set(x, y);
  sky(easel, dice, keepOut, 260);
  paintPanel(easel, art, Patch::Orbit, true);
}

void rightOrbit(Easel& easel, const GridSet& art) {
  easel.use(kRightOrbitScene);
  easel.p().clearPage();
  Dice dice(5);
  const Mask ground = terrainMask(easel, kRightOrbitTerrain);
  paintMoonGround(easel, ground, dice, 52);
  paintStarBand(easel, dice, ground, 0, 30, 0.45f, 26, 900);
  sky(easel, dice, ground, 260);
  paintPanel(easel, art, Patch::Orbit, false);
}

// The lowest row of a mask in each column, or -1.
std::vector<int> bottomRows(const Mask& m) {
  std::vector<int> bottom(kScreenWidth, -1);
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = 0; y < kScreenHeight; ++y)
      if (m.at(x, y)) bottom[static_cast<std::size_t>(x)] = y;
  return bottom;
}

struct Span {
  int x1 = kScreenWidth, x2 = -1, y1 = kScreenHeight, y2 = -1;
};
Span spanOf(const Mask& m) {
  Span s;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      if (m.at(x, y)) {
        s.x1 = std::min(s.x1, x);
        s.x2 = std::max(s.x2, x);
        s.y1 = std::min(s.y1, y);
        s.y2 = std::max(s.y2, y);
      }
  return s;
}

// The sun of the surface scene stands low in the upper left, a little in
// front of the crater's far wall; the cave takes its light from the pit above
// it, a little from the left, and its walls from the upper left. Lit faces
// turn to the left, shadows fall to the right.
constexpr Light kSun{-0.8f, -0.42f, 0.5f};
constexpr Light kPitLight{-0.35f, -1.0f, 0.55f};
constexpr Light kCaveLight{-0.75f, -0.6f, 0.45f};

// A landing site's top: its outline, what lies inside it and the pad.
Mask siteTop(Easel& easel, const LandingSite& site) {
  Mask top = siteMask(easel, site);
  for (int y = site.y; y <= site.y + 2; ++y)
    for (int x = site.left; x <= site.right; ++x) top.set(x, y);
  return top;
}

// A landing site as a rock: its flat top carries the pad; its body drops from
// the top's lower edge to `floorAt`, spreading by up to `spread` pixels on each
// side, or narrower than the top by `inset` (a pillar). The body is shaded as
// a rounded mass with ledges and cracks under `light`: lit on the side that
// faces it, in deep shade on the other. Returns the body.
template <class FloorAt>
Mask paintRockBody(Easel& easel, const Mask& top, FloorAt floorAt, int inset, int spread, std::uint32_t seed,
                   std::initializer_list<int> ramp, Light light) {
  Mask body;
  Relief relief;
  const Span s = spanOf(top);
  const auto bottom = bottomRows(top);
  const int cx1 = s.x1 + inset, cx2 = s.x2 - inset;
  const float mid = 0.5f * static_cast<float>(s.x1 + s.x2);
  const float half = 0.5f * static_cast<float>(s.x2 - s.x1) + static_cast<float>(spread) + 1.0f;
  for (int x = s.x1 - spread; x <= s.x2 + spread; ++x) {
    if (x < 0 || x >= kScreenWidth) continue;
    if (inset > 0 && (x < cx1 || x > cx2)) continue;
    if (spread > 0 && (x == s.x1 - spread || x == s.x2 + spread)) continue;
    const int nearest = std::clamp(x, cx1, cx2);
    const int base = bottom[static_cast<std::size_t>(std::clamp(nearest, s.x1, s.x2))];
    const int own = bottom[static_cast<std::size_t>(x)];
    const int from = x >= cx1 && x <= cx2 ? (own >= 0 ? own : base) + 1 : base + 1 + 2 * std::abs(x - nearest);
    const int to = floorAt(x);
    const float fx = static_cast<float>(x);
    const float u = std::clamp((fx - mid) / (inset > 0 ? 0.5f * static_cast<float>(cx2 - cx1) + 1.0f : half), -1.0f, 1.0f);
    for (int y = from; y <= to; ++y) {
      const float fy = static_cast<float>(y);
      // A rounded mass, ledges every few rows and vertical cracks.
      float h = 24.0f * std::sqrt(1.0f - 0.92f * u * u);
      h += 1.0f * smooth(std::fmod(fy + 40.0f + smoothNoise(fx, 0, 9, seed) * 3.0f, 6.0f) / 6.0f);
      h += (fractalNoise(fx * 1.2f, fy * 0.5f, 7, 3, seed + 3) - 0.5f) * 3.0f;
      relief.set(x, y, h);
      body.set(x, y);
    }
  }
  for (int y = s.y1; y < kScreenHeight; ++y)
    for (int x = std::max(0, s.x1 - spread); x <= std::min(kScreenWidth - 1, s.x2 + spread); ++x) {
      if (!body.at(x, y)) continue;
      float l = 0.08f + 0.95f * relief.facing(x, y, light);
      // The rim under the top catches the light, the foot sits in its own shade.
      if (!body.at(x, y - 1)) l += 0.2f;
      if (!body.at(x, y + 1)) l -= 0.15f;
      easel.plot(x, y, dithered(l, x, y, ramp, 1.8f));
    }
  return body;
}

// A rock's flat top, lit from above with a bright front edge, and a landing
// light at each end of its pad.
void paintRockTop(Easel& easel, const Mask& top, const LandingSite& site, std::uint32_t seed,
                  std::initializer_list<int> ramp) {
  const Span s = spanOf(top);
  for (int y = s.y1; y <= s.y2; ++y)
    for (int x = s.x1; x <= s.x2; ++x) {
      if (!top.at(x, y)) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float l = 0.74f + (smoothNoise(fx, fy * 2.0f, 4, seed + 1) - 0.5f) * 0.25f - 0.25f * (fx - static_cast<float>(s.x1)) / static_cast<float>(std::max(1, s.x2 - s.x1));
      if (!top.at(x, y - 1)) l = 0.97f;
      if (!top.at(x, y + 1)) l -= 0.2f;
      easel.plot(x, y, dithered(l, x, y, ramp, 1.8f));
    }
  for (const int x : {site.left, site.right}) {
    easel.plot(x, site.y, 14);
    easel.plot(x, site.y + 1, 6);
  }
}

// A dark line round a shape, where it meets the picture behind it.
void outlineShape(Easel& easel, const Mask& shape, int colour) {
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (shape.at(x, y)) continue;
      if (shape.at(x - 1, y) || shape.at(x + 1, y) || shape.at(x, y - 1) || shape.at(x, y + 1)) easel.plot(x, y, colour);
    }
}

// Whether a ray from (x, y) towards the light meets `solid` within `reach`.
bool shadowOf(const Mask& solid, int x, int y, Light light, int reach) {
  const float run = std::sqrt(light.x * light.x + light.y * light.y);
  for (int t = 1; t <= reach; ++t) {
    const float ft = static_cast<float>(t);
    const int px = static_cast<int>(std::lround(static_cast<float>(x) + light.x / run * ft));
    const int py = static_cast<int>(std::lround(static_cast<float>(y) + light.y / run * ft * 0.6f));
    if (solid.at(px, py)) return true;
  }
  return false;
}

// A mountain face seen from the front: broad buttresses and the spurs on them
// (ridged noise), lit by the sun, with the shadows the spurs cast to their
// right within `shadowReach` (none for a far face), its tones mixed in clumps.
// `top` gives its crest row in each column; `lift` and `contrast` set how far
// away it looks.
void paintMountainFace(Easel& easel, const std::vector<int>& top, int bottom, float relief, float scale,
                       std::uint32_t seed, std::initializer_list<int> ramp, float lift, float contrast,
                       int shadowReach) {
  Relief face;
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = top[static_cast<std::size_t>(x)]; y <= bottom; ++y) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float n = fractalNoise(fx, fy * 0.9f, scale, 3, seed);
      const float ridged = 1.0f - std::abs(2.0f * n - 1.0f);
      const float below = fy - static_cast<float>(top[static_cast<std::size_t>(x)]);
      // Broad buttresses, spurs on them, and a face that leans back towards
      // its crest.
      const float broad = smoothNoise(fx, fy * 0.7f, scale * 2.5f, seed + 5);
      face.set(x, y, relief * (ridged + 1.6f * broad) + 0.35f * below);
    }
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = top[static_cast<std::size_t>(x)]; y <= bottom; ++y) {
      float l = lift + contrast * face.facing(x, y, kSun);
      if (shadowReach > 0 && face.inShadow(x, y, kSun, shadowReach)) l = lift * 0.5f;
      // The crest catches the light where it faces the sun.
      const int xl = std::max(0, x - 1), xr = std::min(kScreenWidth - 1, x + 1);
      if (y == top[static_cast<std::size_t>(x)] && top[static_cast<std::size_t>(xl)] >= top[static_cast<std::size_t>(xr)])
        l = std::max(l, lift + contrast);
      easel.plot(x, y, clustered(l, x, y, ramp, 2.5f));
    }
}

// The surface landing scene: the floor of the crater seen from inside it,
// its far wall against the stars and a nearer line of hills, lit by a low sun
// on the left that throws black shadows to the right, and the five landing
// sites as mesas whose flat tops carry the pads.
void surface(Easel& easel, const GridSet& art) {
  easel.use(kSurfaceScene);
  easel.p().clearPage();
  Dice dice(3);
  // The far wall of the crater, higher at the sides where it curves round,
  // a nearer line of hills, and the floor.
  std::vector<int> rim(kScreenWidth), hills(kScreenWidth), floorRow(kScreenWidth);
  for (int x = 0; x < kScreenWidth; ++x) {
    const float fx = static_cast<float>(x), c = (fx - 160.0f) / 160.0f;
    rim[static_cast<std::size_t>(x)] = static_cast<int>(80.0f - 36.0f * c * c + (smoothNoise(fx, 0, 23, 31) - 0.5f) * 26.0f +
                                                        (smoothNoise(fx, 0, 5, 32) - 0.5f) * 7.0f);
    hills[static_cast<std::size_t>(x)] = static_cast<int>(122.0f + (smoothNoise(fx, 0, 31, 36) - 0.5f) * 34.0f +
                                                          (smoothNoise(fx, 0, 7, 37) - 0.5f) * 8.0f);
    floorRow[static_cast<std::size_t>(x)] = 174 + static_cast<int>(smoothNoise(fx, 0, 17, 33) * 3.0f);
  }
  Mask backdrop;
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = rim[static_cast<std::size_t>(x)]; y < kScreenHeight; ++y) backdrop.set(x, y);
  // Far away the wall is dim and soft (no white); the hills are nearer and
  // sharper.
  paintMountainFace(easel, rim, kScreenHeight - 1, 14.0f, 30.0f, 38, {0, 8, 7}, 0.18f, 0.6f, 0);
  paintMountainFace(easel, hills, kScreenHeight - 1, 8.0f, 22.0f, 39, {0, 8, 7, 15}, 0.12f, 0.72f, 16);
  paintStars(easel, dice, backdrop, 2, 0, 0, kScreenWidth - 1, 120, 170);

  // The rocks first, for their masks: their shadows fall on the floor.
  std::vector<Mask> tops;
  Mask rocks;
  const auto floorAt = [&](int x) { return floorRow[static_cast<std::size_t>(x)]; };
  for (int k = 0; k < 5; ++k) {
    tops.push_back(siteTop(easel, kLandingSites[static_cast<std::size_t>(k)]));
    const Mask body = paintRockBody(easel, tops.back(), floorAt, 0, 12, 60 + static_cast<std::uint32_t>(k),
                                    {0, 8, 7, 15}, kSun);
    for (std::size_t i = 0; i < kPagePixels; ++i) rocks.bits[i] |= body.bits[i] | tops.back().bits[i];
  }
  // The crater floor in front: fine grit, brighter at its lip, and the
  // rocks' long shadows.
  Relief grit;
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = floorRow[static_cast<std::size_t>(x)]; y < kScreenHeight; ++y)
      grit.set(x, y, fractalNoise(static_cast<float>(x), static_cast<float>(y) * 2.5f, 6, 2, 35) * 3.0f);
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = floorRow[static_cast<std::size_t>(x)]; y < kScreenHeight; ++y) {
      if (rocks.at(x, y)) continue;
      float l = 0.5f + 0.45f * grit.facing(x, y, kSun) - 0.04f * static_cast<float>(y - 174);
      if (y == floorRow[static_cast<std::size_t>(x)]) l += 0.25f;
      if (shadowOf(rocks, x, y, kSun, 46)) l = 0.06f;
      easel.plot(x, y, dithered(l, x, y, {0, 8, 7, 15}, 1.8f));
    }
  // Boulders on the floor, round, lit on the upper left, each with a short
  // shadow to its right.
  for (int i = 0; i < 16; ++i) {
    const int bx = dice.between(82, 296), r = dice.between(1, 3);
    const int by = floorRow[static_cast<std::size_t>(bx)] - r + 1;
    if (rocks.at(bx, by) || rocks.at(bx - r - 2, by) || rocks.at(bx + 2 * r + 3, by)) continue;
    for (int x = bx + r; x <= bx + 2 * r + 2; ++x) easel.plot(x, by + r, 0);
    for (int y = by - r; y <= by + r; ++y)
      for (int x = bx - r - 1; x <= bx + r + 1; ++x) {
        const float u = static_cast<float>(x - bx) / (static_cast<float>(r) + 1.0f), v = static_cast<float>(y - by) / static_cast<float>(r);
        if (u * u + v * v > 1.0f || y > floorRow[static_cast<std::size_t>(x)]) continue;
        easel.plot(x, y, dithered(0.5f - 0.55f * (u + 0.6f * v), x, y, {0, 8, 7, 15}, 2.0f));
      }
  }
  // Each rock painted again over what came after it, its dark outline, then
  // the tops, so that no neighbour covers a pad.
  for (int k = 0; k < 5; ++k)
    paintRockBody(easel, tops[static_cast<std::size_t>(k)], floorAt, 0, 12, 60 + static_cast<std::uint32_t>(k),
                  {0, 8, 7, 15}, kSun);
  outlineShape(easel, rocks, 0);
  for (int k = 0; k < 5; ++k)
    paintRockTop(easel, tops[static_cast<std::size_t>(k)], kLandingSites[static_cast<std::size_t>(k)],
                 60 + static_cast<std::uint32_t>(k), {8, 7, 15});
  paintPanel(easel, art, Patch::Landing, false);
}

// The underground landing scene: the cave below the right orbit scene's pit.
// Its rock is a mass of broad buttresses and ledges in layers, rounded off
// where it meets the cave and lit from one side, the upper left, through the
// pit: the faces turned to the light are bright, the ones turned away sink
// into shade, and the rock darkens the deeper it lies; veins of crystal
// glint in it, and the five landing sites are ledges, slabs and a pillar of
// rock.
void underground(Easel& easel, const GridSet& art) {
  easel.use(kUndergroundScene);
  easel.p().clearPage();
  Dice dice(6);
  const Mask rock = terrainMask(easel, kUndergroundTerrain);
  const auto depth = depthInto(rock, 60);
  // Stones, flatter and larger along the layers, each a rounded lump with a
  // crack round it (the far wall is built of them; in the rock in front they
  // are only its layering).
  const auto stones = [](float fx, float fy, std::uint32_t seed) {
    const float bend = std::sin(fx / 37.0f) * 5.0f + smoothNoise(fx, fy, 29, seed + 2) * 8.0f;
    const float lump = std::min(stoneHeight(fx, fy + bend, 15, 8, seed), 3.5f);
    return 2.2f * std::sqrt(lump) + (smoothNoise(fx, fy, 3, seed + 1) - 0.5f) * 1.2f;
  };
  Relief relief;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!rock.at(x, y)) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float d = static_cast<float>(depthAt(depth, x, y));
      relief.set(x, y, 18.0f * (1.0f - std::exp(-d / 9.0f)) + 9.0f * fractalNoise(fx, fy * 1.3f, 60, 2, 62) +
                           0.25f * stones(fx, fy, 61));
    }
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!rock.at(x, y)) continue;
      const int d = depthAt(depth, x, y);
      // The light fades with the distance from the pit and into the rock.
      const float fromPit = static_cast<float>(y) / 200.0f;
      float l = (0.04f + 0.95f * relief.facing(x, y, kCaveLight)) * (1.0f - 0.35f * fromPit);
      l -= 0.2f * smooth(static_cast<float>(d) / 40.0f);
      const bool floorFacesUp = d <= 2 && !rock.at(x, y - d);
      if (floorFacesUp) l = std::max(l, d == 1 ? 0.95f : 0.75f);
      easel.plot(x, y, clustered(l, x, y, {8, 6, 7, 15}, 2.0f));
    }
  // Further back, a second, dim wall follows the rock in front, parted from
  // it by a band of black, never in the open air above a pad.
  Mask open;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) open.set(x, y, !rock.at(x, y));
  const auto away = depthInto(open, 40);
  Mask keepClear;
  for (int k = 5; k < 10; ++k) {
    const LandingSite& site = kLandingSites[static_cast<std::size_t>(k)];
    for (int y = site.y - 18; y <= site.y + 2; ++y)
      for (int x = site.left - 14; x <= site.right + 14; ++x) keepClear.set(x, y);
  }
  // It leans back from the rock in front and is lit from the same side.
  Relief back;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      back.set(x, y, -0.5f * static_cast<float>(depthAt(away, x, y)) + 8.0f * fractalNoise(fx, fy * 1.3f, 30, 2, 68) +
                         0.6f * stones(fx, fy, 66));
    }
  for (int y = 0; y <= panel::kViewBottom; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      const int a = depthAt(away, x, y);
      if (rock.at(x, y) || keepClear.at(x, y) || a < 5) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const float reach = 9.0f + 22.0f * fractalNoise(fx, fy, 40, 2, 67) + 10.0f * fy / 200.0f;
      if (static_cast<float>(a) > reach) continue;
      const float l = (0.02f + 0.9f * back.facing(x, y, kCaveLight)) * (1.0f - 0.4f * fy / 200.0f);
      easel.plot(x, y, clustered(l, x, y, {0, 8}, 2.5f));
    }
  // Veins of crystal deep in the rock.
  for (int i = 0; i < 60; ++i) {
    const int x = dice.below(kScreenWidth), y = dice.below(178);
    if (!rock.at(x, y) || depthAt(depth, x, y) < 4 || depthAt(depth, x, y) > 30) continue;
    const bool cyan = dice.below(3) != 0;
    const int light = cyan ? 11 : 13, dark = cyan ? 3 : 5;
    easel.plot(x, y, light);
    easel.plot(x + 1, y + 1, dark);
    if (dice.below(2)) {
      easel.plot(x - 1, y + 1, dark);
      easel.plot(x, y + 2, dark);
      easel.plot(x + 1, y - 1, light);
    }
  }
  // The floor under each site: the first rock below it.
  auto floorUnder = [&](int x, int from) {
    int y = from;
    while (y < kScreenHeight - 1 && !rock.at(x, y)) ++y;
    return y - 1;
  };
  for (int k = 5; k < 10; ++k) {
    const LandingSite& site = kLandingSites[static_cast<std::size_t>(k)];
    const Mask top = siteTop(easel, site);
    // Site 9 stands on a pillar in the middle of the cave; the others lie on
    // the floor or on the ledge.
    const bool pillar = k == 8;
    paintRockBody(easel, top, [&](int x) { return floorUnder(x, site.y); }, pillar ? 5 : 0, pillar ? 0 : 3,
                  70 + static_cast<std::uint32_t>(k), {0, 6, 7, 15}, kPitLight);
    paintRockTop(easel, top, site, 70 + static_cast<std::uint32_t>(k), {6, 7, 15});
  }
  paintPanel(easel, art, Patch::Landing, false);
}

}  // namespace

ScenePictures scenePictures(Easel& easel, const std::filesystem::path& assets) {
  const GridSet art = readGrids(assets / "panel.txt");
  ScenePictures out;
  surface(easel, art);
  out.surface = easel.pictureText();
  leftOrbit(easel, art, assets);
  out.leftOrbit = easel.pictureText();
  rightOrbit(easel, art);
  out.rightOrbit = easel.pictureText();
  underground(easel, art);
  out.underground = easel.pictureText();
  return out;
}

}  // namespace krav::art
