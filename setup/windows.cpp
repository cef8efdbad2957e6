// The framed text windows of the setup program: sizing and placing a window
// from the layout table, its frame of box-drawing characters with the centred
// title, the text window with its three ways of waiting, and erasing.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "setup/krav_set.h"

namespace krav::setup {

namespace {

// The frame characters (code page 850).
constexpr char kTopLeft = static_cast<char>(201);
constexpr char kHorizontal = static_cast<char>(205);
constexpr char kTopRight = static_cast<char>(187);
constexpr char kVertical = static_cast<char>(186);
constexpr char kTitleLeft = static_cast<char>(204);
constexpr char kTitleRight = static_cast<char>(185);
constexpr char kBottomLeft = static_cast<char>(200);
constexpr char kBottomRight = static_cast<char>(188);

int textLength(std::string_view text) { return static_cast<int>(text.size()); }

// The first `count` characters of `text` (none for a count below 1).
std::string leftOf(std::string_view text, int count) {
  return std::string(text.substr(0, static_cast<std::size_t>(std::max(count, 0))));
}

std::string blanks(int count) { return std::string(static_cast<std::size_t>(std::max(count, 0)), ' '); }

// A line of the frame: its two ends around width - 2 times the fill.
std::string frameLine(char first, char fill, char last, int width) {
  return first + std::string(static_cast<std::size_t>(std::max(width - 2, 0)), fill) + last;
}

// Up to kListRoom lines; a row that holds more breaks the data model.
int checkedCount(float value) {
  const int count = static_cast<int>(value);
  if (count > static_cast<int>(kListRoom)) throw std::logic_error("layout table: more than 10 lines in a row");
  return count;
}

}  // namespace

std::string trimBlanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

void writeAt(KravSet& s, int row, int column, std::string_view text) {
  s.p.locateCursor(row, column);
  s.p.printText(text, false);
}

void showWindow(KravSet& s) {
  WindowGeometry& w = s.currentWindow;
  w.left = s.layout.readWhole();
  w.top = s.layout.readWhole();
  w.title = std::string(s.layout.readText());
  w.width = s.layout.readWhole();
  w.height = s.layout.readWhole();
  drawWindowFrame(s);
}

void drawWindowFrame(KravSet& s) {
  WindowGeometry& w = s.currentWindow;
  // Sizing: at least as wide as the title; two frame columns and a blank on
  // each side, and the top line, the title and the line under it.
  const int titleLength = textLength(w.title);
  if (w.width < titleLength) w.width = titleLength;
  w.width += 4;
  w.height += 3;
  // Placing: a left or top below 1 asks for centring. Across, the grid has
  // 40 columns; down, both comparisons use 23, which keeps the windows clear
  // of the bottom line with its date and time boxes.
  if (w.left < 1) w.left = (41 - w.width) / 2;
  if (w.top < 1) w.top = (23 - w.height) / 2;
  if (40 - w.width < w.left) w.left = 40 - w.width;
  if (23 - w.height < w.top) w.top = 23 - w.height;
  if (w.left < 1) w.left = 1;
  if (w.top < 1) w.top = 1;

  s.p.setColours(s.frameColour, s.backColour);
  const std::string title = trimBlanks(w.title);
  const int d = (w.width - 2 - textLength(title)) / 2;
  // Centred in the width - 2 inner columns, an odd spare blank on the right.
  const std::string centred = leftOf(blanks(d) + title + blanks(w.width), w.width - 2);

  writeAt(s, w.top, w.left, frameLine(kTopLeft, kHorizontal, kTopRight, w.width));
  writeAt(s, w.top + 1, w.left, std::string(1, kVertical));
  s.p.setColours(s.textColour);
  s.p.printText(centred, false);
  s.p.setColours(s.frameColour);
  s.p.printText(std::string(1, kVertical), false);
  writeAt(s, w.top + 2, w.left, frameLine(kTitleLeft, kHorizontal, kTitleRight, w.width));
  for (int row = w.top + 3; row <= w.top + w.height - 1; ++row)
    writeAt(s, row, w.left, frameLine(kVertical, ' ', kVertical, w.width));
  writeAt(s, w.top + w.height, w.left, frameLine(kBottomLeft, kHorizontal, kBottomRight, w.width));
}

void showTextWindow(KravSet& s) {
  WindowGeometry& w = s.currentWindow;
  w.left = s.layout.readWhole();
  w.top = s.layout.readWhole();
  w.title = std::string(s.layout.readText());
  const int lineCount = checkedCount(s.layout.readNumber());
  const float waitMode = s.layout.readNumber();
  if (lineCount <= 0) return;  // nothing drawn, nothing waited for
  for (int i = 0; i < lineCount; ++i) s.lines[static_cast<std::size_t>(i)] = std::string(s.layout.readText());

  w.title = trimBlanks(w.title);
  int width = textLength(w.title);
  for (int i = 0; i < lineCount; ++i) width = std::max(width, textLength(trimBlanks(s.lines[static_cast<std::size_t>(i)])));
  for (int i = 0; i < lineCount; ++i) {
    std::string& line = s.lines[static_cast<std::size_t>(i)];
    const std::string trimmed = trimBlanks(line);
    const int c = (width - textLength(trimmed)) / 2;
    line = leftOf(blanks(c) + trimmed + blanks(width), width);
  }
  w.width = width;
  w.height = lineCount;
  drawWindowFrame(s);

  // Keys typed before the window opened do not act on it.
  while (!s.p.pollKey().empty()) {
  }
  for (int i = 1; i <= lineCount; ++i) {
    s.p.locateCursor(w.top + 2 + i, w.left + 2);
    s.p.setColours(s.textColour);
    s.p.printText(s.lines[static_cast<std::size_t>(i - 1)], false);
  }

  if (waitMode < 0) return;  // the window stays; the caller goes on at once
  if (waitMode == 0) {
    s.p.waitKey();  // one key, taken whole
  } else {
    s.p.pauseSeconds(waitMode);  // a key ends it early and stays waiting
  }
  eraseWindow(s);
}

void eraseWindow(KravSet& s) {
  const WindowGeometry& w = s.currentWindow;
  const std::string blank = blanks(w.width);
  for (int i = 0; i <= w.height; ++i) writeAt(s, w.top + i, w.left, blank);
}

}  // namespace krav::setup
