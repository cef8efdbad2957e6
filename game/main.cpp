// KRAV, the game program: the SDL host, the platform over it, the program run
// to its end or through the failure path.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/sdl/command_line.h"
#include "host/sdl/sdl_host.h"
#include "platform/folder_lock.h"

int main(int argc, char** argv) {
  try {
    // Asking for help, the version or a bad option ends here, before a window.
    const krav::SdlHostOptions options = krav::hostOptionsFromCommandLine(argc, argv, krav::Program::Game);
    // One copy per game folder: a second one leaves before it touches a file.
    std::string busy;
    const auto lock = krav::FolderLock::take(std::filesystem::current_path(), "KRAV", busy);
    if (!lock) {
      std::fprintf(stderr, "KRAV: %s\n", busy.c_str());
      return 1;
    }
    krav::SdlHost host("VORTANEL", options, KRAV_WINDOW_CLASS);  // the class its menu entry names
    krav::Platform platform(host);
    krav::Krav program(platform);
    return krav::exitStatus(
        krav::runToEnd(platform, krav::kGameFailureScreen, [&] { krav::runGameProgram(program); }));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "KRAV: %s\n", e.what());
    return 1;
  }
}
