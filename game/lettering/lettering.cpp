// The letter file and the drawing of texts and numbers with its glyphs. Each
// character is one drawing-language call from where the previous glyph left
// the pen; the glyphs themselves carry the spacing, so nothing here positions
// a character.
#include "game/lettering/lettering.h"

#include <array>
#include <string>

#include "game/krav.h"
#include "platform/cp850.h"
#include "platform/numbers.h"

namespace krav {

namespace {

// The accent mark lists and the plain letter lists, tested by whether the
// character occurs in them. The mark lists do not overlap.
struct MarkList {
  std::string_view characters;
  int mark;
};
constexpr std::array<MarkList, 4> kMarkLists = {{
    {cp850("ÁÉÍÓÚ"), glyph::kAcute},
    {cp850("ÀÈÌÒÙ"), glyph::kGrave},
    {cp850("ÃÕ"), glyph::kTilde},
    {cp850("ÂÊÎÔÛ"), glyph::kCircumflex},
}};
struct LetterList {
  std::string_view characters;
  int letter;
};
constexpr std::array<LetterList, 5> kLetterLists = {{
    {cp850("ÁÀÃÂ"), glyph::kA},
    {cp850("ÉÈÊ"), glyph::kE},
    {cp850("ÍÌÎ"), glyph::kI},
    {cp850("ÓÒÕÔ"), glyph::kO},
    {cp850("ÚÙÛ"), glyph::kU},
}};
constexpr unsigned char kCCedilla = cp850("Ç")[0];

// Characters without a glyph and what is drawn for them, pairwise.
constexpr std::string_view kSubstituteFrom = cp850("áàãâéèêíìîóòõôúùûç" "äëïöüÄËÏÖÜñÑýÝ");
constexpr std::string_view kSubstituteTo = cp850("ÁÀÃÂÉÈÊÍÌÎÓÒÕÔÚÙÛÇ" "AEIOUAEIOUNNYY");
static_assert(kSubstituteFrom.size() == kSubstituteTo.size());

constexpr std::array<unsigned char, 256> makeSubstitutes() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
  // Everything that has no glyph keeps its cell as a blank ...
  for (int c = 32 + glyph::kLast + 1; c < 256; ++c) table[static_cast<std::size_t>(c)] = ' ';
  // ... except the letters, which are drawn as capitals.
  for (int c = 'b'; c <= 'z'; ++c) table[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
  for (std::size_t i = 0; i < kSubstituteFrom.size(); ++i)
    table[static_cast<unsigned char>(kSubstituteFrom[i])] = static_cast<unsigned char>(kSubstituteTo[i]);
  // The accented capitals and "Ç" have their own way to a glyph.
  for (const MarkList& list : kMarkLists)
    for (const char c : list.characters) table[static_cast<unsigned char>(c)] = static_cast<unsigned char>(c);
  table[kCCedilla] = kCCedilla;
  return table;
}
constexpr std::array<unsigned char, 256> kSubstitutes = makeSubstitutes();

bool holds(std::string_view list, unsigned char character) {
  return list.find(static_cast<char>(character)) != std::string_view::npos;
}

// Step 1 and 2 of a text: the pen to (x, y) with the pixel there kept as it
// is, then the colour prefix once.
void beginText(Krav& k, float x, float y, std::string_view colourPrefix) {
  Platform& p = k.p;
  p.plotPoint(x, y, p.readPoint(x, y));
  p.drawPath(colourPrefix);
}

void drawCharacter(Krav& k, unsigned char character) {
  int glyphIndex = character - 32;
  if (glyphIndex < 0) return;  // control characters take no cell
  if (glyphIndex > glyph::kZ) glyphIndex = mapAccentedCapital(k, character, glyphIndex);
  if (glyphIndex > glyph::kLast) {
    const unsigned char substitute = substituteCharacter(character);
    glyphIndex = substitute - 32;
    if (glyphIndex > glyph::kZ) glyphIndex = mapAccentedCapital(k, substitute, glyphIndex);
  }
  k.p.drawPath(k.glyphs.glyphs[static_cast<std::size_t>(glyphIndex)]);
}

}  // namespace

void loadGlyphTable(Krav& k, std::string_view fileName) {
  Platform& p = k.p;
  p.openInput(fileName);
  for (std::string& entry : k.glyphs.glyphs) entry = p.readString();
  p.closeFile();
}

int mapAccentedCapital(Krav& k, unsigned char character, int glyphIndex) {
  if (character == kCCedilla) return glyph::kCCedilla;
  for (const MarkList& list : kMarkLists) {
    if (holds(list.characters, character)) {
      k.p.drawPath(k.glyphs.glyphs[static_cast<std::size_t>(list.mark)]);
      break;
    }
  }
  for (const LetterList& list : kLetterLists)
    if (holds(list.characters, character)) return list.letter;
  return glyphIndex;
}

unsigned char substituteCharacter(unsigned char character) { return kSubstitutes[character]; }

void drawText(Krav& k, float x, float y, std::string_view colourPrefix, std::string_view text) {
  beginText(k, x, y, colourPrefix);
  for (const char c : text) drawCharacter(k, static_cast<unsigned char>(c));
}

void drawNumber(Krav& k, float x, float y, std::string_view colourPrefix, float value, int width) {
  // The field is `width` blanks followed by the number's text, of which the
  // last `width` characters are drawn.
  const std::string digits = numberText(value);
  const std::size_t field = width > 0 ? static_cast<std::size_t>(width) : 0;
  beginText(k, x, y, colourPrefix);
  const std::size_t blanks = field > digits.size() ? field - digits.size() : 0;
  for (std::size_t i = 0; i < blanks; ++i) drawCharacter(k, ' ');
  const std::size_t kept = field - blanks;
  for (std::size_t i = digits.size() - kept; i < digits.size(); ++i)
    drawCharacter(k, static_cast<unsigned char>(digits[i]));
}

}  // namespace krav
