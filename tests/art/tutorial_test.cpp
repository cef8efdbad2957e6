// The tutorial script read the way the game reads it, item by item up to its
// end mark: every page teaches with captions that fit inside the framed panel
// and keep clear of the page's picture and of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "tests/art/art_support.h"

namespace krav::test {
namespace {

struct Box {
  int x1, y1, x2, y2;
  bool overlaps(const Box& o) const { return x1 <= o.x2 && o.x1 <= x2 && y1 <= o.y2 && o.y1 <= y2; }
};

// The inside of the framed panel, and the pictures that the keywords draw.
constexpr Box kInside{86, 46, 234, 114};
const std::map<std::string, std::vector<Box>>& pictures() {
  static const std::map<std::string, std::vector<Box>> boxes{
      {"nave01", {{140, 75, 179, 104}}},
      {"asteroides", {{90, 94, 109, 113}, {115, 104, 124, 113}}},
      {"orbita", {{86, 75, 165, 114}}},
      {"pouso", {{86, 75, 165, 114}}},
      {"alarme", {{86, 75, 110, 114}}},
      {"combustivel", {{86, 96, 234, 106}}},
  };
  return boxes;
}

bool accented(unsigned char c) {
  static const std::string marks{cp850("ÁÀÃÂÉÈÊÍÌÎÓÒÕÔÚÙÛ")};
  return marks.find(static_cast<char>(c)) != std::string::npos;
}

// What a caption covers, character by character: 5 columns of a 6-pixel
// cell; capitals in the 5 rows up to the pen row, accents 2 rows above
// those, the cedilla and the comma 1 row below it. Blanks cover nothing.
std::vector<Box> cellsOf(int x, int y, const std::string& text) {
  static const std::string hanging{cp850("Ç,;")};
  std::vector<Box> cells;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == ' ') continue;
    const int left = x + 6 * static_cast<int>(i);
    cells.push_back({left, y - (accented(c) ? 6 : 4), left + 4,
                     y + (hanging.find(static_cast<char>(c)) != std::string::npos ? 1 : 0)});
  }
  return cells;
}

bool drawable(unsigned char c) {
  static const std::string extra{cp850("ÁÀÃÂÉÈÊÍÌÎÓÒÕÔÚÙÛÇ")};
  return (c >= 32 && c <= 90) || extra.find(static_cast<char>(c)) != std::string::npos;
}

struct Page {
  std::string keyword;
  std::vector<std::string> texts;
  std::vector<int> rows;  // the captions' pen rows
};

