// KRAV, the game program: the SDL host, the platform over it, the program.
#include <cstdio>
#include <exception>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/sdl/command_line.h"
#include "host/sdl/sdl_host.h"

int main(int argc, char** argv) {
  try {
    krav::SdlHost host("VORTANEL", krav::hostOptionsFromCommandLine(argc, argv, krav::Program::Game));
    krav::Platform platform(host);
    krav::Krav k(platform);
    return krav::runGameProgram(k, stderr);
  } catch (const krav::HostClosed&) {
    return 0;  // the window was closed
  } catch (const std::exception& e) {
    std::fprintf(stderr, "KRAV: %s\n", e.what());
    return 1;
  }
}
