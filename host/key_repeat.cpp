// The typematic repeat of the hosts that read a real keyboard.
#include "host/key_repeat.h"

#include <charconv>
#include <cstdlib>
#include <cmath>

namespace krav {

// Reads a repeat rate from text, keeps the one key that is down, and lists the press times of a
// key held for a given time. press and release change held_, which takeDue and nextDue read, so a
// new press replaces the key before it. heldPresses drives a KeyRepeat of its own through the same
// calls.
std::optional<TypematicRate> TypematicRate::parse(std::string_view text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string delayText(text.substr(0, comma)), rateText(text.substr(comma + 1));
  int delayMs = 0;
  const auto [end, error] = std::from_chars(delayText.data(), delayText.data() + delayText.size(), delayMs);
  if (error != std::errc() || end != delayText.data() + delayText.size() || delayMs < 0 || delayMs > 2000)
    return std::nullopt;
  char* rateEnd = nullptr;
  const double perSecond = std::strtod(rateText.c_str(), &rateEnd);
  // strtod takes "nan", which would pass both range tests because each comparison with it is
  // false, so isfinite is needed.
  if (rateText.empty() || rateEnd != rateText.c_str() + rateText.size() || !std::isfinite(perSecond) ||
      perSecond < 1 || perSecond > 60)
    return std::nullopt;
  return TypematicRate{delayMs * kMillisecond, perSecond};
}

void KeyRepeat::press(int id, const KeyCode& code, Nanos at) { held_ = Held{id, code, at}; }

void KeyRepeat::release(int id) {
  // A late key-up of an earlier key leaves the newer key repeating.
  if (holding(id)) held_.reset();
}

std::vector<Nanos> KeyRepeat::heldPresses(Nanos start, Nanos duration, TypematicRate rate) {
  std::vector<Nanos> times;
  KeyRepeat repeat(rate);
  repeat.press(0, KeyCode(), start);
  // With 500 ms, 10.9 a second and one second held from 0, the presses fall at 0, 500, about 592
  // and so on to about 959 ms: seven. One due exactly at the end is left out.
  for (Nanos t = repeat.nextDue(); t < start + duration; t = repeat.nextDue())
    repeat.takeDue(t, [&](const KeyCode&) { times.push_back(t); });
  return times;
}

}  // namespace krav
