// What the hosts share when they cannot sound: without a sound device the
// note queue's entries are still taken as they would end, so the music's
// timing (and a program that waits for room in the queue) stays the same;
// and the local date and time, worked out once a second, as the programs ask
// for them in their loops.
#pragma once

#include <limits>

#include "platform/host.h"
#include "platform/note_queue.h"

namespace krav {

class SilentPlayer {
 public:
  static constexpr Nanos kNever = std::numeric_limits<Nanos>::max();

  // Takes from `queue` (none: nothing) every entry that has ended by `t`. A
  // new entry after a silence starts at `t`; one that follows another starts
  // where that one ended.
  void advance(NoteQueue* queue, Nanos t);
  // When the entry sounding now ends; kNever in a silence.
  Nanos nextEnd() const { return sounding_ ? end_ : kNever; }
  // The queue went, or a sound device took over.
  void stop() { sounding_ = false; }

 private:
  bool sounding_ = false;
  Nanos end_ = 0;
};

class LocalClock {
 public:
  LocalDateTime now();

 private:
  LocalDateTime time_;
  long long of_ = -1;  // the second (a time_t) that time_ shows
};

}  // namespace krav
