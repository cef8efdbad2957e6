// What the art tests share: the shipped files in data/, loaded onto a fresh
// machine's pages the way the game loads them.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/world.h"

namespace krav::test {

inline std::filesystem::path dataFolder() { return KRAV_DATA_DIR; }

inline std::string shippedFile(const std::string& name) {
  std::ifstream in(dataFolder() / name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A world whose folder holds a copy of the shipped file `name`.
inline void shipInto(World& w, const std::string& name) { w.write(name, shippedFile(name)); }

// Draws a picture file onto `page` of the world as the game's loader does:
// 200 string items, letter "A" left alone, others plotted.
inline void loadPictureOnto(World& w, const std::string& name, int page) {
  shipInto(w, name);
  w.p.selectPages(page, 0);
  w.p.openInput(name);
  for (int y = 0; y < kScreenHeight; ++y) {
    const std::string row = w.p.readString();
    for (int x = 0; x < kScreenWidth; ++x)
      if (row.at(static_cast<std::size_t>(x)) != 'A') w.p.plotPoint(x, y, row[static_cast<std::size_t>(x)] - 'A');
  }
  w.p.closeFile();
  w.p.selectPages(0, 0);
}

}  // namespace krav::test
