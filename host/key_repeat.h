// The PC keyboard's own repeat (typematic): a key held down gives its first
// press at once, the next after the delay (500 ms) and then one at every
// period (10.9 a second). Only the key pressed last repeats, and its repeat
// stops when it is let go, as on the PC. The hosts that read a real keyboard
// or a game controller make their presses with it and ignore the desktop's
// own repeat, so a held arrow behaves the same on every desktop.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/key_code.h"

namespace krav {

struct TypematicRate {
  Nanos delay = 500 * kMillisecond;
  double perSecond = 10.9;

  Nanos period() const { return static_cast<Nanos>(static_cast<double>(kSecond) / perSecond + 0.5); }
  // "DELAY_MS,PER_SECOND", for example "500,10.9" (the PC's rate) or
  // "250,30": a delay of 0 to 2000 ms and 1 to 60 repeats a second; nullopt
  // for anything else.
  static std::optional<TypematicRate> parse(std::string_view text);
};

class KeyRepeat {
 public:
  static constexpr Nanos kNever = std::numeric_limits<Nanos>::max();

  explicit KeyRepeat(TypematicRate rate = {}) : rate_(rate) {}

  // Key `id` (the host's own number for a physical key) went down at `at`
  // with the code its presses give; its first press is due at once. The
  // host leaves out the desktop's own repeats: a key-down of a key still
  // held is a new press (its key-up went elsewhere).
  void press(int id, const KeyCode& code, Nanos at);
  void release(int id);
  // The window lost the keyboard: nothing is held any more.
  void releaseAll() { held_.reset(); }
  bool holding(int id) const { return held_ && held_->id == id; }

  // Calls emit(code) for every press due up to `now`, in order.
  template <class Emit>
  void takeDue(Nanos now, Emit&& emit) {
    while (held_ && held_->next <= now) {
      emit(static_cast<const KeyCode&>(held_->code));
      held_->next += held_->repeats++ == 0 ? rate_.delay : rate_.period();
    }
  }
  // When the next press falls due, kNever when no key is held.
  Nanos nextDue() const { return held_ ? held_->next : kNever; }

  // The presses of a key held from `start` for `duration`: at start, after
  // the delay, then at every period, while it is still held.
  static std::vector<Nanos> heldPresses(Nanos start, Nanos duration, TypematicRate rate = {});

 private:
  struct Held {
    int id;
    KeyCode code;
    Nanos next;
    std::uint64_t repeats = 0;
  };
  TypematicRate rate_;
  std::optional<Held> held_;
};

}  // namespace krav
