// The one-line name editor of the records entry: a fixed-length text drawn
// with the vector lettering, a blinking block cursor, overwrite and insert
// modes, cursor keys, Home, End, Delete and Backspace, and the characters a
// name may hold.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/key_code.h"

namespace krav {

struct Krav;

// The blink counter counts keyboard polls modulo 2000; above 1000 the cursor
// cell shows inverted. A moved cursor or a typed character shows it inverted
// at once, Delete and Backspace start it plain.
inline constexpr int kBlinkPeriod = 2000;
inline constexpr int kBlinkInverted = 1000;  // inverted while blink is above this
inline constexpr int kBlinkShowInverted = 1001;
inline constexpr int kBlinkShowPlain = 0;

// The modelled work of one pass of the editor's wait loop besides its poll
// and its put: taking the key into its variable, choosing between the
// inverted and the plain cell, the counter's step and the test for an empty
// key, each an interpreted statement on the game's machine. With the poll and
// the put it makes one phase of the cursor (1000 passes) last about a quarter
// of a second.
inline constexpr Nanos kWaitPassWork = 125'000;

// What editLine works on: the text (its length is the maximum length and
// never changes), the place the cursor stands on and the blink counter.
struct NameField {
  std::string text;
  int cursor = 0;
  int blink = 1;
};

// What a key did to the field.
enum class KeyEffect {
  Edited,    // handled: the field is drawn anew
  Ignored,   // nothing changed and nothing is drawn
  Finished,  // Escape, Enter, the up or the down arrow: the editing ends
};

// Whether a typed character may stand in a name: codes 32 (the blank) to 90
// ("Z") without the digits and the full stop. The comma and the double quote
// are kept out too, because the records file could not hold them (a comma
// splits a line of KRAV.REC in two, a double quote in front runs over the
// lines that follow).
bool acceptedCharacter(unsigned char c);

// Handles one key, in the order of the editor's key table; `insertMode` is 0
// for overwrite, 1 for insert. An accepted blank is stored as "#".
KeyEffect editKey(NameField& field, int& insertMode, const KeyCode& key);

// Runs the editor at the field origin (x0, y0) with `maxLength` places and
// the starting text (blank-padded or cut to maxLength) until Escape, Enter,
// the up or the down arrow; the field is left drawn in "c15" without a cursor
// and the text is returned, always maxLength long. k.insertMode carries over
// from one call to the next.
std::string editLine(Krav& k, int x0, int y0, int maxLength, std::string_view text);

}  // namespace krav
