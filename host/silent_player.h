// What the hosts share when they cannot sound: the note queue's entries are
// still taken as they would end, so the music's timing (and a program that
// waits for room in the queue) stays the same — without a sound device, and
// always on the headless host, whose virtual clock this player keeps in step
// with the music; and the local date and time, worked out once a second, as
// the programs ask for them in their loops.
#pragma once

#include <cmath>
#include <functional>
#include <limits>

#include "platform/host.h"
#include "platform/note_queue.h"

namespace krav {

class SilentPlayer {
 public:
  static constexpr Nanos kNever = std::numeric_limits<Nanos>::max();

  // How long an entry sounds (or rests), in whole nanoseconds.
  static Nanos lengthOf(const NoteEntry& entry) { return std::llround(entry.seconds * 1e9); }

  // Takes from `queue` (none: nothing) every entry that has ended by `t`. A
  // new entry after a silence starts at `t`; one that follows another starts
  // where that one ended. `taken` (if set) is told each entry taken and its
  // start; returns whether an entry was taken.
  bool advance(NoteQueue* queue, Nanos t, const std::function<void(Nanos, const NoteEntry&)>& taken = {});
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
