// The lettering: the shipped letter file and its conventions, the text and
// number drawing, the accented capitals, the characters without a glyph, the
// caption tables and the failures of a missing or damaged letter file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/krav.h"
#include "game/lettering/lettering.h"
#include "platform/cp850.h"
#include "tests/support/world.h"
#include "tools/assetgen/letter_file.h"

namespace krav {
namespace {

namespace fs = std::filesystem;
using test::failureOf;
using test::World;

using Offsets = std::set<std::pair<int, int>>;

std::string fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kSource = KRAV_SOURCE_DIR;
const fs::path kShippedFile = kSource / "data" / "krav.LTR";
const fs::path kGlyphSource = kSource / "assets" / "glyphs" / "glyphs.txt";

bool isMark(int index) { return index >= glyph::kAcute && index <= glyph::kCircumflex; }

// The letter file's lines without their CR LF; a line end other than CR LF
// fails the test.
std::vector<std::string> lines(const std::string& bytes) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t cr = bytes.find("\r\n", start);
    EXPECT_NE(cr, std::string::npos) << "line " << out.size() + 1 << " does not end with CR LF";
    if (cr == std::string::npos) break;
    out.push_back(bytes.substr(start, cr - start));
    start = cr + 2;
  }
  return out;
}

std::string joinLines(const std::vector<std::string>& ls) {
  std::string s;
  for (const auto& l : ls) s += l + "\r\n";
  return s;
}

// Draws `glyph` from the pen at (x, y) on a cleared page in colour 13 and
// returns the inked pixels relative to (x, y).
Offsets drawGlyphAt(World& w, std::string_view glyphString, int x, int y) {
  w.p.clearPage();
  w.p.plotPoint(x, y, 0);
  w.p.drawPath("C13");
  w.p.drawPath(glyphString);
  Offsets out;
  for (int py = 0; py < kScreenHeight; ++py)
    for (int px = 0; px < kScreenWidth; ++px)
      if (w.pixel(px, py) != 0) out.insert({px - x, py - y});
  return out;
}

// ---- The shipped letter file ---------------------------------------------

TEST(LetterFile, RebuildsFromItsGlyphSourceByteForByte) {
  World w;  // for its temporary folder
  const fs::path rebuilt = w.dir / "krav.LTR";
  assetgen::writeLetterFile(kGlyphSource, rebuilt);
  const std::string shipped = fileBytes(kShippedFile);
  ASSERT_FALSE(shipped.empty()) << kShippedFile;
  EXPECT_TRUE(fileBytes(rebuilt) == shipped)
      << "data/krav.LTR differs from assets/glyphs/glyphs.txt; rebuild it with glyphgen";
}

// Each of the 66 lines is read as exactly one string item: CR LF line ends,
// a line with a comma quoted with nothing but blanks after the quote, no
// quote inside a DrawString, nothing after the 66th line.
TEST(LetterFile, EveryLineIsOneStringItem) {
  const std::string bytes = fileBytes(kShippedFile);
  const std::vector<std::string> ls = lines(bytes);
  ASSERT_EQ(ls.size(), kGlyphCount);
  for (std::size_t i = 0; i < ls.size(); ++i) {
    const std::string& line = ls[i];
    EXPECT_EQ(line.find('\n'), std::string::npos) << "line " << i + 1;
    EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << i + 1;
    if (!line.empty() && line.front() == '"') {
      const std::size_t close = line.find('"', 1);
      ASSERT_NE(close, std::string::npos) << "line " << i + 1;
      EXPECT_EQ(line.find_first_not_of(' ', close + 1), std::string::npos) << "line " << i + 1;
    } else {
      EXPECT_EQ(line.find(','), std::string::npos) << "line " << i + 1 << " has a comma but no quotes";
      EXPECT_EQ(line.find('"'), std::string::npos) << "line " << i + 1;
    }
  }

  World w;
  w.write("KRAV.ltr", bytes);  // found whatever its case
  Krav k(w.p);
  loadGlyphTable(k);
  EXPECT_FALSE(w.p.fileOpen());
  for (std::size_t i = 0; i < kGlyphCount; ++i) {
    std::string expected = ls[i];
    if (!expected.empty() && expected.front() == '"') expected = expected.substr(1, expected.find('"', 1) - 1);
    EXPECT_EQ(k.glyphs.glyphs[i], expected) << "glyph " << i;
  }
}

