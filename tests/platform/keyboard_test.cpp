// The keyboard buffer, waits, busy-wait passes, the random source and the
// one-second timer event.
#include <gtest/gtest.h>

#include <string>

#include "platform/sprite.h"
#include "platform/key_code.h"
#include "tests/support/world.h"

namespace krav {
namespace {

using test::World;
// Takes a double so that fractions of a millisecond can be given; one millisecond is 1e6
// nanoseconds.
constexpr Nanos ms(double v) { return static_cast<Nanos>(v * 1e6); }

// Each key as the PC's programs saw it: its characters, the first of them
// (what waitKey gives) and the last (what the flight, the turbine screen and
// the calibration compare).
TEST(KeyCode, IsThePcsOneOrTwoCharacters) {
  struct Case {
    const char* name;
    KeyCode key;
    std::string text;
    char first, last;
  };
  // Extended keys are a NUL followed by a second character, so their strings need an explicit
  // length; without it the text would end at the NUL.
  const Case cases[] = {
      {"no key", {}, "", '\0', '\0'},
      {"a letter", "a", "a", 'a', 'a'},
      {"Escape", keys::kEscape, "\x1b", '\x1b', '\x1b'},
      {"a typed NUL is a key", KeyCode('\0'), std::string(1, '\0'), '\0', '\0'},
      {"the up arrow", keys::kUp, std::string("\0H", 2), '\0', 'H'},
      {"Page Down", keys::kPageDown, std::string("\0Q", 2), '\0', 'Q'},
      {"F1", keys::function(1), std::string("\0;", 2), '\0', ';'},
      {"F12", keys::function(12), std::string("\0\x86", 2), '\0', '\x86'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.key.text(), c.text);
    // Emptiness follows the length of the text, not its characters: a typed NUL has length 1 and
    // is a key.
    EXPECT_EQ(c.key.empty(), c.text.empty());
    EXPECT_EQ(c.key.isExtended(), c.text.size() == 2);
    EXPECT_EQ(c.key.firstCharacter(), c.first);
    EXPECT_EQ(c.key.lastCharacter(), c.last);
  }
  // Keys that share their last character are still different keys.
  EXPECT_EQ(keys::kUp.lastCharacter(), KeyCode("H").lastCharacter());
  EXPECT_NE(keys::kUp, KeyCode("H"));
  // Both give '\0' as first and last character, so only empty() or a comparison tells them apart.
  EXPECT_NE(KeyCode('\0'), KeyCode{});
}

TEST(Keyboard, PollReturnsEachKeyOnce) {
  World w;
  EXPECT_EQ(w.p.pollKey(), "");
  w.host.addKey(0, keys::kLeft);
  w.p.busyWait(1);  // lets the host deliver it
  EXPECT_EQ(w.p.pollKey(), KeyCode::extended('K'));
  EXPECT_EQ(w.p.pollKey(), "");
}

// For an extended key waitKey returns just the leading NUL and drops the second character with it.
// The empty poll proves that no 'H' is left to be taken for a typed letter.
TEST(Keyboard, WaitKeyTakesTheWholeExtendedKey) {
  World w;
  w.host.addKey(ms(100), keys::kUp);
  w.host.addKey(ms(5000), "a");
  EXPECT_EQ(w.p.waitKey(), '\0');
  EXPECT_NEAR(w.seconds(), 0.1, 0.01);
  EXPECT_EQ(w.p.pollKey(), "");
  EXPECT_EQ(w.p.waitKey(), 'a');
  EXPECT_NEAR(w.seconds(), 5.0, 0.01);
}

// The end times are absolute clock readings. A press with an empty key, as in the shift row, ends
// the pause yet leaves nothing to poll, and a pause of 0 has no time limit.
TEST(Keyboard, PauseEndsOnANewPressAndLeavesTheKey) {
  const struct {
    const char* name;
    std::vector<std::pair<Nanos, KeyCode>> keys;
    double pause, endsAt;
    KeyCode waiting;
  } cases[] = {
      {"nothing typed", {}, 15, 15, ""},
      {"typed before", {{0, "x"}}, 15, 15, "x"},
      {"typed during", {{ms(3000), "y"}}, 15, 3, "y"},
      {"shift alone", {{ms(2000), ""}}, 15, 2, ""},
      {"extended key", {{ms(500), keys::kEnd}}, 5, 0.5, keys::kEnd},
      {"zero waits for a press", {{ms(42000), "z"}}, 0, 42, "z"},
  };
  for (const auto& c : cases) {
    World w;
    for (const auto& [t, k] : c.keys) w.host.addKey(t, k);
    // Delivers a key due at time 0 before the pause begins, so that it counts as typed before and
    // does not end the pause.
    w.p.busyWait(1);
    w.p.pauseSeconds(static_cast<float>(c.pause));
    EXPECT_NEAR(w.seconds(), c.endsAt, 0.01) << c.name;
    EXPECT_EQ(w.p.pollKey(), c.waiting) << c.name;
  }
}

// Once sixteen keys wait, later ones are dropped and the oldest are kept: of the 26 letters, a to
// p remain.
TEST(Keyboard, TheBufferHoldsSixteenKeys) {
  World w;
  w.host.addText(0, "abcdefghijklmnopqrstuvwxyz");
  w.p.busyWait(1);
  std::string got;
  for (KeyCode k = w.p.pollKey(); !k.empty(); k = w.p.pollKey()) got += k.text();
  EXPECT_EQ(got, "abcdefghijklmnop");
}

TEST(Keyboard, BusyWaitPassesAreWholeAndCostTime) {
  const struct {
    float limit;
    std::uint64_t passes;
  } cases[] = {{0, 0}, {0.5f, 0}, {-3, 0}, {1, 1}, {2.9f, 2}, {300, 300}};
  // The limit is cut to whole passes, so 2.9 gives 2 and 0.5 gives none; a negative limit also
  // gives none.
  for (const auto& c : cases) {
    World w;
    const Nanos before = w.p.clock();
    w.p.busyWait(c.limit);
    EXPECT_EQ(w.p.busyWaitPasses(), c.passes) << c.limit;
    if (c.passes > 0) {
      EXPECT_GT(w.p.clock(), before);
    }
  }
  World a, b;
  a.p.busyWait(1000);
  b.p.busyWait(2000);
  // Both clocks start fresh, so the total for 2000 passes should be twice that for 1000, within
  // one percent of the shorter run.
  EXPECT_NEAR(static_cast<double>(b.p.clock()), 2.0 * static_cast<double>(a.p.clock()),
              static_cast<double>(a.p.clock()) * 0.01)
      << "delays scale with their pass count";
}

TEST(Keyboard, RandomNumbersRepeatAtEveryStartAndStayInRange) {
  World a, b;
  double sum = 0;
  for (int i = 0; i < 20000; ++i) {
    const float x = a.p.randomNumber();
    ASSERT_EQ(x, b.p.randomNumber());
    ASSERT_GE(x, 0.0f);
    ASSERT_LT(x, 1.0f);
    sum += x;
  }
  // The mean of 20000 even draws strays by about 0.002, so 0.02 is a wide margin. The sequence is
  // the same on every run, so the result cannot vary.
  EXPECT_NEAR(sum / 20000, 0.5, 0.02);
}

TEST(Timer, RunsOncePerSecondOnlyBetweenStepsAndNeverAfterStop) {
  World w;
  int calls = 0;
  bool insideStep = false;
  bool calledInsideStep = false;
  // The callback notes whether it ever ran while a step was under way; the flag stays set once
  // raised, so one bad call among several is enough to fail.
  w.p.startTimer([&] {
    ++calls;
    calledInsideStep = calledInsideStep || insideStep;
  });
  // A loop whose step draws and counts; the poll at the top is the boundary.
  while (w.p.clock() < 3500 * kMillisecond) {
    w.p.pollKey();
    insideStep = true;
    w.p.drawLine(0, 0, 319, 199, 3, LineShape::FilledBox);
    w.p.busyWait(50);
    insideStep = false;
  }
  // The loop runs for 3.5 seconds, so seconds 1, 2 and 3 fall due.
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(calledInsideStep);
  w.p.stopTimer();
  while (w.p.clock() < 6 * kSecond) w.p.pollKey();
  EXPECT_EQ(calls, 3);
}

TEST(Timer, StoppingJustBeforeADueSecondDropsIt) {
  World w;
  int calls = 0;
  w.p.startTimer([&] { ++calls; });
  const Nanos start = w.p.clock();
  while (w.p.clock() < start + kSecond - 50 * 1000) w.p.busyWait(1);
  // The loop above creeps in single passes to within 50 microseconds of the due second. The long
  // wait and the poll after the stop then give a leftover event its chance to run.
  w.p.stopTimer();
  w.p.busyWait(10000);
  w.p.pollKey();
  EXPECT_EQ(calls, 0);
}

TEST(Clock, DateDayFirstAndTimeOfDay) {
  struct Case {
    LocalDateTime t;
    const char* date;
    const char* time;
  };
  // Seconds are cut, not rounded: 09:05:59 still reads 09:05. Day and month keep their leading
  // zeros.
  const Case cases[] = {
      {{2026, 3, 7, 9, 5, 59}, "07/03", "09:05"},
      {{1999, 12, 31, 23, 59, 59}, "31/12", "23:59"},
      {{2000, 1, 10, 0, 0, 0}, "10/01", "00:00"},
  };
  for (const Case& c : cases) {
    World w;
    w.host.setLocalDateTime(c.t);
    EXPECT_EQ(w.p.currentDate(), c.date);
    EXPECT_EQ(w.p.currentTime(), c.time);
  }
}

// With a start given (a recorded run, a replay), the date and time are the
// start's advanced by the pacing clock, by the calendar's rules.
TEST(Clock, FromAStartTheDateAndTimeRunWithTheClock) {
  const struct {
    LocalDateTime start;
    Nanos elapsed;
    const char* date;
    const char* time;
  } cases[] = {
      {{2031, 12, 31, 23, 59, 45}, 14 * kSecond + 999'999'999, "31/12", "23:59"},
      {{2031, 12, 31, 23, 59, 45}, 15 * kSecond, "01/01", "00:00"},
      {{2024, 2, 28, 12, 0, 0}, 86400 * kSecond, "29/02", "12:00"},  // a leap year
      {{2023, 2, 28, 12, 0, 0}, 86400 * kSecond, "01/03", "12:00"},
      {{2100, 2, 28, 23, 30, 0}, 3600 * kSecond, "01/03", "00:30"},  // a century, no leap day
      {{2000, 2, 28, 23, 30, 0}, 3600 * kSecond, "29/02", "00:30"},
      {{2026, 4, 30, 8, 15, 0}, 40 * 86400 * kSecond, "09/06", "08:15"},
  };
  for (const auto& c : cases) {
    HeadlessHost host;
    host.setLocalDateTime({1990, 1, 1, 0, 0, 0});  // not what a recorded run shows
    PlatformOptions options;
    options.startDateTime = c.start;
    Platform p(host, options);
    // Moves the pacing clock on directly, so 40 days cost the test no time.
    p.charge(c.elapsed);
    EXPECT_EQ(p.currentDate(), c.date) << c.elapsed;
    EXPECT_EQ(p.currentTime(), c.time) << c.elapsed;
  }
}

}  // namespace
}  // namespace krav
