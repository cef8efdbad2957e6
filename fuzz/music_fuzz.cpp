// The music language: every line of the input is one MusicString, played in
// turn, so tempo, length, octave, articulation and mode carry over. The
// headless player takes notes in virtual time; a full queue or a long tune
// ends at the time limit instead of hanging.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  fuzz::Machine m(10 * 60 * kSecond);
  std::string_view rest = fuzz::bytesOf(data, size);
  fuzz::expectedOutcomes([&] {
    for (;;) {
      const std::size_t end = rest.find('\n');
      m.p.playMusic(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
    // Whatever is still queued plays out.
    m.p.pauseSeconds(0);
  });
  return 0;
}
