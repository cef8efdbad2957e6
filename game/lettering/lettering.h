// Placeholder until the lettering lands: the glyph table type only.
#pragma once
#include <array>
#include <string>
namespace krav {
struct GlyphTable {
  std::array<std::string, 66> glyphs;
};
}  // namespace krav
