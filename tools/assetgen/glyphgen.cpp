// glyphgen SOURCE OUT: writes the letter file from the glyph grids, e.g.
//   build/tools/assetgen/glyphgen assets/glyphs/glyphs.txt data/krav.LTR
#include <cstdio>
#include <exception>

#include "tools/assetgen/letter_file.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: glyphgen GLYPHS.txt OUT.LTR\n", stderr);
    return 2;
  }
  try {
    krav::assetgen::writeLetterFile(argv[1], argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "glyphgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
