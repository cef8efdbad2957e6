// CLOCK.DLL as the setup program reads it: the input is the file; the
// program starts, leaves its menu with Esc and stores the value again. A
// file it cannot read is recovered as 0; afterwards the file holds the value
// the program ended with.
#include <cmath>

#include "fuzz/fuzz_support.h"
#include "platform/failure.h"
#include "platform/numbers.h"
#include "setup/krav_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  fuzz::Machine m(60 * kSecond);
  m.folder.write("CLOCK.DLL", fuzz::bytesOf(data, size));
  setup::KravSet s(m.p);
  m.host.addKey(kSecond / 4, KeyCode('\x1b'));
  m.host.addKey(kSecond / 2, KeyCode(' '));
  bool ended = false;
  fuzz::expectedOutcomes([&] {
    setup::runSetupProgram(s);
    ended = true;
  });
  if (!ended) return 0;
  float stored = 0;
  try {
    m.p.openInput(setup::kClockFile);
    stored = m.p.readNumber();
    m.p.closeFile();
  } catch (const ProgramFailure&) {
    fuzz::finding("the setup program left a CLOCK.DLL that does not read");
  }
  // Whole numbers of up to seven digits are written without an exponent and
  // read back exactly.
  const float v = s.speedCount;
  if (std::fabs(v) < 1e7f && std::floor(v) == v && stored != v) fuzz::finding("CLOCK.DLL reads back another value");
  return 0;
}
