// KRAV.REC from assets/records.txt.
#include "tools/artgen/records.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/numbers.h"

namespace krav::art {
namespace {

// Formats records as lines of fixed width. Source rows are parsed into a name and three numbers,
// padded or cut to their columns, and joined into one text; a malformed row or a wrong number of
// rows throws.
constexpr int kLines = 9;
constexpr std::size_t kNameWidth = 11;

std::string lastOf(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  // A text that is too long loses its front: 12345 in width 4 gives 2345.
  return text.substr(text.size() - width);
}

}  // namespace

std::string recordLine(const std::string& name, int mission, int gravity, int points) {
  std::string line = name;
  if (line.size() < kNameWidth) line.append(kNameWidth - line.size(), '-');
  line.resize(kNameWidth);
  line += ' ';
  line += lastOf(numberText(static_cast<float>(mission)), 2);
  line += "  ";
  line += lastOf(numberText(static_cast<float>(gravity)), 4);
  line += "    ";
  line += lastOf(numberText(static_cast<float>(points)), 6);
  return line;
}

std::string recordsFile(const std::filesystem::path& source) {
  std::ifstream in(source);
  if (!in) throw std::runtime_error(source.string() + ": cannot be read");
  std::string out, text;
  int lines = 0;
  while (std::getline(in, text)) {
    if (text.empty() || text[0] == '#') continue;
    std::istringstream fields(text);
    std::string name;
    int mission = 0, gravity = 0, points = 0;
    // The name ends at the first blank, and text after the third number is ignored.
    if (!(fields >> name >> mission >> gravity >> points))
      throw std::runtime_error(source.string() + ": not a record: " + text);
    out += recordLine(name, mission, gravity, points) + "\r\n";
    ++lines;
  }
  // Blank and comment lines are not counted; too few and too many records are both refused.
  if (lines != kLines) throw std::runtime_error(source.string() + ": needs nine records");
  return out;
}

}  // namespace krav::art
