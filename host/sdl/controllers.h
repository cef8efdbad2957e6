// Game controllers through SDL's game-controller API, plugged in and out
// while the program runs. A controller is only another way of pressing the
// programs' keys: the d-pad and the left stick give the arrows, A and Start
// Enter, B and Back Esc, X the space bar, Y the capital S, and the left and
// right shoulder buttons - and + (the setup program's calibration). A held
// button or direction repeats through the host's KeyRepeat, at the pace of a
// held key; nothing else of a controller reaches the programs.
#pragma once

#include <vector>

#include "host/key_repeat.h"
#include "platform/key_code.h"

union SDL_Event;
struct _SDL_GameController;

namespace krav {

class Controllers {
 public:
  // The stick presses a direction beyond half its travel and lets it go
  // once back within three eighths, so a stick resting near the edge of its
  // dead zone does not flicker.
  static constexpr int kStickPress = 16384;
  static constexpr int kStickRelease = 12288;

  Controllers() = default;
  ~Controllers() { stop(); }
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Starts SDL's game-controller system; SDL then reports the controllers
  // already plugged in as they are added. Without it the programs simply
  // have no controllers. stop() closes them and the system.
  void start();
  void stop();

  // Takes a controller event: a controller added or removed, a button, an
  // axis. Its key presses and releases go to `repeat` at time `at`.
  // Returns false for every other event.
  bool handleEvent(const SDL_Event& event, Nanos at, KeyRepeat& repeat);
  // The window lost the input focus: nothing a controller holds counts
  // as held any more.
  void releaseAll(KeyRepeat& repeat);

  int connected() const { return static_cast<int>(pads_.size()); }

 private:
  struct Pad {
    int instance;  // SDL's joystick instance id
    _SDL_GameController* controller;
    int stickX = 0, stickY = 0;  // the left stick's held direction on each axis: -1, 0 or 1
  };

  void add(int deviceIndex);
  void remove(int instance, KeyRepeat& repeat);
  Pad* find(int instance);
  void moveStick(Pad& pad, bool vertical, int value, Nanos at, KeyRepeat& repeat);

  bool started_ = false;
  std::vector<Pad> pads_;
};

// The key a game-controller button (an SDL_GameControllerButton) gives;
// null for a button that gives none.
const KeyCode* controllerButtonKey(int button);

}  // namespace krav
