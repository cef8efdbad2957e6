// The web build's program: KRAV, or the program the page names (its one
// argument), over the web host in the shared game folder. The programs'
// bodies are the desktop ones; only the host differs.
#include <cstdio>
#include <exception>

#include "host/web/web_host.h"
#include "platform/failure.h"
#include "platform/platform.h"
#include "programs/exit_codes.h"
#include "programs/programs.h"

int main(int argc, char** argv) {
  const krav::ProgramDescription* named = argc > 1 ? krav::programNamed(argv[1]) : nullptr;
  const krav::ProgramDescription& program = named ? *named : krav::kGameProgram;
  krav::WebHost host;
  int status = krav::exit_code::kFailure;
  try {
    host.openGameFolder();
    krav::PlatformOptions options;
    options.directory = krav::WebHost::kGameFolder;
    krav::Platform platform(host, options);
    status = krav::exitStatus(program.runOn(platform));
    // The page keeps the last screen: show it as the program left it (its
    // last drawing, a cleared page, comes after its last wait).
    platform.sync(true);
  } catch (const krav::HostClosed&) {
    status = krav::exit_code::kOk;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(program.name.size()), program.name.data(), e.what());
  }
  host.programEnded(status);
  return status;
}
