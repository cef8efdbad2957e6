// The title: the name VORTANEL in chrome letters across the top, a cratered
// moon rising at the bottom right, the Earth beyond it, the craft coming down
// on its flame at the left, and stars; below the words on the left, the key
// that starts a game, in the game's own lettering.
#include "tools/artgen/title.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/krav.h"
#include "game/lettering/lettering.h"
#include "platform/cp850.h"
#include "tools/artgen/easel.h"
#include "tools/artgen/grids.h"
#include "tools/artgen/shading.h"
#include "tools/assetgen/letter_file.h"

namespace krav::art {
namespace {

constexpr const char* kName = "VORTANEL";
constexpr int kNameTop = 5, kLetterGap = 5, kDepth = 4;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The chrome of a letter, row by row from its top: a white sky, blue towards
// a bright horizon, then a golden ground going brown and red.
int chrome(int row, int x) {
  struct Band {
    int until, colour, next;
  };
  static constexpr Band bands[] = {{3, 15, 11}, {7, 11, 9}, {11, 9, 1}, {13, 1, 1}, {14, 15, 15},
                                   {18, 14, 14}, {22, 14, 6}, {26, 6, 4},  {30, 4, 4}};
  for (const auto& b : bands)
    if (row < b.until) {
      // The last row of a band dithers into the next one.
      if (row == b.until - 1 && b.next != b.colour && (x + row) % 2 == 0) return b.next;
      return b.colour;
    }
  return 4;
}

void paintName(Easel& easel, const GridSet& letters) {
  std::vector<Grid> glyphs;
  int width = 0;
  for (const char* c = kName; *c; ++c) {
    glyphs.push_back(doubled(gridNamed(letters, std::string("letter ") + *c)));
    width += glyphs.back().w + (c[1] ? kLetterGap : 0);
  }
  Mask ink;
  int x0 = (kScreenWidth - width) / 2;
  std::vector<int> starts;
  for (const auto& g : glyphs) {
    starts.push_back(x0);
    for (int y = 0; y < g.h; ++y)
      for (int x = 0; x < g.w; ++x)
        if (g.shape(x, y)) ink.set(x0 + x, kNameTop + y);
    x0 += g.w + kLetterGap;
  }
  // Depth: the letters stand out of the picture towards the lower right.
  for (int d = kDepth; d >= 1; --d)
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x)
        if (ink.at(x - d, y - d) && !ink.at(x, y)) easel.plot(x, y, d == 1 ? 9 : d == 2 ? 1 : d == 3 ? 1 : 8);
  // A black line round the letters and their depth keeps them off the stars.
  Mask body = ink;
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x)
      for (int d = 1; d <= kDepth; ++d)
        if (ink.at(x - d, y - d)) body.set(x, y);
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (body.at(x, y)) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (body.at(x + dx, y + dy)) easel.plot(x, y, 0);
    }
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) {
      if (!ink.at(x, y)) continue;
      const int row = y - kNameTop;
      int colour = chrome(row, x);
      // Edges facing the light shine; edges facing away darken.
      if (!ink.at(x - 1, y) || !ink.at(x, y - 1)) colour = row < 14 ? 15 : 14;
      else if (!ink.at(x + 1, y) || !ink.at(x, y + 1)) colour = row < 14 ? 1 : 4;
      easel.plot(x, y, colour);
    }
  // A glint on two letters.
  for (const int k : {1, 6}) {
    const int gx = starts[static_cast<std::size_t>(k)] + 6, gy = kNameTop + 3;
    easel.plot(gx, gy, 15);
    for (int r = 1; r <= 3; ++r) {
      easel.plot(gx - r, gy, r < 3 ? 15 : 7);
      easel.plot(gx + r, gy, r < 3 ? 15 : 7);
      easel.plot(gx, gy - r, r < 2 ? 15 : 7);
      easel.plot(gx, gy + r, r < 2 ? 15 : 7);
    }
  }
}

struct Crater {
  float u, v, r;  // centre on the disc (unit radius) and radius
};

