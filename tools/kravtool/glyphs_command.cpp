// Placeholder until this command lands.
#include <cstdio>
#include "tools/kravtool/commands.h"
int krav::tool::commandGlyphs(const Args&) {
  std::fputs("kravtool glyphs: not built yet\n", stderr);
  return 2;
}
