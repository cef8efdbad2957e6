// The recording the page saves, and the replay of the file it was given.
#include "host/web/web_session.h"

#include <emscripten/emscripten.h>

#include <fstream>
#include <iterator>
#include <string_view>

extern "C" {
// replay_library.js
void krav_web_replay_refused(const char* why);
}

namespace krav::web {

namespace {
// The run's recording as the page saves it: all of it, from the header on.
std::string recording;
}  // namespace

Session sessionFor(int argc, char** argv, const std::string& folder) {
  recording.clear();
  if (argc > 2 && std::string_view(argv[1]) == "--replay") {
    std::ifstream in(argv[2], std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), {}};
    try {
      Session session = Session::replayOf(text, folder);
      recording = std::move(text);
      return session;
    } catch (const ReplayError& e) {
      krav_web_replay_refused(e.what());
      throw;
    }
  }
  const std::string program = argc > 1 && std::string_view(argv[1]) == "KRAV-SET" ? "KRAV-SET" : "KRAV";
  return Session::recordInto(program, [](std::string_view text) { recording.append(text); }, folder);
}

}  // namespace krav::web

extern "C" {

// The recording so far: its bytes and how many there are.
EMSCRIPTEN_KEEPALIVE const char* krav_web_recording() { return krav::web::recording.data(); }
EMSCRIPTEN_KEEPALIVE int krav_web_recording_size() { return static_cast<int>(krav::web::recording.size()); }

}  // extern "C"
