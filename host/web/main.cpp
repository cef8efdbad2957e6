// The web build's program: KRAV, or KRAV-SET when the page asks for it (its
// one argument), or a replay ("--replay FILE"), over the web host in the
// shared game folder. The programs' bodies are the desktop ones; only the
// host differs.
#include <cstdio>
#include <exception>
#include <string_view>

#include "game/krav.h"
#include "game/startup/startup.h"
#include "host/web/web_host.h"
#include "host/web/web_session.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "setup/krav_set.h"

int main(int argc, char** argv) {
  bool setup = argc > 1 && std::string_view(argv[1]) == "KRAV-SET";
  krav::WebHost host;
  int status = 1;
  try {
    host.openGameFolder();
    // Recorded for the page's Save replay, or a replay of the file it was given.
    krav::Session session = krav::web::sessionFor(argc, argv, krav::WebHost::kGameFolder);
    setup = session.program() == "KRAV-SET";
    krav::Host& run = session.start(host);
    krav::Platform platform(run, session.platformOptions());
    if (setup) {
      krav::setup::KravSet program(platform);
      status = krav::exitStatus(
          krav::runToEnd(platform, krav::setup::kSetupFailureScreen, [&] { krav::setup::runSetupProgram(program); }));
    } else {
      krav::Krav program(platform);
      status = krav::exitStatus(
          krav::runToEnd(platform, krav::kGameFailureScreen, [&] { krav::runGameProgram(program); }));
    }
    session.finish(platform);
    // The page keeps the last screen: show it as the program left it (its
    // last drawing, a cleared page, comes after its last wait).
    platform.sync(true);
  } catch (const krav::HostClosed&) {
    status = 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", setup ? "KRAV-SET" : "KRAV", e.what());
  }
  host.programEnded(status);
  return status;
}
