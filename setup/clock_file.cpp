// CLOCK.DLL, the setup program's link to the game: one number, stored as a
// sequential file stores a number (a blank, the digits, a blank, CR LF).
// Reading it at start-up recovers from a missing or empty file by writing 0.
#include <cmath>
#include <string>

#include "platform/failure.h"
#include "platform/numbers.h"
#include "setup/krav_set.h"

namespace krav::setup {

namespace {

std::string valueText(float value) {
  std::string text = numberText(value);
  if (!text.empty() && text.front() == ' ') text.erase(0, 1);
  return text;
}

}  // namespace

ClockWriteFailure::ClockWriteFailure(Failure failure, float value)
    : ProgramFailure(failure),
      message_(std::string(failureMessage(failure)) + "\n" + std::string(kClockFile) + " not written (value " +
               valueText(value) + ")") {}

void storeSpeedCount(KravSet& s) {
  try {
    s.p.openOutput(kClockFile);
    s.p.writeNumber(s.speedCount);
    s.p.closeFile();
    s.storedSpeedCount = s.speedCount;
  } catch (const ProgramFailure& failure) {
    // The platform has closed and dropped the half-written copy; the old
    // file is whole.
    throw ClockWriteFailure(failure.failure(), s.speedCount);
  }
}

void loadSpeedCount(KravSet& s) {
  try {
    s.p.openInput(kClockFile);
    s.speedCount = s.p.readNumber();
    s.p.closeFile();
    s.storedSpeedCount = s.speedCount;
  } catch (const ProgramFailure&) {
    // The recovery handler: no message, the file holding 0 from now on.
    s.p.closeFile();
    s.speedCount = 0;
    storeSpeedCount(s);
  }
}

}  // namespace krav::setup
