// artgen OUTDIR [ASSETS]: writes every shipped data file that is made from the
// sources in assets/ into OUTDIR.
#include <cstdio>
#include <exception>

#include "tools/artgen/artgen.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: artgen OUTDIR [ASSETS]\n");
    return 2;
  }
  try {
    if (argc == 3)
      krav::art::writeDataFiles(argv[1], argv[2]);
    else
      krav::art::writeDataFiles(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
