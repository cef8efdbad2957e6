// The records table: loaded from KRAV.REC at start-up and shown on the
// records screen of the attract cycle.
#include "game/records/records.h"

#include "game/krav.h"
#include "game/startup/startup.h"

namespace krav {

float recordPoints(std::string_view line) {
  constexpr std::size_t kPointsWidth = 6;
  std::string_view field = line.size() > kPointsWidth ? line.substr(line.size() - kPointsWidth) : line;
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  // A number as the line holds it: a sign, digits, a point and more digits;
  // whatever follows is not part of it.
  float sign = 1;
  if (!field.empty() && (field.front() == '-' || field.front() == '+')) {
    if (field.front() == '-') sign = -1;
    field.remove_prefix(1);
  }
  double value = 0, scale = 0;
  for (const char c : field) {
    if (c == '.' && scale == 0) {
      scale = 1;
    } else if (c >= '0' && c <= '9') {
      if (scale == 0) {
        value = value * 10 + (c - '0');
      } else {
        scale /= 10;
        value += (c - '0') * scale;
      }
    } else {
      break;
    }
  }
  return sign * static_cast<float>(value);
}

void loadRecordsTable(Krav& k) {
  k.p.openInput("KRAV.REC");
  for (std::string& line : k.records) line = k.p.readString();
  k.p.closeFile();
}

namespace {
constexpr int kRecordsOverflowLeft = 240;        // the panel ends at x 239
constexpr int kRecordsOverflowRight = 88 + 30 * 6;  // past the last glyph's cell
}  // namespace

void showRecords(Krav& k) {
  openPanel(k);
  drawCaptions(k, kRecordsCaptions);
  // Six pixels apart, the first ten below the header, all at the header's x.
  for (int i = 0; i < kRecordsShown; ++i)
    drawText(k, 88, static_cast<float>(70 + 6 * i), "c11", k.records[static_cast<std::size_t>(i)]);
  k.p.pauseSeconds(5);
  // A line is 30 characters, 180 pixels, so its points stand right of the
  // panel, over the screen's picture. That strip gets its picture back when
  // the screen ends, or the digits would stay beside every later panel.
  copyBlock(k, k.backgroundPage, kRecordsOverflowLeft, 40, kRecordsOverflowRight, 120, {1, 0});
}

}  // namespace krav
