// The lettering calls of the start-up screens, in one place: the letter file,
// a text at a point, and the records screen's captions.
#pragma once

#include <string_view>

namespace krav {
struct Krav;
namespace bridge {

void readGlyphs(Krav& k);
void writeText(Krav& k, float x, float y, std::string_view colourPrefix, std::string_view text);
void writeRecordsCaptions(Krav& k);

}  // namespace bridge
}  // namespace krav
