// Game controllers as key presses: buttons and the left stick mapped to the
// programs' keys, held ones repeated by the host's KeyRepeat.
#include "host/sdl/controllers.h"

#include <SDL.h>

#include <algorithm>

namespace krav {

namespace {

const KeyCode kCapitalS{"S"};
const KeyCode kMinus{"-"};
const KeyCode kPlus{"+"};

// The ids under which a controller's buttons and stick directions are held
// in the KeyRepeat, apart from the keyboard's: a block of 64 per controller.
constexpr int kIdBase = 1 << 20;
constexpr int kStickSource = 32;  // + 0 left, 1 right, 2 up, 3 down
int heldId(int instance, int source) { return kIdBase + instance * 64 + source; }

}  // namespace

const KeyCode* controllerButtonKey(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
    case SDL_CONTROLLER_BUTTON_START:
      return &keys::kEnter;
    case SDL_CONTROLLER_BUTTON_B:
    case SDL_CONTROLLER_BUTTON_BACK:
      return &keys::kEscape;
    case SDL_CONTROLLER_BUTTON_X:
      return &keys::kSpace;
    case SDL_CONTROLLER_BUTTON_Y:
      return &kCapitalS;
    // The calibration's - and +, on the left and the right.
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return &kMinus;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return &kPlus;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return &keys::kUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return &keys::kDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return &keys::kLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return &keys::kRight;
    default:
      return nullptr;
  }
}

void Controllers::start() {
  if (started_) return;
  // Without a controller system (no udev, a bare container) there are simply no controllers.
  started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void Controllers::stop() {
  for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
  pads_.clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
}

Controllers::Pad* Controllers::find(int instance) {
  const auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.instance == instance; });
  return it == pads_.end() ? nullptr : &*it;
}

void Controllers::add(int deviceIndex) {
  // SDL may report a controller that is already open (plugged in while the
  // system started): it is opened once.
  if (find(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  pads_.push_back({SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)), controller});
}

void Controllers::remove(int instance, KeyRepeat& repeat) {
  Pad* pad = find(instance);
  if (pad == nullptr) return;
  for (int source = 0; source < 64; ++source) repeat.release(heldId(instance, source));
  SDL_GameControllerClose(pad->controller);
  pads_.erase(pads_.begin() + (pad - pads_.data()));
}

void Controllers::releaseAll(KeyRepeat& repeat) {
  for (Pad& pad : pads_) {
    for (int source = 0; source < 64; ++source) repeat.release(heldId(pad.instance, source));
    pad.stickX = pad.stickY = 0;
  }
}

// One axis of the left stick: its held direction follows the value with the
// press and release thresholds; a change lets the old direction go and
// presses the new one.
void Controllers::moveStick(Pad& pad, bool vertical, int value, Nanos at, KeyRepeat& repeat) {
  int& held = vertical ? pad.stickY : pad.stickX;
  int now = held;
  if (value <= -kStickPress) now = -1;
  else if (value >= kStickPress) now = 1;
  else if (value > -kStickRelease && value < kStickRelease) now = 0;
  else if (held != 0 && (value < 0) != (held < 0)) now = 0;  // swung past the centre into the other side's margin
  if (now == held) return;
  const int first = vertical ? 2 : 0;  // left, right or up, down
  if (held != 0) repeat.release(heldId(pad.instance, kStickSource + first + (held > 0 ? 1 : 0)));
  held = now;
  if (now == 0) return;
  const KeyCode& code = vertical ? (now < 0 ? keys::kUp : keys::kDown) : (now < 0 ? keys::kLeft : keys::kRight);
  repeat.press(heldId(pad.instance, kStickSource + first + (now > 0 ? 1 : 0)), code, at);
}

bool Controllers::handleEvent(const SDL_Event& event, Nanos at, KeyRepeat& repeat) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      add(event.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      remove(event.cdevice.which, repeat);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const KeyCode* code = controllerButtonKey(event.cbutton.button);
      if (code == nullptr || find(event.cbutton.which) == nullptr) return true;
      const int id = heldId(event.cbutton.which, event.cbutton.button);
      if (event.type == SDL_CONTROLLERBUTTONDOWN) repeat.press(id, *code, at);
      else repeat.release(id);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      Pad* pad = find(event.caxis.which);
      if (pad == nullptr) return true;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) moveStick(*pad, false, event.caxis.value, at, repeat);
      else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) moveStick(*pad, true, event.caxis.value, at, repeat);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace krav