TEST(ShippedTutorial, ScriptReadsThroughToItsEndMarkWithEveryCaptionInsideThePanel) {
  World w;
  shipInto(w, "krav.hlp");
  w.p.openInput("krav.hlp");
  std::vector<Page> pages;
  for (;;) {
    const float count = w.p.readNumber();
    const std::string keyword = w.p.readString();
    if (keyword == "final") break;
    ASSERT_LT(pages.size(), 30u) << "no end mark";
    Page page{keyword, {}, {}};
    EXPECT_GE(count, 1) << "page " << pages.size() + 1;
    std::vector<Box> taken;
    const auto it = pictures().find(keyword);
    if (it != pictures().end()) taken = it->second;
    for (int i = 0; i < static_cast<int>(count); ++i) {
      const float x = w.p.readNumber(), y = w.p.readNumber();
      const std::string text = w.p.readString();
      const std::string where = "page " + std::to_string(pages.size() + 1) + " \"" + utf8FromCp850(text) + "\"";
      EXPECT_LE(text.size(), 24u) << where;
      for (const char c : text) EXPECT_TRUE(drawable(static_cast<unsigned char>(c))) << where << " has no glyph for " << c;
      const auto cells = cellsOf(static_cast<int>(x), static_cast<int>(y), text);
      for (const auto& cell : cells) {
        EXPECT_TRUE(cell.x1 >= kInside.x1 && cell.x2 <= kInside.x2 && cell.y1 >= kInside.y1 && cell.y2 <= kInside.y2)
            << where << " leaves the panel";
        // An accent right under another line's letter would read as part of
        // it: a caption keeps one free row below every glyph of the others.
        const Box spaced{cell.x1, cell.y1, cell.x2, cell.y2 + 1};
        for (const auto& other : taken)
          EXPECT_FALSE(spaced.overlaps(other) || cell.overlaps({other.x1, other.y1, other.x2, other.y2 + 1}))
              << where << " runs into the picture or a caption";
      }
      taken.insert(taken.end(), cells.begin(), cells.end());
      page.texts.push_back(utf8FromCp850(text));
      page.rows.push_back(static_cast<int>(y));
    }
    pages.push_back(page);
  }
  // Nothing follows the end mark but its line end.
  EXPECT_EQ(failureOf([&] { w.p.readString(); }), "Input past end of file");
  w.p.closeFile();

  EXPECT_GE(pages.size(), 9u);
  EXPECT_LE(pages.size(), 16u);
  std::set<std::string> used;
  for (const auto& p : pages) used.insert(p.keyword);
  for (const auto& [keyword, boxes] : pictures()) EXPECT_TRUE(used.count(keyword)) << keyword << " is never shown";

  // The things a new player must learn, each somewhere in the script.
  std::string all;
  for (const auto& p : pages)
    for (const auto& t : p.texts) all += t + " ";
  for (const char* topic : {"MISSÃO", "SUPERFÍCIE", "SUBSOLO", "DIF", "CIMA", "BAIXO", "ESQUERDA", "DIREITA", "ENTER",
                            "ESPAÇO", "CRATERA", "POÇO", "TURBINAS", "ALARME", "APAGADA", "COMBUSTÍVEL", "ASTEROIDES",
                            "X 10", "X 5", "TRÊS", "GRAVIDADE", "ESC", "TOQUE", "SEGURAR", "PLATAFORMA", "PERGUNTA",
                            "SÓ O POUSO NO LOCAL DA MISSÃO", "ESCOLHIDO", "DESTRÓI", "(DIF DE 1 A 5)",
                            "A MARCA VERMELHA", "TRAÇO VERMELHO", "ANTES DE DESCER", "RECOMEÇA NO 1",
                            "BORDA DIREITA", "AS DOS LADOS", "MENOR A PLATAFORMA", "ACELERAÇÃO (A)",
                            "VELOCIDADE (V)", "ESPAÇO FECHA", "MAIÚSCULAS"})
    EXPECT_NE(all.find(topic), std::string::npos) << "the tutorial never mentions " << topic;
  // One way of saying "in flight" throughout.
  EXPECT_TRUE(all.find("NO VOO") == std::string::npos || all.find("EM VOO") == std::string::npos);
  // The current orthography: no accent on the open diphthongs of paroxytones
  // (asteroide, ideia), no circumflex on a doubled vowel (voo, leem), no
  // diaeresis.
  for (const char* old : {"ASTERÓIDE", "IDÉIA", "HERÓIC", "VÔO", "LÊEM", "CRÊEM", "ENJÔO", "Ü"})
    EXPECT_EQ(all.find(old), std::string::npos) << "the old spelling " << old;

  // One line spacing on each page: every two captions one after the other
  // stand the page's step apart, unless the page's picture lies between them.
  for (std::size_t n = 0; n < pages.size(); ++n) {
    std::vector<int> rows = pages[n].rows;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    const auto it = pictures().find(pages[n].keyword);
    const auto pictureBetween = [&](int a, int b) {
      if (it == pictures().end()) return false;
      return std::any_of(it->second.begin(), it->second.end(), [&](const Box& p) { return p.y1 > a && p.y2 < b + 1; });
    };
    std::set<int> steps;
    for (std::size_t i = 1; i < rows.size(); ++i)
      if (!pictureBetween(rows[i - 1], rows[i])) steps.insert(rows[i] - rows[i - 1]);
    EXPECT_LE(steps.size(), 1u) << "page " << n + 1 << " mixes line spacings";
  }
}

}  // namespace
}  // namespace krav::test
