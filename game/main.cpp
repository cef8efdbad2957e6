// KRAV, the game program: the SDL host, the platform over it, the program run
// to its end or through the failure path.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/replay/session.h"
#include "host/sdl/command_line.h"
#include "host/sdl/sdl_host.h"
#include "platform/folder_lock.h"

int main(int argc, char** argv) {
  try {
    // Asking for help, the version or a bad option ends here, before a window.
    krav::RecordingOptions recording;
    const krav::SdlHostOptions options = krav::hostOptionsFromCommandLine(argc, argv, krav::Program::Game, &recording);
    // One copy per game folder: a second one leaves before it touches a file.
    std::string busy;
    const auto lock = krav::FolderLock::take(std::filesystem::current_path(), "KRAV", busy);
    if (!lock) {
      std::fprintf(stderr, "KRAV: %s\n", busy.c_str());
      return 1;
    }
    // A recording to write or to play: one that cannot be ends here too.
    krav::Session session = krav::Session::prepare("KRAV", recording.record, recording.replay);
    krav::SdlHost host("VORTANEL", options);
    krav::Host& run = session.start(host);
    krav::Platform platform(run, session.platformOptions());
    krav::Krav program(platform);
    const int status = krav::exitStatus(
        krav::runToEnd(platform, krav::kGameFailureScreen, [&] { krav::runGameProgram(program); }));
    session.finish(platform);
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "KRAV: %s\n", e.what());
    return 1;
  }
}
