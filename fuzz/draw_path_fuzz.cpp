// The drawing language: every line of the input is one DrawString, drawn in
// turn on one page, so pen, colour, scale and angle carry from one string to
// the next as they do in the programs.
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  fuzz::Machine m;
  std::string_view rest = fuzz::bytesOf(data, size);
  fuzz::expectedOutcomes([&] {
    for (;;) {
      const std::size_t end = rest.find('\n');
      m.p.drawPath(rest.substr(0, end));
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  });
  return 0;
}
