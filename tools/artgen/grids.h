// Pixel art sources: named grids of picture letters in text files. A grid is a
// block of equal lines that follows a line "= name"; "A" to "P" are the colours
// 0 to 15 and "." is a pixel that the grid leaves alone (the background shows
// there). Lines beginning with "#" are comments.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace krav::art {

class Easel;

inline constexpr int kClear = -1;

struct Grid {
  int w = 0;
  int h = 0;
  std::vector<int> pixels;  // colour numbers, kClear where the grid is see-through
  int at(int x, int y) const { return pixels[static_cast<std::size_t>(y * w + x)]; }
  bool shape(int x, int y) const { return at(x, y) != kClear; }
};

using GridSet = std::map<std::string, Grid>;

// Reads every grid of a file; a malformed file throws std::runtime_error
// naming the file and line.
GridSet readGrids(const std::filesystem::path& file);
const Grid& gridNamed(const GridSet& set, const std::string& name);

// Plots the grid's colours with its top-left pixel at (x, y) on the active
// page; see-through pixels are not drawn.
void plotGrid(Easel& easel, const Grid& grid, int x, int y);
// Plots the grid's mask: colour 0 under the shape, 15 where the background shows.
void plotMask(Easel& easel, const Grid& grid, int x, int y);
// The grid twice as large, its diagonal edges smoothed (the Scale2x rule:
// a corner of a pixel takes the colour of its two neighbours on that side
// when they agree and the other two do not).
Grid doubled(const Grid& grid);
// `top` laid over `base` of the same size: wherever `top` has a pixel it wins.
Grid overlay(const Grid& base, const Grid& top);

}  // namespace krav::art
