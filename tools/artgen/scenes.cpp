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

// How a crater changes the lightness at (x, y): its bowl is dark on the side
// away from the sun (upper left) and bright on the far wall, its rim catches
// the light on the upper left.
float craterLight(const Crater& c, int x, int y, float lightness) {
  const float u = (static_cast<float>(x) - c.cx) / c.rx, v = (static_cast<float>(y) - c.cy) / c.ry;
  const float r2 = u * u + v * v;
  if (r2 <= 1.0f) {
    const float facing = clamp01((u + v) * 0.5f + 0.5f);
    return 0.3f + 0.45f * facing * facing;
  }
  if (r2 <= 1.7f) {
    const float side = -(u + v) * 0.5f;
    return lightness + (side > 0 ? 0.3f * side : 0.1f * side);
  }
  return lightness;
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

// The lunar ground seen edge-on from orbit: a bright limb, grey regolith that
// darkens with depth, dark seas and craters foreshortened to flat ellipses.
void paintMoonGround(Easel& easel, const Mask& ground, Dice& dice, std::uint32_t seed) {
  const auto depth = depthInto(ground, 80);
  const auto craters = placeCraters(dice, ground, depth, 2500, 5, 24, 0.34f, 2, 180);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!ground.at(x, y)) continue;
      const int d = depthAt(depth, x, y);
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      // Sunlit near the limb, greyer further in.
      float l = 0.5f - 0.22f * smooth(static_cast<float>(d) / 40.0f);
      // Terraces that follow the limb: a lit lip, then the shade under the next.
      const float wobble = smoothNoise(fx, fy, 14, seed + 11) * 5.0f;
      const float period = 8.0f + 4.0f * smooth(static_cast<float>(d) / 60.0f);
      const float phase = std::fmod(static_cast<float>(d) + wobble, period);
      if (d > 4) {
        if (phase < 1.5f) l += 0.3f;
        else if (phase < 3.5f) l += 0.12f;
        else if (phase > period - 3.0f) l -= 0.25f;
      }
      const float sea = smoothNoise(fx, fy * 2.4f, 40, seed);
      if (sea > 0.55f) l -= 0.8f * (sea - 0.55f);
      l += (smoothNoise(fx, fy * 2.5f, 11, seed + 7) - 0.5f) * 0.12f;
      for (const auto& c : craters) l = craterLight(c, x, y, l);
      // The limb itself: a sunlit rim where the ground faces up.
      if (d <= 2 && !ground.at(x, y - d - 1) && !ground.at(x, y - 1 - (d == 2))) l = std::max(l, d == 1 ? 1.0f : 0.86f);
      easel.plot(x, y, dithered(l, x, y, {8, 7, 15}, 2.2f));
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

// A landing site as a flat-topped rock: its top is the outline, what lies
// inside it and the pad, lit from above; its sides drop from the top's lower
// edge to `floorAt`, spreading by up to `spread` pixels on each side, lit on
// the left and in shade on the right. With `inset` the column is narrower
// than its top (a pillar).
Mask siteTop(Easel& easel, const LandingSite& site) {
  Mask top = siteMask(easel, site);
  for (int y = site.y; y <= site.y + 2; ++y)
    for (int x = site.left; x <= site.right; ++x) top.set(x, y);
  return top;
}

template <class FloorAt>
Mask paintSiteSides(Easel& easel, const Mask& top, FloorAt floorAt, int inset, int spread, std::uint32_t seed,
                    std::initializer_list<int> ramp) {
  Mask painted;
  const Span s = spanOf(top);
  const auto bottom = bottomRows(top);
  const int cx1 = s.x1 + inset, cx2 = s.x2 - inset;
  for (int x = s.x1 - spread; x <= s.x2 + spread; ++x) {
    if (x < 0 || x >= kScreenWidth) continue;
    if (inset > 0 && (x < cx1 || x > cx2)) continue;
    if (spread > 0 && (x == s.x1 - spread || x == s.x2 + spread)) continue;
    const int nearest = std::clamp(x, cx1, cx2);
    const int base = bottom[static_cast<std::size_t>(std::clamp(nearest, s.x1, s.x2))];
    const int own = bottom[static_cast<std::size_t>(x)];
    const int from = x >= cx1 && x <= cx2 ? (own >= 0 ? own : base) + 1 : base + 1 + 2 * std::abs(x - nearest);
    const int to = floorAt(x);
    const float across = static_cast<float>(x - (s.x1 - spread)) / static_cast<float>(s.x2 - s.x1 + 2 * spread);
    for (int y = from; y <= to; ++y) {
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float l = 0.72f - 0.62f * across;
      l += (smoothNoise(fx * 3.0f, fy * 0.4f, 6, seed) - 0.5f) * 0.3f;
      if (y == from) l += 0.25f;
      easel.plot(x, y, dithered(l, x, y, ramp, 1.6f));
      painted.set(x, y);
    }
  }
  return painted;
}

void paintSiteTop(Easel& easel, const Mask& top, std::uint32_t seed, std::initializer_list<int> ramp) {
  const Span s = spanOf(top);
  for (int y = s.y1; y <= s.y2; ++y)
    for (int x = s.x1; x <= s.x2; ++x) {
      if (!top.at(x, y)) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float l = 0.78f + (smoothNoise(fx, fy * 2.0f, 4, seed + 1) - 0.5f) * 0.3f;
      if (!top.at(x, y - 1)) l = 0.95f;
      easel.plot(x, y, dithered(l, x, y, ramp, 1.6f));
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

// The surface landing scene: the floor of the crater seen from inside it,
// its far wall dark against the stars, and the five landing sites as rocks
// whose flat tops carry the pads.
void surface(Easel& easel, const GridSet& art) {
  easel.use(kSurfaceScene);
  easel.p().clearPage();
  Dice dice(3);
  // The far wall of the crater, higher at the sides where it curves round,
  // and a nearer line of hills; both lit on the slopes that face the sun on
  // the left, the far one blue with distance.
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
  auto ridge = [&](const std::vector<int>& profile, std::initializer_list<int> ramp, float lit, float shade,
                   float haze, float gullies, std::uint32_t seed) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const int xl = std::max(0, x - 2), xr = std::min(kScreenWidth - 1, x + 2);
      const float rise = static_cast<float>(profile[static_cast<std::size_t>(xl)] - profile[static_cast<std::size_t>(xr)]);
      const float facing = clamp01(0.5f + rise * 0.25f);
      for (int y = profile[static_cast<std::size_t>(x)]; y < kScreenHeight; ++y) {
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        const float below = fy - static_cast<float>(profile[static_cast<std::size_t>(x)]);
        // Gullies run down the slopes; they blur into haze further down.
        const float gully = smoothNoise(fx * 0.9f + fy * 0.35f, fy * 0.12f, 6, seed) - 0.5f;
        float l = shade + (lit - shade) * facing + gully * gullies - haze * smooth(below / 45.0f);
        if (below < 2.0f) l = std::max(l, lit + 0.1f);
        easel.plot(x, y, dithered(l, x, y, ramp, 5.0f));
      }
    }
  };
  ridge(rim, {1, 8, 7}, 0.56f, 0.3f, 0.16f, 0.3f, 38);
  ridge(hills, {1, 8, 7, 15}, 0.64f, 0.4f, 0.08f, 0.3f, 39);
  // The crater floor in front.
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = floorRow[static_cast<std::size_t>(x)]; y < kScreenHeight; ++y) {
      float l = y == floorRow[static_cast<std::size_t>(x)] ? 0.9f : 0.62f - 0.05f * static_cast<float>(y - 174);
      l += (smoothNoise(static_cast<float>(x), static_cast<float>(y) * 3, 4, 35) - 0.5f) * 0.3f;
      easel.plot(x, y, dithered(l, x, y, {1, 8, 7, 15}, 1.6f));
    }
  paintStars(easel, dice, backdrop, 2, 0, 0, kScreenWidth - 1, 120, 170);
  // Boulders on the floor.
  for (int i = 0; i < 14; ++i) {
    const int bx = dice.between(82, 296), r = dice.between(1, 3);
    const int by = floorRow[static_cast<std::size_t>(bx)] - r + 1;
    for (int y = by - r; y <= by + r; ++y)
      for (int x = bx - r - 1; x <= bx + r + 1; ++x) {
        const float u = static_cast<float>(x - bx) / (static_cast<float>(r) + 1.0f), v = static_cast<float>(y - by) / static_cast<float>(r);
        if (u * u + v * v > 1.0f || y > floorRow[static_cast<std::size_t>(x)]) continue;
        easel.plot(x, y, dithered(0.55f - 0.45f * (u + v), x, y, {8, 7, 15}, 2.0f));
      }
  }
  // The rocks' sides first, with a dark line round all of them, then their
  // tops, so that no neighbour covers a pad.
  std::vector<Mask> tops;
  Mask rocks;
  for (int k = 0; k < 5; ++k) {
    tops.push_back(siteTop(easel, kLandingSites[static_cast<std::size_t>(k)]));
    const Mask sides = paintSiteSides(easel, tops.back(), [&](int x) { return floorRow[static_cast<std::size_t>(x)]; },
                                      0, 12, 60 + static_cast<std::uint32_t>(k), {1, 8, 7, 15});
    for (std::size_t i = 0; i < kPagePixels; ++i) rocks.bits[i] |= sides.bits[i] | tops.back().bits[i];
  }
  outlineShape(easel, rocks, 0);
  for (int k = 0; k < 5; ++k) paintSiteTop(easel, tops[static_cast<std::size_t>(k)], 60 + static_cast<std::uint32_t>(k), {1, 8, 7, 15});
  paintPanel(easel, art, Patch::Landing, false);
}