// The moon as a globe lit from the upper left: seas, craters foreshortened
// towards its edge, the night side faint with earthshine.
void paintMoon(Easel& easel, int cx, int cy, int radius) {
  const float lx = -0.62f, ly = -0.5f, lz = 0.6f;
  Dice dice(12);
  std::vector<Crater> craters;
  for (int i = 0; i < 110; ++i) {
    const float u = static_cast<float>(dice.below(2000)) / 1000.0f - 1.0f;
    const float v = static_cast<float>(dice.below(2000)) / 1000.0f - 1.0f;
    const float r = 0.025f + static_cast<float>(dice.below(80)) / 1000.0f * (i < 12 ? 1.6f : 1.0f);
    if (u * u + v * v < 0.9f) craters.push_back({u, v, r});
  }
  for (int y = cy - radius; y <= cy + radius; ++y)
    for (int x = cx - radius; x <= cx + radius; ++x) {
      if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
      const float u = static_cast<float>(x - cx) / static_cast<float>(radius);
      const float v = static_cast<float>(y - cy) / static_cast<float>(radius);
      const float rr = u * u + v * v;
      if (rr > 1.0f) continue;
      const float z = std::sqrt(1.0f - rr);
      const float sun = u * lx + v * ly + z * lz;
      float l = 0.25f + 0.7f * clamp01(sun);
      const float sea = smoothNoise(u * 90.0f, v * 90.0f, 22, 5);
      if (sea > 0.55f) l -= 0.8f * (sea - 0.55f);
      l += (smoothNoise(u * 300.0f, v * 300.0f, 6, 6) - 0.5f) * 0.1f;
      for (const auto& c : craters) {
        // Distance on the globe, stretched across the line of sight near the edge.
        const float cz = std::sqrt(std::max(0.0f, 1.0f - c.u * c.u - c.v * c.v));
        const float du = u - c.u, dv = v - c.v;
        const float radial = (du * c.u + dv * c.v) / std::max(0.05f, std::sqrt(c.u * c.u + c.v * c.v));
        const float across2 = du * du + dv * dv - radial * radial;
        const float d = std::sqrt(std::max(0.0f, across2 + (radial / std::max(cz, 0.2f)) * (radial / std::max(cz, 0.2f))));
        if (d > c.r * 1.35f) continue;
        // Towards the light (1) or away from it (-1), across the crater.
        const float facing = (du * lx + dv * ly) / (std::max(d, 1e-3f) * std::hypot(lx, ly));
        const float lit = clamp01(sun * 2.0f + 0.2f);
        if (d <= c.r) {
          // The wall nearer the light lies in shadow, the floor in half light,
          // the far wall catches the sun and its rim shines.
          if (facing > 0.2f && d > 0.3f * c.r) l = 0.06f;
          else if (facing < -0.35f && d > 0.55f * c.r) l = (d > 0.82f * c.r ? 1.0f : 0.7f) * lit;
          else l = 0.5f * lit + 0.04f;
        } else if (facing > 0.4f) {
          l += 0.25f;  // the lip on the light's side
        }
      }
      int colour;
      if (sun < 0.0f) {
        // Earthshine: the night side barely shows.
        colour = ((x + 2 * y) % 5 == 0 && sun > -0.25f) ? 1 : 0;
      } else {
        colour = dithered(l, x, y, {8, 8, 7, 15}, 1.8f);
      }
      if (rr > 0.985f && sun > 0.05f) colour = 15;
      easel.plot(x, y, colour);
    }
}

// Words in the panel's small capitals, twice as large, centred between x1
// and x2 with their top at y.
void paintTagline(Easel& easel, const GridSet& art, const char* text, int x1, int x2, int y) {
  // The small letters doubled, two columns apart; a blank as wide as a letter of 3.
  constexpr int kGap = 2, kBlank = 8;
  std::vector<Grid> letters;
  int width = -kGap;
  for (const char* c = text; *c; ++c) {
    if (*c == ' ') {
      letters.emplace_back();
      width += kBlank;
      continue;
    }
    letters.push_back(doubled(gridNamed(art, std::string("font ") + *c)));
    width += letters.back().w + kGap;
  }
  int x = x1 + (x2 - x1 + 1 - width) / 2;
  for (const Grid& g : letters) {
    if (g.w == 0) {
      x += kBlank;
      continue;
    }
    for (int j = 0; j < g.h; ++j)
      for (int i = 0; i < g.w; ++i)
        if (g.shape(i, j)) {
          easel.plot(x + i + 1, y + j + 1, 1);
          easel.plot(x + i, y + j, j < 5 ? 11 : 3);
        }
    x += g.w + kGap;
  }
}

void paintCraft(Easel& easel, const std::filesystem::path& assets, int x, int y) {
  const GridSet sprites = readGrids(assets / "sprites.txt");
  const Grid craft = doubled(overlay(gridNamed(sprites, "large craft"), gridNamed(sprites, "large flame below")));
  plotGrid(easel, craft, x, y);
}

// A line in the vector lettering of the game's panels, drawn by the game's
// own text routine from the glyphs that become krav.LTR, centred between x1
// and x2 on the pen row y, over a shadow one pixel down and to the right, on
// a patch of clear sky.
void paintLettering(Easel& easel, const std::filesystem::path& assets, std::string_view text, int x1, int x2, int y,
                    int colour, int shadow) {
  std::ifstream in(assets / "glyphs" / "glyphs.txt", std::ios::binary);
  const std::string source{std::istreambuf_iterator<char>(in), {}};
  Krav k(easel.p());
  const auto glyphs = assetgen::parseGlyphSource(source);
  for (const auto& g : glyphs) k.glyphs.glyphs.at(static_cast<std::size_t>(g.index)) = assetgen::glyphDrawString(g);
  const int width = static_cast<int>(text.size()) * kGlyphAdvance - 1;
  const int x = x1 + (x2 - x1 + 1 - width) / 2;
  // No star inside the line or right beside it.
  easel.box(x - 3, y - 7, x + width + 3, y + 3, 0);
  drawText(k, static_cast<float>(x + 1), static_cast<float>(y + 1), "C" + std::to_string(shadow), text);
  drawText(k, static_cast<float>(x), static_cast<float>(y), "C" + std::to_string(colour), text);
}

}  // namespace

std::string titlePicture(Easel& easel, const std::filesystem::path& assets) {
  const GridSet letters = readGrids(assets / "title.txt");
  easel.use(kTitlePage);
  easel.p().clearPage();
  Dice dice(7);
  Mask none;
  paintStars(easel, dice, none, 0, 0, 0, kScreenWidth - 1, kScreenHeight - 1, 420);
  paintMoon(easel, 232, 212, 96);
  plotGrid(easel, gridNamed(readGrids(assets / "sky.txt"), "earth"), 280, 78);
  paintCraft(easel, assets, -6, 46);
  paintName(easel, letters);
  // Below the panels' place, left of the moon.
  const GridSet small = readGrids(assets / "panel.txt");
  paintTagline(easel, small, "SIMULADOR", 0, 134, 143);
  paintTagline(easel, small, "DE POUSO", 0, 134, 157);
  paintTagline(easel, small, "LUNAR", 0, 134, 171);
  // What to press: the title says nothing else about the keys.
  paintLettering(easel, assets, cp850("ESPAÇO: JOGAR"), 0, 134, 194, 14, 6);
  return easel.pictureText();
}

}  // namespace krav::art
