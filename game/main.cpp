// KRAV, the game program: the SDL host, the platform over it, the program run
// to its end or through the failure path.
#include <cstdio>
#include <exception>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/sdl/sdl_host.h"

int main() {
  try {
    krav::SdlHost host("VORTANEL");
    krav::Platform platform(host);
    krav::Krav program(platform);
    return krav::exitStatus(
        krav::runToEnd(platform, krav::kGameFailureScreen, [&] { krav::runGameProgram(program); }));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "KRAV: %s\n", e.what());
    return 1;
  }
}
