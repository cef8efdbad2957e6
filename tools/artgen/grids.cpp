// Reading and plotting pixel-art grids.
#include "tools/artgen/grids.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "tools/artgen/easel.h"

namespace krav::art {
namespace {

// Parses text files into named grids, then plots, masks, enlarges or overlays them. Reading checks
// each row as it comes, so a grid that gets through is rectangular, not empty, and holds only
// colours 0 to 15 or kClear; the later functions index its pixels on that basis. Plotting goes to
// whichever page the Easel has active.
std::runtime_error badGrid(const std::filesystem::path& file, int line, const std::string& why) {
  return std::runtime_error(file.string() + ":" + std::to_string(line) + ": " + why);
}

int colourOf(char c) {
  if (c == '.') return kClear;
  if (c >= 'A' && c <= 'P') return c - 'A';
  // Kept apart from kClear, which is -1, so that a bad letter is not taken for a see-through
  // pixel.
  return -2;
}

}  // namespace

GridSet readGrids(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error(file.string() + ": cannot be read");
  GridSet set;
  std::string line, name;
  Grid* grid = nullptr;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("= ", 0) == 0) {
      name = line.substr(2);
      if (set.count(name)) throw badGrid(file, number, "second grid named " + name);
      grid = &set[name];
      continue;
    }
    // A blank line or a comment ends the grid, so pixel rows after it need a new heading.
    if (line.empty() || line[0] == '#') {
      grid = nullptr;
      continue;
    }
    if (!grid) throw badGrid(file, number, "pixels outside a grid");
    if (grid->w == 0) grid->w = static_cast<int>(line.size());
    if (static_cast<int>(line.size()) != grid->w)
      throw badGrid(file, number, name + ": line of " + std::to_string(line.size()) + " pixels, not " +
                                      std::to_string(grid->w));
    for (const char c : line) {
      const int colour = colourOf(c);
      if (colour == -2) throw badGrid(file, number, std::string("not a picture letter: ") + c);
      grid->pixels.push_back(colour);
    }
    ++grid->h;
  }
  // A heading with no pixel rows after it is found only here.
  for (const auto& [n, g] : set)
    if (g.h == 0) throw std::runtime_error(file.string() + ": grid " + n + " is empty");
  return set;
}

const Grid& gridNamed(const GridSet& set, const std::string& name) {
  const auto it = set.find(name);
  if (it == set.end()) throw std::runtime_error("no grid named " + name);
  return it->second;
}

void plotGrid(Easel& easel, const Grid& grid, int x, int y) {
  for (int j = 0; j < grid.h; ++j)
    for (int i = 0; i < grid.w; ++i)
      if (grid.shape(i, j)) easel.plot(x + i, y + j, grid.at(i, j));
}

void plotMask(Easel& easel, const Grid& grid, int x, int y) {
  for (int j = 0; j < grid.h; ++j)
    for (int i = 0; i < grid.w; ++i) easel.plot(x + i, y + j, grid.shape(i, j) ? 0 : 15);
}

Grid doubled(const Grid& grid) {
  Grid out;
  out.w = grid.w * 2;
  out.h = grid.h * 2;
  out.pixels.assign(static_cast<std::size_t>(out.w * out.h), kClear);
  // Clamping repeats the border pixels, so that pixels on the edge also have four neighbours to
  // compare.
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, grid.w - 1);
    y = std::clamp(y, 0, grid.h - 1);
    return grid.at(x, y);
  };
  for (int y = 0; y < grid.h; ++y)
    for (int x = 0; x < grid.w; ++x) {
      const int p = grid.at(x, y), a = at(x, y - 1), b = at(x + 1, y), c = at(x - 1, y), d = at(x, y + 1);
      // The order is top left, top right, bottom left, bottom right. With p, b and d 0 and a and c
      // 5, only the first becomes 5: c equals a, while d and b differ from them.
      const int e[4] = {c == a && c != d && a != b ? a : p, a == b && a != c && b != d ? b : p,
                        d == c && d != b && c != a ? c : p, b == d && b != a && d != c ? d : p};
      // k / 2 picks the row and k % 2 the column: for the pixel (3, 1), k = 2 lands at (6, 3).
      for (int k = 0; k < 4; ++k)
        out.pixels[static_cast<std::size_t>((2 * y + k / 2) * out.w + 2 * x + k % 2)] = e[k];
    }
  return out;
}

Grid overlay(const Grid& base, const Grid& top) {
  if (base.w != top.w || base.h != top.h) throw std::runtime_error("overlay of grids of different sizes");
  Grid out = base;
  for (std::size_t i = 0; i < out.pixels.size(); ++i)
    if (top.pixels[i] != kClear) out.pixels[i] = top.pixels[i];
  return out;
}

}  // namespace krav::art