// Every glyph drawn from two pen positions: valid, relative moves only (the
// same pixels and the same advance at both), no colour or scale change, ink
// within its cell, the advance of 6 (none for an accent mark).
TEST(LetterFile, EveryGlyphKeepsTheConventions) {
  World w;
  Krav k(w.p);
  w.write("krav.LTR", fileBytes(kShippedFile));
  loadGlyphTable(k);
  for (int i = 0; i < static_cast<int>(kGlyphCount); ++i) {
    SCOPED_TRACE("glyph " + std::to_string(i) + " \"" + k.glyphs.glyphs[static_cast<std::size_t>(i)] + "\"");
    const std::string& g = k.glyphs.glyphs[static_cast<std::size_t>(i)];
    // Only pen moves and the B and N prefixes; an M only with a signed offset.
    for (std::size_t c = 0; c < g.size(); ++c) {
      EXPECT_NE(std::string_view("UDLREFGHMBNudlrefghmbn0123456789+-, ").find(g[c]), std::string_view::npos)
          << "character " << g[c];
      if (g[c] == 'M' || g[c] == 'm') {
        const std::size_t next = g.find_first_not_of(' ', c + 1);
        EXPECT_TRUE(next != std::string::npos && (g[next] == '+' || g[next] == '-')) << "an absolute M";
      }
    }

    std::string drawFailure;
    Offsets first, second;
    int endX = 0, endY = 0;
    drawFailure = failureOf([&] { first = drawGlyphAt(w, g, 40, 60); });
    endX = w.p.penX() - 40;
    endY = w.p.penY() - 60;
    ASSERT_EQ(drawFailure, "");
    EXPECT_EQ(w.p.drawingColour(), 13);
    for (const auto& [dx, dy] : first) EXPECT_EQ(w.pixel(40 + dx, 60 + dy), 13);
    // A blank move of 3 after the glyph still moves 3: no scale or angle.
    w.p.drawPath("BD3");
    EXPECT_EQ(w.p.penY() - 60, endY + 3);

    ASSERT_EQ(failureOf([&] { second = drawGlyphAt(w, g, 201, 133); }), "");
    EXPECT_EQ(first, second);
    EXPECT_EQ(w.p.penX() - 201, endX);
    EXPECT_EQ(w.p.penY() - 133, endY);

    EXPECT_EQ(endX, isMark(i) ? 0 : kGlyphAdvance);
    EXPECT_EQ(endY, 0);
    if (i == glyph::kBlank) {
      EXPECT_TRUE(first.empty());
    }
    for (const auto& [dx, dy] : first) {
      EXPECT_TRUE(dx >= 0 && dx <= 5) << "pixel (" << dx << ", " << dy << ")";
      const bool inRows = isMark(i) ? (dy >= -6 && dy <= -5) : (dy >= -4 && dy <= 1);
      EXPECT_TRUE(inRows) << "pixel (" << dx << ", " << dy << ")";
    }
  }
}

