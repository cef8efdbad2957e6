// The drawing values that the programs exchange with the platform: captured
// images, put actions and line shapes.
#pragma once

#include <cstdint>
#include <vector>

namespace krav {

// How putImage combines an image pixel v with the page pixel p.
enum class PutAction { PSET, PRESET, AND, OR, XOR };

// What drawLine draws between its two points.
enum class LineShape { Line, Box, FilledBox };

// A rectangle of colour numbers captured from a page, row by row.
struct SpriteImage {
  int w = 0;
  int h = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }
};

}  // namespace krav
