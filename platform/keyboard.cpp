// The keyboard buffer, polls and waits, busy-wait delays, and the random
// source. Waits hand the time to the host, so nothing spins while it waits.
#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

#include "platform/pacing.h"
#include "platform/platform.h"

namespace krav {

namespace {
constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
}

std::ostream& operator<<(std::ostream& out, const KeyCode& key) { return out << key.text(); }

void Platform::keyPressed(const KeyCode& code) {
  ++keyPresses_;
  if (code.empty() || keyCount_ >= kKeyBuffer) return;  // a full buffer drops the key, as the PC's does
  keyRing_[(keyHead_ + keyCount_) % kKeyBuffer] = code;
  ++keyCount_;
}

KeyCode Platform::pollKey() {
  charge(pacing::kKeyPoll);
  serviceTimer();
  if (keyCount_ == 0) return {};
  const KeyCode code = keyRing_[keyHead_];
  keyHead_ = (keyHead_ + 1) % kKeyBuffer;
  --keyCount_;
  return code;
}

void Platform::waitForKeyOrDeadline(Nanos deadline, std::uint64_t pressesAtStart, bool wantBufferedKey) {
  sync(true);
  for (;;) {
    if (wantBufferedKey ? keyCount_ > 0 : keyPresses_ != pressesAtStart) return;
    if (clock_ >= deadline) return;
    hostWait(deadline == kNever ? kNever : anchor_ + deadline, deadline);
  }
}

char Platform::waitKey() {
  charge(pacing::kKeyPoll);
  serviceTimer();
  waitForKeyOrDeadline(kNever, keyPresses_, true);
  nextSync_ = clock_ + pacing::kSyncSlice;
  const KeyCode code = pollKey();
  return code.firstCharacter();
}

void Platform::pauseSeconds(float seconds) {
  charge(pacing::kCall);
  serviceTimer();
  sync(true);  // keys that arrive here were typed before the pause began
  const std::uint64_t presses = keyPresses_;
  Nanos deadline = kNever;
  if (seconds > 0) {
    const double span = std::min(static_cast<double>(seconds), 1e6) * static_cast<double>(kSecond);
    deadline = clock_ + static_cast<Nanos>(span);
  }
  waitForKeyOrDeadline(deadline, presses, false);
  // A pause that runs out ends at its deadline exactly, in modelled time.
  if (deadline != kNever && keyPresses_ == presses) clock_ = std::max(clock_, deadline);
  nextSync_ = clock_ + pacing::kSyncSlice;
}

void Platform::busyWait(float limit) {
  // The counter runs 1, 2, 3, ... while it is not greater than the limit.
  const double passes = limit >= 1 ? std::floor(std::min(static_cast<double>(limit), 1e12)) : 0;
  const auto count = static_cast<std::uint64_t>(passes);
  busyWaitPasses_ += count;
  if (options_.pacing) clock_ += static_cast<Nanos>(count) * pacing::kBusyWaitPass;
  sync();
}

float Platform::randomNumber() {
  // A 24-bit linear congruential generator, always started from the same
  // state, so a run's numbers depend only on how many were drawn before.
  randomState_ = (randomState_ * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return static_cast<float>(randomState_) / 16777216.0f;
}

}  // namespace krav