// The shapes: each glyph draws exactly the pixels of its grid; capitals and
// digits stand in columns 0 to 4 from row -4 to the pen row, with the empty
// column 5 between characters; Ç hangs its cedilla into the row below; each
// accent mark touches the row right above a capital.
TEST(LetterFile, GlyphsDrawTheirDesignedShapes) {
  const std::vector<assetgen::GlyphSource> designs = assetgen::parseGlyphSource(fileBytes(kGlyphSource));
  ASSERT_EQ(designs.size(), kGlyphCount);
  World w;
  Krav k(w.p);
  w.write("krav.LTR", fileBytes(kShippedFile));
  loadGlyphTable(k);
  for (int i = 0; i < static_cast<int>(kGlyphCount); ++i) {
    SCOPED_TRACE("glyph " + std::to_string(i) + " " + designs[static_cast<std::size_t>(i)].name);
    const Offsets drawn = drawGlyphAt(w, k.glyphs.glyphs[static_cast<std::size_t>(i)], 100, 100);
    Offsets designed;
    for (const auto& px : designs[static_cast<std::size_t>(i)].pixels) designed.insert({px.x, px.y});
    EXPECT_EQ(drawn, designed);

    if (isMark(i)) {
      const bool touchesTheCapital = std::any_of(drawn.begin(), drawn.end(), [](const auto& p) { return p.second == -5; });
      EXPECT_TRUE(touchesTheCapital) << "a mark floating off its letter";
    }
    const bool letterOrDigit = (i >= 16 && i <= 25) || (i >= glyph::kA && i <= glyph::kZ) || i == glyph::kCCedilla;
    if (!letterOrDigit) continue;
    int minX = 99, maxX = -99, minY = 99, maxY = -99;
    for (const auto& [x, y] : drawn) {
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      if (y <= 0) minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    EXPECT_GE(minX, 0);
    EXPECT_LE(maxX, 4);
    EXPECT_EQ(minY, -4);
    EXPECT_EQ(maxY, 0);
    const bool hangs = std::any_of(drawn.begin(), drawn.end(), [](const auto& p) { return p.second == 1; });
    EXPECT_EQ(hangs, i == glyph::kCCedilla);
  }
}

// Read at 1x, no letter or digit may pass for another: any two differ in at
// least two pixels, and the pairs that a small font tends to blur (M and H,
// N and M, the digits beside the letters they resemble) in at least three.
TEST(LetterFile, LettersAndDigitsStayApart) {
  World w;
  Krav k(w.p);
  w.write("krav.LTR", fileBytes(kShippedFile));
  loadGlyphTable(k);
  std::map<char, Offsets> shapes;
  for (char c = '0'; c <= '9'; ++c) shapes[c] = drawGlyphAt(w, k.glyphs.glyphs[static_cast<std::size_t>(c - 32)], 100, 100);
  for (char c = 'A'; c <= 'Z'; ++c) shapes[c] = drawGlyphAt(w, k.glyphs.glyphs[static_cast<std::size_t>(c - 32)], 100, 100);
  const auto distance = [&](char a, char b) {
    std::vector<std::pair<int, int>> d;
    std::set_symmetric_difference(shapes[a].begin(), shapes[a].end(), shapes[b].begin(), shapes[b].end(),
                                  std::back_inserter(d));
    return d.size();
  };
  for (const auto& [a, sa] : shapes)
    for (const auto& [b, sb] : shapes)
      if (a < b) {
        EXPECT_GE(distance(a, b), 2u) << a << " and " << b;
      }
  for (const char* pair : {"MH", "MN", "MW", "0O", "0D", "1I", "8B", "5S", "2Z", "6G", "CO", "OD", "UV"})
    EXPECT_GE(distance(pair[0], pair[1]), 3u) << pair;
}

// The generator refuses a source that would break a convention of the file.
TEST(LetterFile, SourceThatBreaksTheConventionsIsRefused) {
  auto source = [](int faulty, const std::string& block) {
    std::string s = "# a comment\n";
    for (int i = 0; i < static_cast<int>(kGlyphCount); ++i)
      s += i == faulty ? block : "glyph " + std::to_string(i) + " x\n" + (isMark(i) ? "-6 #\n" : " 0 #\n");
    return s;
  };
  EXPECT_NO_THROW(assetgen::parseGlyphSource(source(-1, "")));
  const struct {
    const char* name;
    int faulty;
    std::string block;
  } cases[] = {
      {"ink right of column 5", 33, "glyph 33 A\n 0 ......#\n"},
      {"ink below row 1", 33, "glyph 33 A\n 2 #\n"},
      {"ink above row -4", 33, "glyph 33 A\n-5 #\n"},
      {"a mark in the letter's rows", 60, "glyph 60 acute\n-4 ..#\n"},
      {"a mark above row -6", 60, "glyph 60 acute\n-7 ..#\n"},
      {"glyphs out of order", 33, "glyph 34 B\n 0 #\n"},
      {"a row twice", 33, "glyph 33 A\n 0 #\n 0 .#\n"},
      {"a stray character", 33, "glyph 33 A\n 0 #x\n"},
      {"a glyph missing", 65, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(assetgen::parseGlyphSource(source(c.faulty, c.block)), assetgen::GlyphSourceError);
  }
}

// ---- Text and number drawing ---------------------------------------------

// A glyph table whose drawing tells which glyphs were drawn where: glyph i
// sets the single pixel i rows above the pen in its cell's column 0 and
// advances 6; an accent mark i sets the pixel i rows up in column 1 and
// leaves the pen where it was.
struct Probe {
  World w;
  Krav k{w.p};
  Probe() {
    for (int i = 0; i < static_cast<int>(kGlyphCount); ++i) {
      const std::string up = std::to_string(i);
      k.glyphs.glyphs[static_cast<std::size_t>(i)] =
          isMark(i) ? "BRBU" + up + "U0BD" + up + "BL" : "BU" + up + "U0BD" + up + "BR6";
    }
  }

  struct Cell {
    int glyph = -1;
    std::set<int> marks;
    bool operator==(const Cell&) const = default;
  };

  // The cells drawn from (x, y) on, up to the last inked one; every inked
  // pixel of the page must belong to one of them.
  std::vector<Cell> cells(int x, int y) const {
    std::vector<Cell> out;
    int found = 0;
    for (int cx = x; cx + 1 < kScreenWidth; cx += kGlyphAdvance) {
      Cell c;
      for (int h = 0; h <= glyph::kLast && y - h >= 0; ++h) {
        if (w.pixel(cx, y - h)) c.glyph = h, ++found;
        if (w.pixel(cx + 1, y - h)) c.marks.insert(h), ++found;
      }
      out.push_back(c);
    }
    while (!out.empty() && out.back() == Cell{}) out.pop_back();
    EXPECT_EQ(found, w.inked()) << "pixels drawn outside the cells";
    return out;
  }
};

using Cells = std::vector<Probe::Cell>;

Cells plain(std::string_view text) {
  Cells out;
  for (const char c : text) out.push_back({static_cast<unsigned char>(c) - 32, {}});
  return out;
}

TEST(LetteringText, DrawsEachCharacterFromWhereTheLastLeftThePen) {
  const struct {
    const char* name;
    std::string text;
    Cells cells;
    int advances;
  } cases[] = {
      {"plain text", "VOR", plain("VOR"), 3},
      {"AÇÃO: five glyphs, four advances", std::string(cp850("AÇÃO")),
       {{glyph::kA, {}}, {glyph::kCCedilla, {}}, {glyph::kA, {glyph::kTilde}}, {glyph::kO, {}}}, 4},
      {"control characters take no cell", std::string("A\x01\x1f\r\nB\0C", 8), plain("ABC"), 3},
      {"leading blanks shift by 6 each", "  A", plain("  A"), 3},
      {"codes 91 to 97 draw glyphs 59 to 65 as they are", "[\\]^_`a",
       {{59, {}}, {64, {60, 61, 62, 63}}, {65, {}}}, 3},
      {"empty text", "", {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    drawText(probe.k, 30, 150, "C12", c.text);
    EXPECT_EQ(probe.cells(30, 150), c.cells);
    EXPECT_EQ(probe.w.p.penX(), 30 + kGlyphAdvance * c.advances);
    EXPECT_EQ(probe.w.p.penY(), 150);
    EXPECT_EQ(probe.w.p.drawingColour(), 12);
    for (int x = 0; x < kScreenWidth; ++x)
      for (int y = 0; y < kScreenHeight; ++y)
        if (probe.w.pixel(x, y) != 0) {
          ASSERT_EQ(probe.w.pixel(x, y), 12) << x << "," << y;
        }
  }
}

TEST(LetteringText, AccentedCapitalsDrawTheirMarkOverThePlainLetter) {
  const struct {
    int code;  // code page 850
    std::string_view character;
    int mark, letter;
  } cases[] = {
      {181, cp850("Á"), 60, 33}, {183, cp850("À"), 61, 33}, {199, cp850("Ã"), 62, 33}, {182, cp850("Â"), 63, 33},
      {144, cp850("É"), 60, 37}, {212, cp850("È"), 61, 37}, {210, cp850("Ê"), 63, 37}, {214, cp850("Í"), 60, 41},
      {222, cp850("Ì"), 61, 41}, {215, cp850("Î"), 63, 41}, {224, cp850("Ó"), 60, 47}, {227, cp850("Ò"), 61, 47},
      {229, cp850("Õ"), 62, 47}, {226, cp850("Ô"), 63, 47}, {233, cp850("Ú"), 60, 53}, {235, cp850("Ù"), 61, 53},
      {234, cp850("Û"), 63, 53}, {128, cp850("Ç"), -1, 59},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(c.character.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(c.character[0]), c.code);
    Probe probe;
    probe.w.p.plotPoint(50, 100, 0);
    probe.w.p.drawPath("C15");
    EXPECT_EQ(mapAccentedCapital(probe.k, static_cast<unsigned char>(c.code), c.code - 32), c.letter);
    // The mark alone is drawn, at the pen, which stays where it was.
    const Cells expected = c.mark < 0 ? Cells{} : Cells{{-1, {c.mark}}};
    EXPECT_EQ(probe.cells(50, 100), expected);
    EXPECT_EQ(probe.w.p.penX(), 50);
  }
  // Characters above "Z" that no list holds keep their index, drawing nothing.
  Probe probe;
  for (const int code : {91, 92, 97, 98, 130, 255})
    EXPECT_EQ(mapAccentedCapital(probe.k, static_cast<unsigned char>(code), code - 32), code - 32) << code;
  EXPECT_EQ(probe.w.inked(), 0);
}

// The mark is drawn before its letter: a mark that sets a colour colours
// the letter drawn after it.
TEST(LetteringText, TheMarkIsDrawnBeforeItsLetter) {
  World w;
  Krav k(w.p);
  k.glyphs.glyphs[glyph::kTilde] = "C9";
  k.glyphs.glyphs[glyph::kA] = "U0BR6";
  drawText(k, 20, 20, "C12", cp850("AÃ"));
  EXPECT_EQ(w.pixel(20, 20), 12);
  EXPECT_EQ(w.pixel(26, 20), 9);
}

// Characters without a glyph: letters as capitals, accented lower-case
// letters as their accented capital, anything else as a blank cell.
TEST(LetteringText, CharactersWithoutAGlyphDrawASubstitute) {
  const struct {
    std::string text;
    Cells cells;
  } cases[] = {
      {"abz", {{65, {}}, {34, {}}, {58, {}}}},
      {std::string(cp850("éãêç")), {{37, {60}}, {33, {62}}, {37, {63}}, {59, {}}}},
      {std::string(cp850("üÖñ")), {{53, {}}, {47, {}}, {46, {}}}},
      {std::string("{|}~\x7f") + std::string(cp850("½ÿ")) + "\xff" + "A",
       {{0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {0, {}}, {33, {}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(utf8FromCp850(c.text));
    Probe probe;
    drawText(probe.k, 10, 120, "C15", c.text);
    EXPECT_EQ(probe.cells(10, 120), c.cells);
    EXPECT_EQ(probe.w.p.penX(), 10 + kGlyphAdvance * static_cast<int>(c.cells.size()));
  }
}

// The pen goes to the point without changing its pixel; the colour prefix
// is drawn once, before the first glyph.
TEST(LetteringText, PenMoveAndColourPrefix) {
  World w;
  Krav k(w.p);
  for (auto& g : k.glyphs.glyphs) g = "U0BR6";
  w.p.plotPoint(70, 80, 7);
  drawText(k, 70, 80, "C12", "");
  EXPECT_EQ(w.pixel(70, 80), 7);
  EXPECT_EQ(w.p.penX(), 70);
  EXPECT_EQ(w.p.penY(), 80);
  EXPECT_EQ(w.p.drawingColour(), 12);
  EXPECT_EQ(w.inked(), 1);

  // A prefix that moved the pen on every character would spread the glyphs.
  drawText(k, 100, 100, "BR1c14", "ABC");
  EXPECT_EQ(w.pixel(101, 100), 14);
  EXPECT_EQ(w.pixel(107, 100), 14);
  EXPECT_EQ(w.pixel(113, 100), 14);
  EXPECT_EQ(w.p.penX(), 119);
}

TEST(LetteringNumber, RightAlignsInItsField) {
  const struct {
    float value;
    int width;
    const char* field;
  } cases[] = {
      {5, 2, " 5"},   {5, 1, "5"},       {1234, 2, "34"},   {-3, 4, "  -3"}, {0, 6, "     0"},
      {300, 4, " 300"}, {1234, 6, "  1234"}, {-14, 2, "14"}, {-14, 3, "-14"}, {7, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.width));
    Probe probe;
    drawNumber(probe.k, 40, 110, "C11", c.value, c.width);
    EXPECT_EQ(probe.cells(40, 110), plain(c.field));
    EXPECT_EQ(probe.w.p.penX(), 40 + kGlyphAdvance * c.width);
    EXPECT_EQ(probe.w.p.drawingColour(), 11);
  }
}

// ---- Captions -------------------------------------------------------------

// Each screen's table, drawn with the shipped letters, shows exactly its
// captions, each where its text begins and all in the table's colour: the
// same picture as the captions drawn one by one, and nothing else.
TEST(LetteringCaptions, EachTableShowsItsCaptionsInItsColour) {
  const struct {
    const char* screen;
    const CaptionTable& table;
    int colour;
    std::vector<Caption> captions;
  } cases[] = {
      {"records", kRecordsCaptions, 11, {{110, 50, cp850("VORTANEL")}, {88, 60, cp850("RECORDES---MI GRAV PONTOS")}}},
      {"turbines",
       kTurbineCaptions,
       11,
       {{110, 50, cp850("VORTANEL")},
        {160, 60, cp850("--TURBINAS--")},
        {160, 66, cp850(" A  V  GRAPH")},
        {160, 98, cp850("------------")},
        {160, 105, cp850("A=ACELERAÇÃO")},
        {160, 112, cp850("V=VELOCIDADE")}}},
      {"briefing",
       kBriefingCaptions,
       11,
       {{110, 50, cp850("VORTANEL")},
        {89, 66, cp850("MISSÃO:-----------------")},
        {100, 76, cp850("A NASA INFORMOU QUE A")},
        {95, 86, cp850("APOLLO DEVERÁ POUSAR NO")},
        {117, 96, cp850("SEGUINTE LOCAL:")}}},
      {"new record",
       kNewRecordCaptions,
       15,
       {{110, 50, cp850("VORTANEL")},
        {89, 66, cp850("    PARABÉNS ASTRONAUTA")},
        {89, 76, cp850(" VOCÊ ESTÁ ENTRE OS OITO")},
        {89, 86, cp850("  MELHORES ASTRONAUTAS")},
        {130, 96, cp850("DO MUNDO!")}}},
  };
  const std::string letters = fileBytes(kShippedFile);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    World shown, expected;
    Krav table{shown.p}, oneByOne{expected.p};
    for (auto [w, k] : {std::pair{&shown, &table}, std::pair{&expected, &oneByOne}}) {
      w->write("krav.LTR", letters);
      loadGlyphTable(*k);
    }
    drawCaptions(table, c.table);
    const std::string prefix = "C" + std::to_string(c.colour);
    for (const Caption& caption : c.captions)
      drawText(oneByOne, static_cast<float>(caption.x), static_cast<float>(caption.y), prefix, caption.text);

    int inked = 0, offColour = 0, differ = 0;
    for (int y = 0; y < kScreenHeight; ++y)
      for (int x = 0; x < kScreenWidth; ++x) {
        const int v = shown.pixel(0, x, y);
        inked += v != 0;
        offColour += v != 0 && v != c.colour;
        differ += v != expected.pixel(0, x, y);
      }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(offColour, 0) << "pixels in another colour";
    EXPECT_EQ(differ, 0) << "pixels unlike the captions drawn one by one";
    // Every caption inks the row band above its point where its text stands.
    for (const Caption& caption : c.captions) {
      const std::size_t lead = caption.text.find_first_not_of(' ');
      const int from = caption.x + kGlyphAdvance * static_cast<int>(lead);
      const int to = caption.x + kGlyphAdvance * static_cast<int>(caption.text.size()) - 1;
      int ink = 0;
      for (int y = caption.y - 6; y <= caption.y; ++y)
        for (int x = from; x <= to; ++x) ink += shown.pixel(0, x, y) != 0;
      EXPECT_GT(ink, 2 * static_cast<int>(caption.text.size() - lead)) << caption.text;
    }
  }
}

TEST(LetteringCaptions, DrawsEachCaptionAtItsPoint) {
  Probe probe;
  drawCaptions(probe.k, kRecordsCaptions);
  // Column 0 of each cell holds one pixel per glyph, so the two captions
  // (10 rows apart, drawn from different x) are read back one at a time.
  Probe title, header;
  drawText(title.k, 110, 50, "c11", "VORTANEL");
  drawText(header.k, 88, 60, "c11", "RECORDES---MI GRAV PONTOS");
  for (int x = 0; x < kScreenWidth; ++x)
    for (int y = 0; y < kScreenHeight; ++y)
      ASSERT_EQ(probe.w.pixel(x, y), std::max(title.w.pixel(x, y), header.w.pixel(x, y))) << x << "," << y;
  EXPECT_EQ(header.cells(88, 60), plain("RECORDES---MI GRAV PONTOS"));
  EXPECT_EQ(probe.w.p.penX(), 88 + kGlyphAdvance * 25);
  EXPECT_EQ(probe.w.p.penY(), 60);
  EXPECT_EQ(probe.w.p.drawingColour(), 11);
}

TEST(LetteringCaptions, ATableOfNoCaptionsDrawsOnlyItsColourPrefix) {
  Probe probe;
  probe.w.p.plotPoint(5, 5, 0);
  drawCaptions(probe.k, CaptionTable{0, "C12", kRecordsCaptions.entries});
  EXPECT_EQ(probe.w.inked(), 0);
  EXPECT_EQ(probe.w.p.drawingColour(), 12);
  EXPECT_EQ(probe.w.p.penX(), 5);
}

// ---- A missing or damaged letter file ---------------------------------------

std::vector<std::string> blankGlyphs(std::size_t n) { return std::vector<std::string>(n, "BR6"); }

TEST(LetterFileFailures, MissingOrShortFileEndsTheProgram) {
  {
    World w;
    Krav k(w.p);
    EXPECT_EQ(failureOf([&] { loadGlyphTable(k); }), "File not found");
  }
  {
    World w;
    Krav k(w.p);
    w.write("krav.LTR", joinLines(blankGlyphs(65)));
    EXPECT_EQ(failureOf([&] { loadGlyphTable(k); }), "Input past end of file");
  }
}

// Lines are string items: quotes keep commas, blanks around an unquoted
// glyph go, an empty line is an empty glyph, lines after the 66th are not read.
TEST(LetterFileFailures, LinesAreReadAsStringItems) {
  World w;
  Krav k(w.p);
  std::vector<std::string> ls = blankGlyphs(67);
  ls[33] = "\"BM+1,-1R2\"  ";
  ls[34] = "   R3BR3   ";
  ls[35] = "";
  ls[66] = "never read, as it is the 67th";
  w.write("krav.LTR", joinLines(ls));
  loadGlyphTable(k);
  EXPECT_EQ(k.glyphs.glyphs[33], "BM+1,-1R2");
  EXPECT_EQ(k.glyphs.glyphs[34], "R3BR3");
  EXPECT_EQ(k.glyphs.glyphs[35], "");
  EXPECT_EQ(k.glyphs.glyphs[36], "BR6");
  EXPECT_EQ(k.glyphs.glyphs[65], "BR6");
  EXPECT_FALSE(w.p.fileOpen());
}

// Nothing checks a glyph when it is read; a glyph that is no valid
// DrawString ends the program when it is first drawn, after the characters
// before it and the part of it before the fault are on the page.
TEST(LetterFileFailures, AnInvalidGlyphFailsWhenFirstDrawn) {
  World w;
  Krav k(w.p);
  std::vector<std::string> ls = blankGlyphs(66);
  ls[33] = "U0BR6";  // A
  ls[34] = "R2C";    // B: a colour command without its number
  w.write("krav.LTR", joinLines(ls));
  ASSERT_EQ(failureOf([&] { loadGlyphTable(k); }), "");
  EXPECT_EQ(failureOf([&] { drawText(k, 10, 10, "C15", "AA"); }), "");
  EXPECT_EQ(failureOf([&] { drawText(k, 10, 30, "C15", "AB A"); }), "Illegal function call");
  EXPECT_EQ(w.pixel(10, 30), 15);  // A
  EXPECT_EQ(w.pixel(16, 30), 15);  // B's line before the fault
  EXPECT_EQ(w.pixel(18, 30), 15);
  EXPECT_EQ(w.pixel(28, 30), 0);  // nothing after it
  EXPECT_EQ(w.inked(), 2 + 1 + 3);
}

}  // namespace
}  // namespace krav
