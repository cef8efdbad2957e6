// The letter file krav.LTR made from its readable source, assets/glyphs/
// glyphs.txt, in which each glyph is a small pixel grid around the pen. Each
// grid becomes a DrawString of relative moves that draws exactly its pixels
// and leaves the pen where the next character begins.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace krav::assetgen {

// A fault in the glyph source; the text names the line.
class GlyphSourceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A pixel of a glyph relative to the pen's starting point: x to the right,
// y downwards (the rows above the pen row are negative).
struct GlyphPixel {
  int x, y;
  auto operator<=>(const GlyphPixel&) const = default;
};

struct GlyphSource {
  int index = 0;
  std::string name;
  std::vector<GlyphPixel> pixels;  // sorted, no repeats
};

inline constexpr int kLetterGlyphs = 66;

// Where a glyph leaves the pen: 6 to the right on the same row, except the
// four accent marks (60 to 63), which end where they began so that their
// letter is drawn under them.
bool isAccentMark(int index);
GlyphPixel glyphEnd(int index);

// The rows of a glyph's ink. A character inks the pen row and the 4 rows above
// it, and the row below for what hangs under the line (the cedilla, the
// comma): lines 6 rows apart keep an empty row between them. An accent mark
// sits in the two rows right above a capital.
inline constexpr int kInkTopRow = -4, kInkBottomRow = 1;
inline constexpr int kMarkTopRow = -6, kMarkBottomRow = -5;

// The cell a glyph's ink must stay in: columns 0 to 5 and rows kInkTopRow to
// kInkBottomRow for a character, kMarkTopRow to kMarkBottomRow for a mark.
bool insideCell(int index, GlyphPixel pixel);

// Reads the source text: blocks "glyph INDEX NAME" followed by rows
// "ROW PIXELS" ('#' ink, '.' none, the first character in column 0). The 66
// glyphs must stand in index order; rows may be left out and each row
// number appears at most once per glyph.
std::vector<GlyphSource> parseGlyphSource(std::string_view text);

// A short DrawString of relative moves (U D L R E F G H with the B and N
// prefixes, no comma) that draws exactly the glyph's pixels from the pen
// and ends at glyphEnd(index).
std::string glyphDrawString(const GlyphSource& glyph);

// The letter file: the 66 DrawStrings in index order, one per line, CR LF.
std::string letterFileText(const std::vector<GlyphSource>& glyphs);

// Reads the source file and writes the letter file.
void writeLetterFile(const std::filesystem::path& source, const std::filesystem::path& out);

}  // namespace krav::assetgen
