// Interim lettering for the start-up screens while the lettering subsystem is
// written: the glyph table read from krav.LTR and texts drawn glyph by glyph,
// accented capitals as their plain letter.
#include "game/startup/lettering_bridge.h"

#include "game/krav.h"

namespace krav::bridge {

void readGlyphs(Krav& k) {
  k.p.openInput("krav.LTR");
  for (auto& glyph : k.glyphs.glyphs) glyph = k.p.readString();
  k.p.closeFile();
}

void writeText(Krav& k, float x, float y, std::string_view colourPrefix, std::string_view text) {
  Platform& p = k.p;
  p.plotPoint(x, y, p.readPoint(x, y));
  p.drawPath(colourPrefix);
  for (const char c : text) {
    const int index = static_cast<unsigned char>(c) - 32;
    if (index < 0 || index > 65) continue;
    p.drawPath(k.glyphs.glyphs[static_cast<std::size_t>(index)]);
  }
}

void writeRecordsCaptions(Krav& k) {
  k.p.drawPath("c11");
  writeText(k, 110, 50, "c11", "VORTANEL");
  writeText(k, 88, 60, "c11", "RECORDES---MI GRAV PONTOS");
}

}  // namespace krav::bridge
