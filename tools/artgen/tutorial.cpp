// Lays out the tutorial's captions: a caption's x is given, or centred in the
// panel or in a part of it, 6 pixels a character with the last column empty.
#include "tools/artgen/tutorial.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/cp850.h"

namespace krav::art {
namespace {

constexpr int kPanelLeft = 86, kPanelRight = 234;
constexpr int kAdvance = 6;

struct Caption {
  int x, y;
  std::string text;  // code page 850
};

struct TutorialPage {
  std::string keyword;
  std::vector<Caption> captions;
};

int centred(int x1, int x2, std::size_t length) {
  const int width = static_cast<int>(length) * kAdvance - 1;
  return x1 + (x2 - x1 + 1 - width) / 2;
}

int placeOf(const std::string& where, std::size_t length, const std::string& line) {
  if (where == "C") return centred(kPanelLeft, kPanelRight, length);
  if (where[0] == 'C') {
    const auto dash = where.find('-');
    if (dash == std::string::npos) throw std::runtime_error("tutorial: bad range in: " + line);
    return centred(std::stoi(where.substr(1, dash - 1)), std::stoi(where.substr(dash + 1)), length);
  }
  return std::stoi(where);
}

// A caption text as the script holds it: between double quotes when it has a
// comma, which would otherwise end the item.
std::string item(const std::string& text) {
  if (text.find('"') != std::string::npos) throw std::runtime_error("tutorial: a caption cannot hold a double quote");
  return text.find(',') != std::string::npos ? "\"" + text + "\"" : text;
}

}  // namespace

std::string tutorialScript(const std::filesystem::path& source) {
  std::ifstream in(source);
  if (!in) throw std::runtime_error(source.string() + ": cannot be read");
  std::vector<TutorialPage> pages;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("= ", 0) == 0) {
      pages.push_back({line.substr(2), {}});
      continue;
    }
    if (pages.empty()) throw std::runtime_error("tutorial: caption before the first page: " + line);
    std::istringstream fields(line);
    int y = 0;
    std::string where;
    if (!(fields >> y >> where)) throw std::runtime_error("tutorial: not a caption: " + line);
    std::string text;
    std::getline(fields >> std::ws, text);
    text = cp850FromUtf8(text);
    pages.back().captions.push_back({placeOf(where, text.size(), line), y, text});
  }
  std::string out;
  for (const auto& page : pages) {
    out += std::to_string(page.captions.size()) + "," + page.keyword + "\r\n";
    for (const auto& c : page.captions)
      out += std::to_string(c.x) + "," + std::to_string(c.y) + "," + item(c.text) + "\r\n";
  }
  out += "0,final\r\n";
  return out;
}

}  // namespace krav::art
