// Game controllers through SDL's virtual joystick: each button and the
// left stick must arrive as the programs' key codes, a held direction must
// repeat exactly as a held key, the stick must press only beyond its dead
// zone, and controllers may come and go while the program runs. Time is
// given by the test, so the repeat's presses fall at exact moments.
#include "host/sdl/controllers.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace krav {
namespace {

class ControllersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controllers_.start();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game-controller system: " << SDL_GetError();
    device_ = attach();
    pump(0);
    ASSERT_EQ(controllers_.connected(), 1);
    joystick_ = SDL_JoystickFromInstanceID(instance_);
    ASSERT_NE(joystick_, nullptr);
  }
  void TearDown() override {
    if (device_ >= 0) SDL_JoystickDetachVirtual(device_);
    controllers_.stop();
  }

  // A virtual controller with SDL's standard buttons and axes, in their order.
  int attach() {
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    EXPECT_GE(device, 0) << SDL_GetError();
    instance_ = SDL_JoystickGetDeviceInstanceID(device);
    return device;
  }

  // Takes SDL's events as the host does at time `at`, then the presses due.
  void pump(Nanos at) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) controllers_.handleEvent(event, at, repeat_);
    repeat_.takeDue(at, [&](const KeyCode& code) { presses_.push_back({at, code}); });
  }
  // Time passes in steps of a millisecond, as the host's waits would.
  void pumpUntil(Nanos from, Nanos to) {
    for (Nanos t = from; t <= to; t += kMillisecond) pump(t);
  }
  void button(SDL_GameControllerButton b, bool down, Nanos at) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    pump(at);
  }
  void axis(SDL_GameControllerAxis a, int value, Nanos at) {
    SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    pump(at);
  }
  std::vector<KeyCode> codes() const {
    std::vector<KeyCode> c;
    for (const auto& p : presses_) c.push_back(p.second);
    return c;
  }

  Controllers controllers_;
  KeyRepeat repeat_;
  int device_ = -1;
  SDL_JoystickID instance_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  std::vector<std::pair<Nanos, KeyCode>> presses_;
};

TEST_F(ControllersTest, EachButtonGivesItsKeyAndTheOthersNothing) {
  const struct {
    SDL_GameControllerButton button;
    std::vector<KeyCode> expected;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, {keys::kEnter}},
      {SDL_CONTROLLER_BUTTON_B, {keys::kEscape}},
      {SDL_CONTROLLER_BUTTON_X, {keys::kSpace}},
      {SDL_CONTROLLER_BUTTON_Y, {KeyCode{"S"}}},
      {SDL_CONTROLLER_BUTTON_START, {keys::kEnter}},
      {SDL_CONTROLLER_BUTTON_BACK, {keys::kEscape}},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, {keys::kUp}},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {keys::kDown}},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {keys::kLeft}},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {keys::kRight}},
      {SDL_CONTROLLER_BUTTON_GUIDE, {}},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {KeyCode{"-"}}},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, {KeyCode{"+"}}},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, {}},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, {}},
  };
  Nanos t = 0;
  for (const auto& c : cases) {
    presses_.clear();
    button(c.button, true, t);
    button(c.button, false, t + 100 * kMillisecond);  // a tap: shorter than the repeat's delay
    pumpUntil(t + 100 * kMillisecond, t + 700 * kMillisecond);
    EXPECT_EQ(codes(), c.expected) << SDL_GameControllerGetStringForButton(c.button);
    t += kSecond;
  }
  // The right stick and the triggers give nothing either.
  presses_.clear();
  for (const SDL_GameControllerAxis a : {SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY,
                                         SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT})
    axis(a, 32767, t);
  pumpUntil(t, t + kSecond);
  EXPECT_TRUE(presses_.empty());
}

TEST_F(ControllersTest, AHeldDirectionRepeatsAsAHeldKey) {
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true, 0);
  pumpUntil(0, kSecond);
  button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, kSecond + kMillisecond);
  pumpUntil(kSecond + kMillisecond, 2 * kSecond);  // and stops when let go
  // Due at 0, 0.5 s and then every 1/10.9 s: taken in the millisecond they fall in.
  const std::vector<Nanos> due = KeyRepeat::heldPresses(0, kSecond + kMillisecond);
  ASSERT_EQ(presses_.size(), due.size());
  EXPECT_EQ(due.size(), 7u);
  for (std::size_t i = 0; i < due.size(); ++i) {
    EXPECT_EQ(presses_[i].second, keys::kDown) << i;
    EXPECT_GE(presses_[i].first, due[i]) << i;
    EXPECT_LT(presses_[i].first, due[i] + kMillisecond) << i;
  }
}

