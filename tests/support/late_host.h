// A host with a real host's timing, for the tests that a run's model time
// and everything the program does depend only on the keys and the model
// times at which it took them: its clock starts at an odd time, its waits
// end late by odd amounts or early for nothing, a key comes at the time it
// was pressed (while the program works as well as while it waits), and its
// sound player takes the queue's entries only at the steps of an audio
// buffer, behind the model. Its date and time are just before midnight, so
// that a run shows them change.
#pragma once

#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "host/silent_player.h"
#include "platform/failure.h"
#include "platform/host.h"
#include "platform/key_code.h"

namespace krav::test {

class LateHost final : public Host {
 public:
  static constexpr Nanos kNever = std::numeric_limits<Nanos>::max();
  static constexpr Nanos kStart = 987'654'321'123;
  static constexpr Nanos kAudioBuffer = kSecond * 512 / 48000;

  explicit LateHost(std::uint32_t seed = 1) : rng_(seed) {}

  // Things that happen at host time `at` after the start: a key press (an
  // empty code: a press without a character), the window's screenshot key,
  // the window closed.
  void press(Nanos at, const KeyCode& code) { events_.emplace(kStart + at, Event{Event::Key, code, {}}); }
  void screenshot(Nanos at, std::string name) {
    events_.emplace(kStart + at, Event{Event::Shot, {}, std::move(name)});
  }
  void closeAt(Nanos at) { events_.emplace(kStart + at, Event{Event::Close, {}, {}}); }
  // Called at every wait, as a player who looks at the screen; may press
  // keys (at sinceStart() and later).
  void setObserver(std::function<void(LateHost&)> observer) { observer_ = std::move(observer); }
  // Told of every screenshot with the picture it took.
  void setShotObserver(std::function<void(const std::string&, const Frame&)> observer) {
    shotObserver_ = std::move(observer);
  }
  Nanos sinceStart() const { return now_ - kStart; }
  // The deadline of the wait in progress: kNever while the program waits
  // for a key and nothing else.
  Nanos waitDeadline() const { return deadline_; }

  Nanos now() override { return now_; }
  void waitUntil(Nanos deadline, HostSink& sink) override {
    deadline_ = deadline;
    if (observer_) observer_(*this);
    takeNotes();
    if (deliver(sink)) return;
    Nanos target = deadline;
    if (target == kNever) {
      if (events_.empty()) throw HostClosed("nothing more happens");
      target = events_.begin()->first;
    }
    if (rng_() % 6 == 0) {
      target = now_ + std::max<Nanos>((target - now_) / 3, 1);  // woken for nothing
    } else {
      target += static_cast<Nanos>(rng_() % 2'500'000);  // overslept
    }
    if (!events_.empty() && events_.begin()->first <= target) {
      now_ = std::max(now_, events_.begin()->first) + static_cast<Nanos>(rng_() % 300'000);
      takeNotes();
      deliver(sink);
      return;
    }
    now_ = std::max(now_, target);
    takeNotes();
  }
  void present(const Frame&) override { ++frames_; }
  void attachAudio(NoteQueue& queue) override { queue_ = &queue; }
  void detachAudio(const NoteQueue& queue) override {
    if (queue_ == &queue) queue_ = nullptr;
  }
  LocalDateTime localDateTime() override { return {2031, 12, 31, 23, 59, 45}; }

  std::uint64_t frames() const { return frames_; }

 private:
  struct Event {
    enum Kind { Key, Shot, Close } kind;
    KeyCode code;
    std::string name;
  };

  // Everything due by now, in order; whether anything was.
  bool deliver(HostSink& sink) {
    bool any = false;
    while (!events_.empty() && events_.begin()->first <= now_) {
      const Event e = events_.begin()->second;
      events_.erase(events_.begin());
      any = true;
      if (e.kind == Event::Key) {
        sink.keyPressed(e.code);
      } else if (e.kind == Event::Shot) {
        if (shotObserver_) shotObserver_(e.name, sink.frame());
        sink.screenshotTaken(e.name);
      } else {
        throw HostClosed("the window was closed");
      }
    }
    return any;
  }
  void takeNotes() {
    while (bufferAt_ + kAudioBuffer <= now_) {
      bufferAt_ += kAudioBuffer;
      player_.advance(queue_, bufferAt_);
    }
  }

  std::mt19937 rng_;
  Nanos now_ = kStart;
  Nanos bufferAt_ = kStart;
  Nanos deadline_ = 0;
  std::multimap<Nanos, Event> events_;
  std::function<void(LateHost&)> observer_;
  std::function<void(const std::string&, const Frame&)> shotObserver_;
  NoteQueue* queue_ = nullptr;
  SilentPlayer player_;
  std::uint64_t frames_ = 0;
};

}  // namespace krav::test
