// The headless host: virtual time that advances only when the program waits,
// key presses injected at virtual times, shots and state taken at virtual
// times, and a sound player that takes note-queue entries in step with
// virtual time and logs them. Every run is repeatable and takes milliseconds.
#pragma once

#include <functional>
#include <limits>
#include <optional>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/key_script.h"
#include "host/key_repeat.h"
#include "host/silent_player.h"
#include "platform/host.h"
#include "platform/key_code.h"

namespace krav {

struct LoggedNote {
  Nanos start = 0;
  NoteEntry entry;
};

class HeadlessHost final : public Host {
 public:
  static constexpr Nanos kNever = std::numeric_limits<Nanos>::max();

  HeadlessHost();

  // A key press at virtual time `at` (an empty code: a press with no character).
  void addKey(Nanos at, const KeyCode& code);
  // Typed characters, one press each, all at `at`.
  void addText(Nanos at, std::string_view text);
  // The events of a parsed script; Shot and State go to the script handler,
  // Quit ends the run with HostClosed. A line of many presses (a count, a
  // held key, a text) waits as one entry that makes its next press when the
  // one before is taken, so a script takes room by its lines, not its presses.
  void addScript(const std::vector<ScriptEvent>& events);
  void setScriptHandler(std::function<void(const ScriptEvent&, const Frame&)> handler) {
    scriptHandler_ = std::move(handler);
  }
  // The run ends (HostClosed) when virtual time would pass `limit`.
  void setTimeLimit(Nanos limit) { timeLimit_ = limit; }
  // Called before every wait with the sink, for tests that steer by what
  // they see (an autopilot); may add keys at the current time.
  void setObserver(std::function<void(HeadlessHost&, HostSink&)> observer) {
    observer_ = std::move(observer);
  }
  // The deadline of the wait in progress, for an observer: kNever while the
  // program waits for a key and nothing else.
  Nanos waitDeadline() const { return waitDeadline_; }
  // Notes taken from the queue so far, with their virtual start times.
  const std::vector<LoggedNote>& notes() const { return notes_; }
  // Whether notes() keeps the notes sounded (on at first); a long run that
  // does not look at them turns it off, so the log does not grow all run long.
  void setNoteLog(bool on) { logNotes_ = on; }
  void setLocalDateTime(const LocalDateTime& t) { dateTime_ = t; }
  std::uint64_t framesPresented() const { return frames_; }
  // Told of every presented frame, at its virtual time.
  void setPresentObserver(std::function<void(Nanos, const Frame&)> observer) { presentObserver_ = std::move(observer); }
  // The entries still waiting: one for each script line or added key that
  // has presses (or a shot, a state, the end) to come.
  std::size_t pendingEvents() const { return events_.size(); }

  // Host
  Nanos now() override { return now_; }
  void waitUntil(Nanos deadline, HostSink& sink) override;
  void present(const Frame& frame) override;
  void attachAudio(NoteQueue& queue) override {
    queue_ = &queue;
    player_.stop();
  }
  void detachAudio(const NoteQueue& queue) override {
    if (queue_ == &queue) {
      queue_ = nullptr;
      player_.stop();
    }
  }
  void notesQueued() override;
  LocalDateTime localDateTime() override { return dateTime_; }
  void fileCommitted(std::string_view path) override { committed_.emplace_back(path); }
  bool unnamedFiles() const override { return unnamedFiles_; }

  // The files whose writes were committed, in order, as the platform named them.
  const std::vector<std::string>& committedFiles() const { return committed_; }
  // Whether the host offers unnamed files to the safe replace (on at first;
  // off, it writes named temporaries, as in the browser).
  void setUnnamedFiles(bool on) { unnamedFiles_ = on; }

 private:
  // One entry: its next moment and its place among entries of the same
  // moment, which a line of many presses keeps from press to press.
  struct Pending {
    Nanos time;
    std::uint64_t order;
    ScriptEvent event;  // Key: `count` presses still to come; Text: all its characters
    // Hold: the key's repeat, and when the key is let go.
    std::optional<KeyRepeat> repeat;
    Nanos releasedAt = 0;
    bool operator>(const Pending& o) const {
      return time != o.time ? time > o.time : order > o.order;
    }
  };
  void push(Nanos time, ScriptEvent event);
  bool takeNotes();
  // Takes the first entry and makes its press (its characters, for a text),
  // putting back what is left of it; or returns it when it is no press (a
  // shot, a state, the end).
  std::optional<ScriptEvent> takeNext(HostSink& sink);

  Nanos now_ = 0;
  Nanos timeLimit_ = kNever;
  Nanos waitDeadline_ = 0;
  std::uint64_t order_ = 0;
  std::priority_queue<Pending, std::vector<Pending>, std::greater<>> events_;
  std::function<void(const ScriptEvent&, const Frame&)> scriptHandler_;
  std::function<void(HeadlessHost&, HostSink&)> observer_;
  std::function<void(Nanos, const Frame&)> presentObserver_;
  NoteQueue* queue_ = nullptr;
  SilentPlayer player_;
  std::vector<LoggedNote> notes_;
  bool logNotes_ = true;
  LocalDateTime dateTime_{2026, 12, 22, 13, 45, 0};
  std::uint64_t frames_ = 0;
  std::vector<std::string> committed_;
  bool unnamedFiles_ = true;
};

}  // namespace krav