// The underground landing scene: the cave below the right orbit scene's pit,
// its rock in layers with veins of crystal, lit where the floor faces up, and
// the five landing sites as ledges, slabs and a pillar of rock.
void underground(Easel& easel, const GridSet& art) {
  easel.use(kUndergroundScene);
  easel.p().clearPage();
  Dice dice(6);
  const Mask rock = terrainMask(easel, kUndergroundTerrain);
  const auto depth = depthInto(rock, 60);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!rock.at(x, y)) continue;
      const float fx = static_cast<float>(x), fy = static_cast<float>(y);
      const int d = depthAt(depth, x, y);
      // Layers of rock, bent a little, in bands of grey and brown with crisp
      // edges; the floors that face up catch the light of the craft.
      const float bend = std::sin(fx / 37.0f) * 6.0f + smoothNoise(fx, fy, 23, 63) * 10.0f;
      const float strata = smoothNoise(fx * 0.22f, fy + bend, 5, 61);
      float l = 0.17f + (strata - 0.5f) * 0.8f - 0.1f * smooth(static_cast<float>(d) / 30.0f);
      l = std::min(l + (smoothNoise(fx, fy, 3, 62) - 0.5f) * 0.14f, 0.42f);
      const bool floorFacesUp = d <= 2 && !rock.at(x, y - d);
      if (floorFacesUp) l = d == 1 ? 1.0f : 0.7f;
      else if (d == 1) l = std::max(l, 0.4f);
      easel.plot(x, y, dithered(l, x, y, {8, 6, 7, 15}, 3.5f));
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
    paintSiteSides(easel, top, [&](int x) { return floorUnder(x, site.y); }, pillar ? 5 : 0, pillar ? 0 : 3,
                   70 + static_cast<std::uint32_t>(k), {1, 8, 6, 7, 15});
    paintSiteTop(easel, top, 70 + static_cast<std::uint32_t>(k), {1, 8, 6, 7, 15});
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