TEST_F(ControllersTest, TheStickPressesADirectionOnlyBeyondItsDeadZone) {
  const struct {
    SDL_GameControllerAxis axis;
    int value;
    std::vector<KeyCode> expected;  // the presses that this move makes at once
  } moves[] = {
      {SDL_CONTROLLER_AXIS_LEFTX, 6000, {}},                   // resting off-centre
      {SDL_CONTROLLER_AXIS_LEFTX, Controllers::kStickPress - 1, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, Controllers::kStickPress, {keys::kRight}},
      {SDL_CONTROLLER_AXIS_LEFTX, 14000, {}},                  // between the thresholds: still held, no new press
      {SDL_CONTROLLER_AXIS_LEFTX, 32767, {}},
      {SDL_CONTROLLER_AXIS_LEFTX, Controllers::kStickRelease - 1, {}},  // let go
      {SDL_CONTROLLER_AXIS_LEFTX, 14000, {}},                  // not far enough to press again
      {SDL_CONTROLLER_AXIS_LEFTX, 20000, {keys::kRight}},
      {SDL_CONTROLLER_AXIS_LEFTX, -32768, {keys::kLeft}},      // straight across
      {SDL_CONTROLLER_AXIS_LEFTX, 0, {}},
      {SDL_CONTROLLER_AXIS_LEFTY, -20000, {keys::kUp}},        // up is negative
      {SDL_CONTROLLER_AXIS_LEFTY, 0, {}},
      {SDL_CONTROLLER_AXIS_LEFTY, 25000, {keys::kDown}},
      {SDL_CONTROLLER_AXIS_LEFTY, -14000, {}},                 // swung past the centre, short of pressing up
  };
  Nanos t = 0;
  for (const auto& m : moves) {
    presses_.clear();
    axis(m.axis, m.value, t);
    EXPECT_EQ(codes(), m.expected) << SDL_GameControllerGetStringForAxis(m.axis) << " at " << m.value;
    t += 10 * kMillisecond;  // well within the repeat's delay
  }
  EXPECT_EQ(repeat_.nextDue(), KeyRepeat::kNever) << "nothing is held at the end";

  // Held beyond the dead zone, the stick repeats like the d-pad.
  presses_.clear();
  t = 10 * kSecond;
  axis(SDL_CONTROLLER_AXIS_LEFTX, -30000, t);
  pumpUntil(t, t + 600 * kMillisecond);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0, t + 601 * kMillisecond);
  pumpUntil(t + 601 * kMillisecond, t + 2 * kSecond);
  EXPECT_EQ(codes(), (std::vector<KeyCode>{keys::kLeft, keys::kLeft, keys::kLeft}));
}

TEST_F(ControllersTest, ControllersComeAndGoWhileTheProgramRuns) {
  // A second controller plugged in later works beside the first.
  const int second = attach();
  pump(0);
  EXPECT_EQ(controllers_.connected(), 2);
  SDL_Joystick* other = SDL_JoystickFromInstanceID(instance_);
  ASSERT_NE(other, nullptr);
  SDL_JoystickSetVirtualButton(other, SDL_CONTROLLER_BUTTON_X, 1);
  pump(0);
  SDL_JoystickSetVirtualButton(other, SDL_CONTROLLER_BUTTON_X, 0);
  pump(kMillisecond);
  EXPECT_EQ(codes(), (std::vector<KeyCode>{keys::kSpace}));

  // Pulled out with a direction held: the repeat ends with it.
  presses_.clear();
  SDL_JoystickSetVirtualButton(other, SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1);
  pump(kSecond);
  SDL_JoystickDetachVirtual(second);
  pump(kSecond + kMillisecond);
  EXPECT_EQ(controllers_.connected(), 1);
  pumpUntil(kSecond + kMillisecond, 3 * kSecond);
  EXPECT_EQ(codes(), (std::vector<KeyCode>{keys::kLeft}));

  // The first one still works.
  presses_.clear();
  button(SDL_CONTROLLER_BUTTON_B, true, 4 * kSecond);
  EXPECT_EQ(codes(), (std::vector<KeyCode>{keys::kEscape}));
}

}  // namespace
}  // namespace krav
