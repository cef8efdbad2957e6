// The web build's program: KRAV, or the program the page names (its one
// argument), or a replay ("--replay FILE"), over the web host in the shared
// game folder. The programs' bodies are the desktop ones; only the host
// differs.
#include <cstdio>
#include <exception>

#include "host/web/web_host.h"
#include "host/web/web_session.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "programs/exit_codes.h"
#include "programs/programs.h"

int main(int argc, char** argv) {
  const krav::ProgramDescription* named = argc > 1 ? krav::programNamed(argv[1]) : nullptr;
  const krav::ProgramDescription* program = named ? named : &krav::kGameProgram;
  krav::WebHost host;
  int status = krav::exit_code::kFailure;
  try {
    host.openGameFolder();
    // Recorded for the page's Save replay, or a replay of the file it was given.
    krav::Session session = krav::web::sessionFor(argc, argv, krav::WebHost::kGameFolder);
    if (const krav::ProgramDescription* recorded = krav::programNamed(session.program())) program = recorded;
    krav::Host& run = session.start(host);
    krav::Platform platform(run, session.platformOptions());
    status = krav::exitStatus(program->runOn(platform));
    session.finish(platform);
    // The page keeps the last screen: show it as the program left it (its
    // last drawing, a cleared page, comes after its last wait).
    platform.sync(true);
  } catch (const krav::HostClosed&) {
    status = krav::exit_code::kOk;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program->name.size()), program->name.data(), e.what());
  }
  host.programEnded(status);
  return status;
}
