// The table of the best astronauts: nine 30-character lines, highest points
// first, read from KRAV.REC at start-up and shown in the framed panel.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace krav {

struct Krav;

// Lines 0 to 7 are shown; line 8 is the slot through which a new line enters.
inline constexpr int kRecordLines = 9;
inline constexpr int kRecordsShown = 8;
using RecordsTable = std::array<std::string, kRecordLines>;

// The points of a line: the number in its last six characters, leading
// blanks ignored; 0 when they hold no number.
float recordPoints(std::string_view line);

// Reads the nine lines of KRAV.REC as nine string items.
void loadRecordsTable(Krav& k);
// The records screen: the framed panel with the table's eight best lines,
// shown five seconds or until a key; the panel stays open.
void showRecords(Krav& k);
// The records entry for a game that beat the eighth line. Not built yet: it
// comes with the name editor; until then it leaves the table and file alone.
void enterRecord(Krav& k);

}  // namespace krav
