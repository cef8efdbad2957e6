// The game program's entry and start-up, the attract cycle and its title
// screen, the picture loader, the illustrated tutorial, and the framed panel
// with its block reveal, exit prompt and keyboard flush that every screen of
// the game shares.
#pragma once

#include <initializer_list>
#include <string_view>

#include "game/startup/next.h"
#include "platform/program_end.h"

namespace krav {

struct Krav;
class Platform;

// Start-up: the start-up screen with its progress bar while the calibration,
// the letter file, the records and the pictures are read; then the attract
// cycle from its first screen.
Next startGameProgram(Krav& k);
// One step of the start-up screen's progress bar: two cells in colour 12.
void advanceProgress(Krav& k);
// Title, records and tutorial pages, one screen per pass, until the space bar
// (a new game) or the exit prompt's yes.
Next attractCycle(Krav& k);
// The title picture, loaded onto page 2, revealed, shown 15 seconds.
void showTitle(Krav& k);

// Draws the picture file `name` (200 lines of 320 letters A..P) onto the
// active page; "A" leaves the page's pixel as it was.
void loadPicture(Krav& k, std::string_view name);

// The illustrated tutorial: its script krav.hlp stays open as file 1 from
// openTutorial to closeTutorial, one page per pass of the attract cycle.
void openTutorial(Krav& k);
void showTutorialPage(Krav& k);
void closeTutorial(Krav& k);

// The framed panel in the middle of the screen, (80, 40)-(239, 120).
// Copies the rectangle (x1, y1)-(x2, y2) of page `from` to the same place on
// the pages listed, in their order, through scratchImage.
void copyBlock(Krav& k, int from, int x1, int y1, int x2, int y2, std::initializer_list<int> to);
void openPanel(Krav& k);
void closePanel(Krav& k);
// Copies blocks 0 to lastBlock (40 x 40, eight to a row) of backgroundPage
// onto pages 1 and 0.
void revealPage(Krav& k, int lastBlock);
// The exit prompt; returns the one character that answers it. Its attract
// form is shown while craftState is 30.
char askExit(Krav& k);
// Throws away every waiting key, drawing one random number per poll.
void flushKeys(Krav& k);

// The whole program on a platform: start-up, then the hand-overs until the
// exit prompt's yes. A failure ends it through ProgramFailure; runToEnd
// (platform/program_end.h) runs it with kGameFailureScreen.
void runGameProgram(Krav& k);
// The game's failure message goes below what the screen shows: a damaged
// glyph, for one, is drawn up to its fault.
inline constexpr FailureScreen kGameFailureScreen = FailureScreen::BelowThePicture;

}  // namespace krav
