// The setup program KRAV-SET: its program-wide state and its routines. The
// state lives in one KravSet for the whole run; the routines are free
// functions over it, grouped by family in the files of this folder.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/platform.h"
#include "platform/program_end.h"
#include "setup/layout.h"

namespace krav::setup {

// Lists of text lines and menu entries have room for this many elements.
inline constexpr std::size_t kListRoom = 10;

// The geometry of the window drawn last, after sizing and placing: it covers
// columns left to left + width - 1 and rows top to top + height.
struct WindowGeometry {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string title;
  bool operator==(const WindowGeometry&) const = default;
};

struct KravSet {
  explicit KravSet(Platform& platform) : p(platform) {}
  Platform& p;

  // The calibration value: calibration-loop passes during which the green
  // circle keeps one state, minus one.
  float speedCount = 0;
  // The value CLOCK.DLL holds, as last read or written.
  float storedSpeedCount = 0;

  // The colour roles, set once at start-up.
  int backColour = 0;
  int frameColour = 0;
  int statusColour = 0;
  int textColour = 0;
  int selectBackColour = 0;
  int hotColour = 0;
  int itemColour = 0;

  // The menu: character i of hotKeys is the hot key of entry i.
  std::string hotKeys;
  std::array<std::string, kListRoom> menuItems;  // entry i at index i - 1
  int menuSelection = 1;
  int menuChoice = 0;

  WindowGeometry currentWindow;
  // The text lines of the text window being drawn (line i at index i - 1).
  std::array<std::string, kListRoom> lines;

  // The calibration screen.
  float passCounter = 0;
  int greenPhase = 0;  // 0: the green circle is lit
  int redPhase = 0;    // 0: the red circle is lit

  LayoutCursor layout;

  // What the date and time boxes show (empty: nothing written yet).
  struct DateTimeText {
    std::string date, time;
  } dateTimeShown;
};

// ---- Start-up, main loop and exit (setup.cpp) ---------------------------
// The whole program, from switching the display mode to the cleared screen
// at the end. Failures other than reading CLOCK.DLL at start-up end it
// through ProgramFailure; runToEnd (platform/program_end.h) runs it with
// kSetupFailureScreen. When the window is closed (HostClosed), a value that
// differs from CLOCK.DLL's is stored first, as the exit path would, but
// without the goodbye window; then HostClosed goes on.
void runSetupProgram(KravSet& s);
// The setup program's windows reach the text grid's last row, so its failure
// message goes on a cleared page.
inline constexpr FailureScreen kSetupFailureScreen = FailureScreen::ClearedPage;
void setColourRoles(KravSet& s);

// ---- CLOCK.DLL (clock_file.cpp) ------------------------------------------
inline constexpr std::string_view kClockFile = "CLOCK.DLL";
// Reads speedCount from CLOCK.DLL; when the file cannot be opened or holds no
// number, writes 0 into it and goes on with 0.
void loadSpeedCount(KravSet& s);
// Creates or overwrites CLOCK.DLL with speedCount. If it cannot be written,
// throws ClockWriteFailure and the old file stays as it was.
void storeSpeedCount(KravSet& s);

// CLOCK.DLL could not be written: the platform's failure with a second line
// that names the file and the value that was to be stored, so the user can
// keep it.
class ClockWriteFailure : public ProgramFailure {
 public:
  ClockWriteFailure(Failure failure, float value);
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

// ---- The menu (menu.cpp) --------------------------------------------------
// Reads the MenuRow at the layout cursor, draws the menu, runs its selection
// loop, erases it and returns menuChoice (0 for Esc).
int runMenu(KravSet& s);
void drawDateTime(KravSet& s);
// An entry brought to exactly width - 8 characters, with dot leaders when it
// holds the middle dot.
std::string fitMenuEntry(std::string_view entry, int width);
inline constexpr char kMiddleDot = static_cast<char>(250);

// ---- Text windows (windows.cpp) -------------------------------------------
void showWindow(KravSet& s);
void drawWindowFrame(KravSet& s);
void showTextWindow(KravSet& s);
void eraseWindow(KravSet& s);
// The character output: text at a cell in the current colours, never
// scrolling.
void writeAt(KravSet& s, int row, int column, std::string_view text);
std::string trimBlanks(std::string_view text);

// ---- Speed calibration (calibration.cpp) ----------------------------------
void runCalibration(KravSet& s);
// Steps of runCalibration, for tests that drive its loop pass by pass:
// the window, the circles and the timer; then one pass of the loop, false
// when Enter or Esc has left the screen.
void openCalibration(KravSet& s);
bool calibrationPass(KravSet& s);
void onSecondTick(KravSet& s);

struct Circle {
  int x, y, radius, outlineColour, onColour, offColour;
};
inline constexpr Circle kGreenCircle{135, 91, 7, 2, 10, 0};
inline constexpr Circle kRedCircle{165, 91, 7, 4, 12, 0};
// speedCount moves in steps of 100 from 0 and stays below this.
inline constexpr float kSpeedCountCeiling = 100000;

// ---- Help and goodbye screens (screens.cpp) --------------------------------
void showHelpScreen(KravSet& s);
void showGoodbyeScreen(KravSet& s);

}  // namespace krav::setup
