// The setup program's start-up, main loop and exit: the stored calibration
// value is read, the full-screen title window with its date and time boxes is
// drawn once, the menu dispatches to the calibration and help screens, and
// the exit path stores the value before it says goodbye.
#include "platform/cp850.h"
#include "platform/failure.h"
#include "setup/krav_set.h"

namespace krav::setup {

namespace {

// The boxes cut into the bottom frame line: the date in columns 26 to 30,
// the time in columns 33 to 37.
constexpr std::string_view kDateTimeBoxes = cp850("╣     ╠╣     ╠");

enum MenuChoice { kChoiceEscape = 0, kChoiceSpeed = 1, kChoiceHelp = 2 };

}  // namespace

void setColourRoles(KravSet& s) {
  s.backColour = 0;
  s.frameColour = 1;
  s.statusColour = 7;
  s.textColour = 14;
  s.selectBackColour = 1;
  s.hotColour = 14;
  s.itemColour = 9;
}

void runSetupProgram(KravSet& s) {
  s.p.setDisplayMode();
  loadSpeedCount(s);
  s.p.clearPage();
  setColourRoles(s);
  // The title row is the first of the table, where the cursor starts.
  showWindow(s);
  writeAt(s, 25, 25, kDateTimeBoxes);  // still in the frame colour

  try {
    for (;;) {
      s.layout.restore(LayoutRow::Menu);
      const int choice = runMenu(s);
      if (choice == kChoiceSpeed) {
        runCalibration(s);
      } else if (choice == kChoiceHelp) {
        showHelpScreen(s);
      } else {
        break;  // SAIR or Esc
      }
    }
    storeSpeedCount(s);
  } catch (const HostClosed&) {
    // The window was closed: a calibration made is not lost.
    s.p.stopTimer();
    if (s.speedCount != s.storedSpeedCount) storeSpeedCount(s);
    throw;
  }
  showGoodbyeScreen(s);
  s.p.clearPage();
  s.p.endProgram();
}

}  // namespace krav::setup
