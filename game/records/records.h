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
// The records entry for a game that beat the eighth line: the congratulation
// in the framed panel, the player's name, the new line sorted in and KRAV.REC
// rewritten; returns when the file is written and the panel closed.
void enterRecord(Krav& k);

// A line's columns: the name field of 11 characters, then the mission, the
// gravity and the points, 30 characters in all.
inline constexpr int kRecordNameWidth = 11;
inline constexpr std::size_t kRecordLineWidth = 30;

// The new line of a name and the game's counters: the name without blanks
// around it, padded with "-" and cut to the name field; a blank; the last two
// characters of the mission number's text; two blanks; the gravity,
// 2 x gravityLevel, right-aligned in 4; four blanks; the points right-aligned
// in 6.
std::string recordLine(std::string_view name, float missionNumber, float gravityLevel, float points);
// Nine passes; in each, for j = 0 to 7, line j is made 30 characters long and
// changes places with line j + 1 when that one has more points.
void sortRecords(RecordsTable& records);
// A line as KRAV.REC holds it: as it is when the file reads it back so (no
// comma or line end in it, no blank or double quote in front), otherwise
// between double quotes (a double quote of its own turned into "'").
std::string storedRecordLine(std::string_view line);
// Rewrites KRAV.REC with the nine lines, each ending with CR LF; the old file
// is replaced only once the new one is complete.
void writeRecordsTable(Krav& k);

}  // namespace krav
