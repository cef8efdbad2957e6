// Vector lettering: the 66 glyphs of the letter file krav.LTR, texts and
// right-aligned numbers drawn glyph by glyph with the drawing language, the
// accented capitals drawn as a mark over their plain letter, and the captions
// of the framed panels laid out from constant tables.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace krav {

struct Krav;

inline constexpr std::size_t kGlyphCount = 66;
inline constexpr std::string_view kLetterFileName = "krav.LTR";

// Every character moves the pen this far to the right; the name editor's
// cursor and the columns of the records table rely on it.
inline constexpr int kGlyphAdvance = 6;

// glyphIndex values with a meaning of their own. For the characters from the
// blank to "Z" the index is the character code minus 32.
namespace glyph {
inline constexpr int kBlank = 0;
inline constexpr int kA = 33;
inline constexpr int kE = 37;
inline constexpr int kI = 41;
inline constexpr int kO = 47;
inline constexpr int kU = 53;
inline constexpr int kZ = 58;  // the last plain capital
inline constexpr int kCCedilla = 59;
inline constexpr int kAcute = 60;
inline constexpr int kGrave = 61;
inline constexpr int kTilde = 62;
inline constexpr int kCircumflex = 63;
inline constexpr int kGraveCharacter = 64;
inline constexpr int kSmallA = 65;
inline constexpr int kLast = 65;
}  // namespace glyph

// The glyph DrawStrings read from the letter file, indices 0 to 65. Filled
// once at start-up, read-only afterwards.
struct GlyphTable {
  std::array<std::string, kGlyphCount> glyphs;
};

// Opens the letter file, reads 66 string items into the GlyphTable in index
// order and closes it. The contents are not checked here: a glyph that is no
// valid DrawString ends the program when it is first drawn. A missing file
// ends it with "File not found", one with fewer items with "Input past end of
// file". The start-up sequence reads krav.LTR; tools may name another file.
void loadGlyphTable(Krav& k, std::string_view fileName = kLetterFileName);

// Draws a code page 850 text on the active page: the pen goes to (x, y)
// without changing a pixel, the colour prefix is drawn once, then each
// character's glyph. Control characters are skipped without moving the pen.
// Afterwards the pen stands where the last glyph left it.
void drawText(Krav& k, float x, float y, std::string_view colourPrefix, std::string_view text);

// Draws numberText(value) right-aligned in a field of `width` character
// cells, exactly as drawText would draw that field: blanks in front when the
// number is shorter, its leftmost characters (the sign position first) lost
// when it is longer.
void drawNumber(Krav& k, float x, float y, std::string_view colourPrefix, float value, int width);

// The step drawText applies to every character above "Z" (glyphIndex above
// 58): "Ç" becomes glyph 59; an accented capital draws its accent mark at the
// pen and becomes its plain letter, which is then drawn under the mark. Any
// other character keeps its glyphIndex.
int mapAccentedCapital(Krav& k, unsigned char character, int glyphIndex);

// The character drawn in place of one that has no glyph of its own (its
// glyphIndex is still above 65 after mapAccentedCapital): a lower-case
// letter becomes its capital, an accented lower-case letter its accented
// capital, a letter with a diaeresis its plain capital; anything else the
// blank, so that it keeps its cell and the columns after it stay in place.
unsigned char substituteCharacter(unsigned char character);

// One caption of a CaptionTable: the point of its first glyph and its text,
// drawn as it stands (leading blanks indent it by 6 pixels each).
struct Caption {
  int x, y;
  std::string_view text;
};

// A constant data row: count, colour prefix, then count captions.
struct CaptionTable {
  int count;
  std::string_view colourPrefix;
  std::span<const Caption> entries;
};

// Draws the colour prefix once, then each of the table's captions with
// drawText in table order and the table's colour prefix.
void drawCaptions(Krav& k, const CaptionTable& table);

// The four tables drawCaptions draws: the records screen, the turbine
// configuration screen, the mission briefing and the new-record greeting.
extern const CaptionTable kRecordsCaptions;
extern const CaptionTable kTurbineCaptions;
extern const CaptionTable kBriefingCaptions;
extern const CaptionTable kNewRecordCaptions;

}  // namespace krav
