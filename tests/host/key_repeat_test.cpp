// The PC keyboard's own repeat, which the hosts that read a real keyboard
// make themselves: its timing, which key repeats, and the rate setting.
#include "host/key_repeat.h"

#include <gtest/gtest.h>

#include <vector>

namespace krav {
namespace {

TEST(KeyRepeat, AHeldKeyPressesAtOnceThenAfterHalfASecondThenTenPointNineASecond) {
  const std::vector<Nanos> presses = KeyRepeat::heldPresses(2 * kSecond, kSecond);
  const double period = 1.0 / 10.9;
  const std::vector<double> wanted = {2.0, 2.5, 2.5 + period, 2.5 + 2 * period, 2.5 + 3 * period,
                                      2.5 + 4 * period, 2.5 + 5 * period};
  ASSERT_EQ(presses.size(), wanted.size());
  for (std::size_t i = 0; i < wanted.size(); ++i)
    EXPECT_NEAR(static_cast<double>(presses[i]) / 1e9, wanted[i], 1e-6) << "press " << i;
  // A tap shorter than the delay is one press; another rate, its own times.
  EXPECT_EQ(KeyRepeat::heldPresses(0, 400 * kMillisecond).size(), 1u);
  EXPECT_EQ(KeyRepeat::heldPresses(0, kSecond, TypematicRate{250 * kMillisecond, 30}).size(), 1u + 23u);
}

TEST(KeyRepeat, OnlyTheKeyPressedLastRepeats) {
  KeyRepeat repeat;
  std::vector<KeyCode> got;
  const auto take = [&](Nanos now) { repeat.takeDue(now, [&](const KeyCode& c) { got.push_back(c); }); };
  repeat.press(1, "a", 0);
  take(400 * kMillisecond);
  EXPECT_EQ(got, (std::vector<KeyCode>{"a"}));
  repeat.press(2, "b", 400 * kMillisecond);  // a second key takes over the repeat
  take(950 * kMillisecond);
  EXPECT_EQ(got, (std::vector<KeyCode>{"a", "b", "b"}));
  repeat.release(1);  // letting go of the first changes nothing
  EXPECT_EQ(repeat.nextDue(), 900 * kMillisecond + TypematicRate{}.period());
  repeat.release(2);  // and the repeat ends with the key
  EXPECT_EQ(repeat.nextDue(), KeyRepeat::kNever);
  take(5 * kSecond);
  EXPECT_EQ(got.size(), 3u);
}

TEST(KeyRepeat, TheRateSetting) {
  const struct {
    const char* text;
    bool valid;
    Nanos delay;
    double perSecond;
  } cases[] = {
      {"500,10.9", true, 500 * kMillisecond, 10.9}, {"250,30", true, 250 * kMillisecond, 30},
      {"0,1", true, 0, 1},                          {"2000,60", true, 2000 * kMillisecond, 60},
      {"2001,10", false, 0, 0},                     {"500,0.5", false, 0, 0},
      {"500,61", false, 0, 0},                      {"500", false, 0, 0},
      {"-1,10", false, 0, 0},                       {"500,10x", false, 0, 0},
      {",10", false, 0, 0},                         {"500,", false, 0, 0},
      {"500,nan", false, 0, 0},                     {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    const auto rate = TypematicRate::parse(c.text);
    ASSERT_EQ(rate.has_value(), c.valid) << c.text;
    if (!rate) continue;
    EXPECT_EQ(rate->delay, c.delay) << c.text;
    EXPECT_DOUBLE_EQ(rate->perSecond, c.perSecond) << c.text;
  }
}

}  // namespace
}  // namespace krav
