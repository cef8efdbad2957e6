// The speed calibration screen: a red circle that blinks once a second on
// the timer event and a green one that blinks after speedCount + 1 passes of
// the screen's own loop, which the + and - keys make shorter and longer.
// One pass costs the same modelled time on every computer (one keyboard
// poll), so the value at which the circles keep step is the same everywhere.
#include "setup/krav_set.h"

namespace krav::setup {

namespace {

void fillCircle(KravSet& s, const Circle& c, bool lit) {
  s.p.floodFill(c.x, c.y, lit ? c.onColour : c.offColour, c.outlineColour);
}

}  // namespace

void openCalibration(KravSet& s) {
  s.layout.restore(LayoutRow::Calibration);
  showTextWindow(s);  // its waitMode leaves it on the screen
  s.p.drawCircle(kGreenCircle.x, kGreenCircle.y, kGreenCircle.radius, kGreenCircle.outlineColour);
  s.p.drawCircle(kRedCircle.x, kRedCircle.y, kRedCircle.radius, kRedCircle.outlineColour);
  s.passCounter = 0;
  s.p.startTimer([&s] { onSecondTick(s); });
}

bool calibrationPass(KravSet& s) {
  // The timer event, when a second is due, runs inside this poll before the
  // key is taken: between the previous pass and this one.
  const KeyCode key = s.p.pollKey();
  // Only the last character counts, so an extended key ending in + or - acts
  // as that key.
  const char last = key.lastCharacter();
  if (!key.empty() && last == '+') {
    s.speedCount -= 100;
    if (s.speedCount < 0) s.speedCount = 0;
  } else if (!key.empty() && last == '-') {
    // The value stays below its ceiling: at 99 900 the key does nothing.
    if (s.speedCount + 100 < kSpeedCountCeiling) s.speedCount += 100;
  } else if (last == '\r' || last == '\x1b') {
    s.p.stopTimer();
    eraseWindow(s);  // the window and the circles in it
    return false;
  }
  s.passCounter += 1;
  if (s.passCounter > s.speedCount) {
    s.passCounter = 0;
    s.greenPhase = (s.greenPhase + 1) % 2;
    fillCircle(s, kGreenCircle, s.greenPhase == 0);
  }
  return true;
}

void runCalibration(KravSet& s) {
  openCalibration(s);
  while (calibrationPass(s)) {
  }
}

void onSecondTick(KravSet& s) {
  s.redPhase = (s.redPhase + 1) % 2;
  if (s.redPhase == 0) {
    fillCircle(s, kRedCircle, true);
    // The green circle lights up with the red one on the next count.
    s.greenPhase = 1;
    s.passCounter = s.speedCount + 100;
  } else {
    fillCircle(s, kRedCircle, false);
  }
}

}  // namespace krav::setup
