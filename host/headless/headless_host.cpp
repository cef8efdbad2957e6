// The headless host: a virtual clock that moves only when the program waits,
// with scripted key presses, shots and state taken on the way, and a sound
// player that consumes the note queue in step with virtual time.
#include "host/headless/headless_host.h"

#include <algorithm>

#include "platform/failure.h"

namespace krav {

HeadlessHost::HeadlessHost() = default;

void HeadlessHost::push(Nanos time, ScriptEvent event) {
  event.time = time;
  events_.push(Pending{time, order_++, std::move(event), std::nullopt, 0});
}

void HeadlessHost::addKey(Nanos at, const KeyCode& code) {
  ScriptEvent e;
  e.verb = code.empty() ? ScriptEvent::Verb::Press : ScriptEvent::Verb::Key;
  e.key = code;
  push(at, std::move(e));
}

void HeadlessHost::addText(Nanos at, std::string_view text) {
  if (text.empty()) return;
  ScriptEvent e;
  e.verb = ScriptEvent::Verb::Text;
  e.text = std::string(text);
  push(at, std::move(e));
}

void HeadlessHost::addScript(const std::vector<ScriptEvent>& events) {
  for (const ScriptEvent& e : events) {
    if (e.verb == ScriptEvent::Verb::Hold) {
      Pending held{e.time, order_++, e, KeyRepeat(), e.time + e.heldFor};
      held.repeat->press(0, e.key, e.time);
      events_.push(std::move(held));
    } else if (e.verb == ScriptEvent::Verb::Text) {
      addText(e.time, e.text);
    } else {
      push(e.time, e);
    }
  }
}

std::optional<ScriptEvent> HeadlessHost::takeNext(HostSink& sink) {
  Pending entry = events_.top();
  events_.pop();
  ScriptEvent& e = entry.event;
  switch (e.verb) {
    case ScriptEvent::Verb::Key:
      sink.keyPressed(e.key);
      if (--e.count > 0) {
        entry.time += e.every;
        events_.push(std::move(entry));
      }
      return std::nullopt;
    case ScriptEvent::Verb::Press:
      sink.keyPressed(e.key);
      return std::nullopt;
    case ScriptEvent::Verb::Hold:
      entry.repeat->takeDue(entry.time, [&](const KeyCode& code) { sink.keyPressed(code); });
      if (entry.repeat->nextDue() < entry.releasedAt) {
        entry.time = entry.repeat->nextDue();
        events_.push(std::move(entry));
      }
      return std::nullopt;
    case ScriptEvent::Verb::Text:
      for (const char c : e.text) sink.keyPressed(KeyCode(c));
      return std::nullopt;
    default:
      return std::move(e);
  }
}

// The player takes the entries as they end, on the virtual clock.
bool HeadlessHost::takeNotes() {
  return player_.advance(queue_, now_, [this](Nanos start, const NoteEntry& entry) {
    if (logNotes_) notes_.push_back(LoggedNote{start, entry});
  });
}

void HeadlessHost::notesQueued() { takeNotes(); }

void HeadlessHost::present(const Frame& frame) {
  ++frames_;
  if (presentObserver_) presentObserver_(now_, frame);
}

void HeadlessHost::waitUntil(Nanos deadline, HostSink& sink) {
  waitDeadline_ = deadline;
  if (observer_) observer_(*this, sink);
  takeNotes();
  for (;;) {
    // The next thing to happen: a scripted event, the end of a note, or the deadline.
    Nanos next = deadline;
    if (!events_.empty()) next = std::min(next, events_.top().time);
    next = std::min(next, player_.nextEnd());
    if (next == kNever) throw HostClosed("the key script has ended and the program waits for a key");
    if (next > timeLimit_) {
      now_ = std::max(now_, timeLimit_);
      throw HostClosed("time limit reached");
    }
    now_ = std::max(now_, next);
    bool happened = takeNotes();
    while (!events_.empty() && events_.top().time <= now_) {
      const std::optional<ScriptEvent> event = takeNext(sink);
      if (!event) {
        happened = true;  // a press was made
      } else if (event->verb == ScriptEvent::Verb::Quit) {
        throw HostClosed("the window was closed");
      } else if (scriptHandler_) {
        scriptHandler_(*event, sink.frame());
      }
    }
    if (happened || now_ >= deadline) return;
  }
}

}  // namespace krav
