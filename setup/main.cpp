// KRAV-SET: the setup program in its window.
#include <cstdio>
#include <exception>

#include "host/sdl/command_line.h"
#include "host/sdl/sdl_host.h"
#include "platform/platform.h"
#include "setup/krav_set.h"
#include "setup/program_end.h"

int main(int argc, char** argv) {
  try {
    // Host, platform and program state are built in this order because each takes the one before
    // it; they are destroyed in reverse.
    krav::SdlHost host("KRAV-SET", krav::hostOptionsFromCommandLine(argc, argv, krav::Program::Setup));
    krav::Platform platform(host);
    krav::setup::KravSet set(platform);
    return krav::exitStatus(krav::runToEnd(platform, [&] { krav::setup::runSetupProgram(set); }));
  } catch (const std::exception& e) {
    // An exception from building the host lands here, before any page exists to show it on.
    std::fprintf(stderr, "KRAV-SET: %s\n", e.what());
    return 1;
  }
}
