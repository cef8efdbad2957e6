// The letter file and the lettering: the input is krav.LTR; its glyphs then
// draw every character code, a number in a field, and the captions of the
// panels, as the game draws them.
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/krav.h"
#include "platform/cp850.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace krav;
  fuzz::Machine m;
  Krav k(m.p);
  m.folder.write("krav.LTR", fuzz::bytesOf(data, size));
  fuzz::expectedOutcomes([&] {
    loadGlyphTable(k);
    std::string all;
    for (int c = 0; c < 256; ++c) all.push_back(static_cast<char>(c));
    drawText(k, 10, 20, "c11", all);
    drawText(k, 88, 70, "C15", cp850("PARABÉNS ASTRONAUTA ÇÃÕÂÊÔÀÉÍÓÚ"));
    drawNumber(k, 300, 190, "c14", -123456, 6);
    drawCaptions(k, kRecordsCaptions);
    drawCaptions(k, kNewRecordCaptions);
  });
  return 0;
}
