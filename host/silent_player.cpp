// The silent player and the local clock of the hosts.
#include "host/silent_player.h"

#include <ctime>

namespace krav {

void SilentPlayer::advance(NoteQueue* queue, Nanos t) {
  if (queue == nullptr) return;
  for (;;) {
    if (sounding_ && t < end_) return;
    NoteEntry entry;
    if (!queue->pop(entry)) {
      sounding_ = false;
      return;
    }
    end_ = (sounding_ ? end_ : t) + static_cast<Nanos>(entry.seconds * 1e9);
    sounding_ = true;
  }
}

LocalDateTime LocalClock::now() {
  const std::time_t t = std::time(nullptr);
  if (t != of_) {
    std::tm tm{};
    localtime_r(&t, &tm);
    time_ = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    of_ = t;
  }
  return time_;
}

}  // namespace krav
