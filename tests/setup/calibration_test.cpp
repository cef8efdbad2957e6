// The calibration screen: the + and - keys, leaving it, the two circles and
// the timer event between the loop's passes, and the value at which the
// circles keep step, which is the value the shipped CLOCK.DLL holds.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/setup/setup_world.h"

namespace krav::setup {
namespace {

using test::at;
using test::cellsShow;
using test::SetupWorld;

// The calibration screen opened on a prepared screen, driven pass by pass.
struct Calibration : SetupWorld {
  Nanos opened = 0;
  explicit Calibration(float count) {
    prepareScreen();
    s.speedCount = count;
    openCalibration(s);
    opened = w.p.clock();
  }
  double sinceOpened() const { return static_cast<double>(w.p.clock() - opened) / 1e9; }
  int centre(const Circle& c) const { return w.pixel(0, c.x, c.y); }
  // Passes until `seconds` after opening; false if the screen was left.
  bool passFor(double seconds, const std::function<void()>& afterEach = {}) {
    while (sinceOpened() < seconds) {
      if (!calibrationPass(s)) return false;
      if (afterEach) afterEach();
    }
    return true;
  }
  void leaveWith(const KeyCode& key) {
    w.host.addKey(w.host.now(), key);
    while (calibrationPass(s)) {
    }
  }
};

// How long after the red circle goes dark the green one goes dark, in the
// second after the red one has lit up and re-synchronised it.
double darkGap(float count) {
  Calibration c(count);
  bool redLit = false;
  double redDark = -1, greenDark = -1;
  int red = c.s.redPhase, green = c.s.greenPhase;
  c.passFor(4.5, [&] {
    if (c.s.redPhase != red && c.s.redPhase == 0) redLit = true;
    if (redLit && c.s.redPhase != red && c.s.redPhase == 1 && redDark < 0) redDark = c.sinceOpened();
    if (redLit && c.s.greenPhase != green && c.s.greenPhase == 1 && greenDark < 0) greenDark = c.sinceOpened();
    red = c.s.redPhase;
    green = c.s.greenPhase;
  });
  EXPECT_GE(redDark, 0) << count;
  EXPECT_GE(greenDark, 0) << count;
  return greenDark - redDark;
}

std::string shippedClockFile() {
  std::ifstream in(std::string(KRAV_SOURCE_DIR) + "/data/CLOCK.DLL", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// One pass costs the same modelled time everywhere, so the value at which
// speedCount + 1 passes last one second is a constant of the program. The
// shipped CLOCK.DLL holds it: with it both circles go dark together, and a
// step of 100 either way makes the green one go dark early or late.
TEST(CalibrationPace, TheShippedValueKeepsTheCirclesInStep) {
  const std::string shipped = shippedClockFile();
  ASSERT_GE(shipped.size(), 5u);
  EXPECT_EQ(shipped.front(), ' ');
  EXPECT_EQ(shipped.substr(shipped.size() - 3), " \r\n");
  SetupWorld t;
  t.w.write("CLOCK.DLL", shipped);
  loadSpeedCount(t.s);
  const float value = t.s.speedCount;
  EXPECT_EQ(std::fmod(value, 100.0f), 0.0f);
  EXPECT_EQ(shipped, " " + std::to_string(static_cast<long>(value)) + " \r\n");

  const double gap = darkGap(value);
  const double early = darkGap(value - 100);
  const double late = darkGap(value + 100);
  EXPECT_LT(early, 0) << "one step fewer: the green circle goes dark first";
  EXPECT_GT(late, 0) << "one step more: the green circle goes dark last";
  EXPECT_LT(std::fabs(gap), std::fabs(early));
  EXPECT_LT(std::fabs(gap), std::fabs(late));
  EXPECT_LT(std::fabs(gap), 0.005) << "within half a step of one second";
}

TEST(Calibration, AtZeroTheGreenCircleChangesOnEveryPass) {
  Calibration c(0);
  for (int pass = 1; pass <= 6; ++pass) {
    ASSERT_TRUE(calibrationPass(c.s));
    EXPECT_EQ(c.s.greenPhase, pass % 2) << "pass " << pass;
    EXPECT_EQ(c.centre(kGreenCircle), pass % 2 == 0 ? 10 : 0) << "pass " << pass;
    EXPECT_EQ(c.s.passCounter, 0) << "pass " << pass;
  }
}

TEST(Calibration, TheGreenCircleChangesAfterSpeedCountPlusOnePasses) {
  Calibration c(300);
  int changes = 0, passes = 0, lastChange = 0, green = c.s.greenPhase;
  c.passFor(0.9, [&] {
    ++passes;
    if (c.s.greenPhase != green) {
      if (changes++ > 0) {
        EXPECT_EQ(passes - lastChange, 301);
      }
      lastChange = passes;
      green = c.s.greenPhase;
      EXPECT_EQ(c.centre(kGreenCircle), green == 0 ? 10 : 0);
    }
  });
  EXPECT_GT(changes, 20);
}

// The timer handler runs between two passes: on the pass that follows it the
// green circle is lit with the red one and its count starts afresh, so a pass
// never ends with the count the handler leaves. It runs once a second while
// the screen is open, and not at all once it has been left.
TEST(Calibration, TheTimerRunsBetweenPassesAndStopsWithTheScreen) {
  Calibration c(300);
  std::vector<double> ticks;
  int red = c.s.redPhase;
  c.passFor(5.5, [&] {
    EXPECT_LE(c.s.passCounter, c.s.speedCount) << "at " << c.sinceOpened();
    if (c.s.redPhase == red) return;
    red = c.s.redPhase;
    ticks.push_back(c.sinceOpened());
    EXPECT_EQ(c.centre(kRedCircle), red == 0 ? 12 : 0);
    if (red == 0) {
      EXPECT_EQ(c.s.greenPhase, 0) << "lit on the same pass";
      EXPECT_EQ(c.s.passCounter, 0);
      EXPECT_EQ(c.centre(kGreenCircle), 10);
    }
  });
  ASSERT_EQ(ticks.size(), 5u);
  for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], i + 1.0, 0.0002) << "tick " << i + 1;

  c.leaveWith(keys::kEnter);
  const int redAtExit = c.s.redPhase;
  c.w.p.pauseSeconds(3);
  for (int i = 0; i < 20000; ++i) c.w.p.pollKey();  // two more seconds of polls
  EXPECT_EQ(c.s.redPhase, redAtExit) << "no tick after the screen was left";
}

// After leaving with the red circle lit, the next visit starts with it dark,
// keeps it dark at the first tick and lights it at the second.
TEST(Calibration, ThePhasesAreKeptFromOneVisitToTheNext) {
  Calibration c(300);
  c.passFor(2.5);
  ASSERT_EQ(c.s.redPhase, 0) << "lit at the second tick";
  c.leaveWith(keys::kEscape);
  EXPECT_EQ(c.centre(kRedCircle), 0) << "erased with the window";
  EXPECT_EQ(c.centre(kGreenCircle), 0);

  openCalibration(c.s);
  c.opened = c.w.p.clock();
  EXPECT_EQ(c.s.redPhase, 0);
  EXPECT_EQ(c.s.passCounter, 0);
  EXPECT_EQ(c.centre(kRedCircle), 0) << "an outline only";
  c.passFor(0.99);
  EXPECT_EQ(c.s.redPhase, 0) << "no tick left over from the last visit";
  c.passFor(1.5);
  EXPECT_EQ(c.s.redPhase, 1);
  EXPECT_EQ(c.centre(kRedCircle), 0);
  c.passFor(2.5);
  EXPECT_EQ(c.s.redPhase, 0);
  EXPECT_EQ(c.centre(kRedCircle), 12);
}

TEST(Calibration, LeavingErasesTheWindowAndTheCircles) {
  for (const KeyCode& k : {keys::kEnter, keys::kEscape}) {
    Calibration c(0);
    c.passFor(2.2);
    c.leaveWith(k);
    for (int row = 5; row <= 17; ++row) EXPECT_TRUE(cellsShow(c.w.p, row, 3, std::string(34, ' '), 0)) << "row " << row;
  }
}

// The + and - keys in a whole run: each row a key and the value it leaves.
TEST(Calibration, PlusAndMinusMoveTheCountInStepsOfOneHundred) {
  const struct {
    const char* name;
    const char* file;  // nullptr: no CLOCK.DLL
    std::vector<std::pair<KeyCode, float>> steps;
  } cases[] = {
      {"from 0", nullptr, {{"+", 0}, {"-", 100}, {"-", 200}, {"-", 300}, {"+", 200}}},
      {"at the ceiling", " 99800 \r\n", {{"-", 99900}, {"-", 99900}, {"+", 99800}}},
      {"a value off the steps", " 1250 \r\n", {{"-", 1350}, {"+", 1250}, {"+", 1150}}},
      {"a key's last character counts", " 500 \r\n",
       {{KeyCode::extended('+'), 400}, {KeyCode::extended('-'), 500}, {keys::kUp, 500}, {"a", 500}, {" ", 500}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    if (c.file) t.w.write("CLOCK.DLL", c.file);
    t.key(0.2, "V");
    double time = 2.0;
    for (const auto& step : c.steps) {
      const auto k = step.first;
      const auto value = step.second;
      t.key(time, k);
      t.probe(time + 0.05, [&t, value, k] { EXPECT_EQ(t.s.speedCount, value) << "after " << k; });
      time += 0.1;
    }
    t.key(time, keys::kEnter);
    t.key(time + 0.5, keys::kEscape);
    EXPECT_EQ(t.run(), ProgramEnd::Ended);
    EXPECT_EQ(t.w.read("CLOCK.DLL"), " " + std::to_string(static_cast<long>(c.steps.back().second)) + " \r\n");
  }
}

// Enter and Escape leave the screen; the value stays in memory and reaches
// CLOCK.DLL only when the program is left through the menu.
TEST(Calibration, LeavingDoesNotWriteTheFile) {
  for (const KeyCode& leave : {keys::kEnter, keys::kEscape}) {
    SCOPED_TRACE(leave);
    SetupWorld t;
    t.w.write("CLOCK.DLL", " 500 \r\n");
    t.key(0.2, "V");
    t.key(2.0, "-");
    t.key(2.5, leave);
    t.probe(3.0, [&] {
      EXPECT_EQ(t.s.currentWindow.title, "M E N U");
      EXPECT_EQ(t.s.speedCount, 600);
      EXPECT_EQ(t.w.read("CLOCK.DLL"), " 500 \r\n");
    });
    t.key(3.5, keys::kEscape);
    t.probe(5.0, [&] { EXPECT_EQ(t.w.read("CLOCK.DLL"), " 600 \r\n"); });
    EXPECT_EQ(t.run(), ProgramEnd::Ended);
  }
}

// Closing the window keeps a calibration: the value goes to CLOCK.DLL as
// the exit path stores it, without the goodbye window; a value that did not
// change leaves the file alone.
TEST(Calibration, ClosingTheWindowStoresAChangedValue) {
  const struct {
    const char* name;
    std::vector<KeyCode> keys;
    double closeAt;
    std::string stored;
  } cases[] = {
      {"on the speed screen after -", {"V", "-"}, 2.5, " 600 \r\n"},
      {"in the menu after - and Enter", {"V", "-", "-", keys::kEnter}, 4.0, " 700 \r\n"},
      {"unchanged", {"V", "-", "+"}, 3.0, "500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetupWorld t;
    t.w.write("CLOCK.DLL", "500");
    double time = 0.2;  // V, then the rest once the speed screen is up
    for (const KeyCode& k : c.keys) {
      t.key(time, k);
      time = time < 2.0 ? 2.0 : time + 0.5;
    }
    ScriptEvent close;
    close.time = at(c.closeAt);
    close.verb = ScriptEvent::Verb::Quit;
    t.w.host.addScript({close});
    EXPECT_EQ(t.run(), ProgramEnd::Closed);
    EXPECT_EQ(t.w.read("CLOCK.DLL"), c.stored);
    EXPECT_NE(t.s.currentWindow.title, "SAIR") << "no goodbye window";
    EXPECT_FALSE(t.w.p.fileOpen());
  }
}

}  // namespace
}  // namespace krav::setup
