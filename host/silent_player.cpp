// The silent player and the local clock of the hosts.
#include "host/silent_player.h"

#include <ctime>

namespace krav {

bool SilentPlayer::advance(NoteQueue* queue, Nanos t, const std::function<void(Nanos, const NoteEntry&)>& taken) {
  if (queue == nullptr) return false;
  bool took = false;
  for (;;) {
    if (sounding_ && t < end_) return took;
    NoteEntry entry;
    if (!queue->pop(entry)) {
      sounding_ = false;
      return took;
    }
    // Chaining from end_ instead of t keeps late calls from stretching the music: 100 ms entries
    // begun at 0 end at 100 and 200 ms even if the next call comes at 130.
    const Nanos start = sounding_ ? end_ : t;
    if (taken) taken(start, entry);
    end_ = start + lengthOf(entry);
    sounding_ = true;
    took = true;
  }
}

LocalDateTime LocalClock::now() {
  const std::time_t t = std::time(nullptr);
  // of_ starts at -1, so the first call converts; later calls within the same second reuse time_.
  if (t != of_) {
    std::tm tm{};
    localtime_r(&t, &tm);
    time_ = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
    of_ = t;
  }
  return time_;
}

}  // namespace krav
