// Placeholder until the setup program lands.
#include <cstdio>
int main() {
  std::fputs("KRAV-SET is not built yet\n", stderr);
  return 2;
}
