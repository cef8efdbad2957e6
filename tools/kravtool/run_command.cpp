// Placeholder until this command lands.
#include <cstdio>
#include "tools/kravtool/commands.h"
int krav::tool::commandRun(const Args&) {
  std::fputs("kravtool run: not built yet\n", stderr);
  return 2;
}
