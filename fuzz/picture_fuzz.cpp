// The picture loader: the input is the picture file, drawn onto page 1.
#include "fuzz/fuzz_support.h"
#include "game/krav.h"
#include "game/startup/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  fuzz::Machine m;
  Krav k(m.p);
  m.folder.write("KRAV-TIT.txt", fuzz::bytesOf(data, size));
  fuzz::expectedOutcomes([&] {
    m.p.selectPages(1, 0);
    loadPicture(k, "KRAV-TIT.txt");
  });
  if (m.p.fileOpen() && m.p.activePage() != 1) fuzz::finding("the loader changed the active page");
  return 0;
}
