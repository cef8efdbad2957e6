// KRAV-SET, the setup program: the SDL host, the platform over it, the
// program run to its end or through the failure path.
#include <cstdio>
#include <exception>

#include "host/sdl/sdl_host.h"
#include "setup/krav_set.h"

int main() {
  try {
    krav::SdlHost host("KRAV-SET");
    krav::Platform platform(host);
    krav::setup::KravSet program(platform);
    return krav::exitStatus(
        krav::runToEnd(platform, krav::setup::kSetupFailureScreen, [&] { krav::setup::runSetupProgram(program); }));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "KRAV-SET: %s\n", e.what());
    return 1;
  }
}
