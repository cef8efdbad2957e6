// The records entry: the congratulation panel, the player's name, the new
// line built in its fixed columns, sorted in through the ninth slot, and
// KRAV.REC rewritten at once.
#include <string>

#include "game/krav.h"
#include "game/records/name_editor.h"
#include "game/records/records.h"
#include "game/startup/startup.h"
#include "platform/numbers.h"
#include "platform/sprite.h"

namespace krav {

namespace {

constexpr std::string_view kRecordsFile = "KRAV.REC";

// The box around the name field, and the field itself.
constexpr int kBoxLeft = 100, kBoxTop = 99, kBoxRight = 219, kBoxBottom = 111, kBoxColour = 9;
constexpr int kFieldX = 123, kFieldY = 100;

// The number's decimal text right-aligned in `width` characters: blanks in
// front when it is shorter, only its last `width` characters when longer.
std::string rightAligned(float value, std::size_t width) {
  const std::string text = numberText(value);
  if (text.size() >= width) return text.substr(text.size() - width);
  return std::string(width - text.size(), ' ') + text;
}

}  // namespace

std::string recordLine(std::string_view name, float missionNumber, float gravityLevel, float points) {
  // Blanks around the name are dropped: the file's reader would drop one in
  // front and so move the points field. Blanks the player typed are "#".
  const std::size_t first = name.find_first_not_of(' ');
  const std::size_t last = name.find_last_not_of(' ');
  std::string field = first == std::string_view::npos ? std::string() : std::string(name.substr(first, last - first + 1));
  field.resize(kRecordNameWidth, '-');
  return field + " " + rightAligned(missionNumber, 2) + "  " + rightAligned(2 * gravityLevel, 4) + "    " +
         rightAligned(points, 6);
}

void sortRecords(RecordsTable& records) {
  for (int pass = 0; pass < kRecordLines; ++pass) {
    for (std::size_t j = 0; j + 1 < records.size(); ++j) {
      records[j].resize(kRecordLineWidth, ' ');
      // Only greater points move a line up, so equal points keep their order.
      if (recordPoints(records[j + 1]) > recordPoints(records[j])) records[j].swap(records[j + 1]);
    }
  }
}

std::string storedRecordLine(std::string_view line) {
  const bool readsBackAsItIs = line.find_first_of(",\r\n") == std::string_view::npos &&
                               (line.empty() || (line.front() != ' ' && line.front() != '"'));
  if (readsBackAsItIs) return std::string(line);
  // A quoted item runs to the next double quote, so it keeps commas, line
  // ends and blanks in front; a double quote of its own cannot stand in it.
  std::string quoted = "\"";
  for (const char c : line) quoted += c == '"' ? '\'' : c;
  return quoted + "\"";
}

void writeRecordsTable(Krav& k) {
  k.p.openOutput(kRecordsFile);
  for (const std::string& line : k.records) k.p.writeLine(storedRecordLine(line));
  k.p.closeFile();
}

void enterRecord(Krav& k) {
  Platform& p = k.p;
  openPanel(k);
  p.drawLine(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, 0, LineShape::FilledBox);
  p.drawLine(kBoxLeft, kBoxTop, kBoxRight, kBoxBottom, kBoxColour, LineShape::Box);
  drawCaptions(k, kNewRecordCaptions);
  // Whatever key ends the editing, the name is taken as the player left it.
  const std::string name = editLine(k, kFieldX, kFieldY, kRecordNameWidth, std::string(kRecordNameWidth, ' '));
  k.records[kRecordLines - 1] = recordLine(name, k.game.missionNumber, k.game.gravityLevel, k.game.points);
  sortRecords(k.records);
  writeRecordsTable(k);
  closePanel(k);
}

}  // namespace krav
