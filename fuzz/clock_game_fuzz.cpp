// CLOCK.DLL as the game reads it: the input is the file, the other data files
// are the shipped ones. The game starts and runs its attract cycle, whose
// block reveals and panels wait in proportion to the number, until the time
// limit.
#include "fuzz/fuzz_support.h"
#include "game/krav.h"
#include "game/startup/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  fuzz::Machine m(25 * kSecond);
  fuzz::copyShippedData(m.folder.path);
  m.folder.write("CLOCK.DLL", fuzz::bytesOf(data, size));
  Krav k(m.p);
  fuzz::expectedOutcomes([&] { runToEnd(m.p, kGameFailureScreen, [&] { runGameProgram(k); }, nullptr); });
  return 0;
}
