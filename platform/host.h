// The seam between the platform and the operating system: time, sleeping,
// key events, showing page 0, the sound player, the local date and time and
// the data files' writes. The SDL host serves the programs in a window, the
// web host the same programs in a browser, the headless host tests and
// tools; a recorder or a replay may stand between one of them and the
// platform.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/note_queue.h"

namespace krav {

class KeyCode;

// Time in nanoseconds on the host's own monotonic clock.
using Nanos = std::int64_t;
inline constexpr Nanos kSecond = 1'000'000'000;
inline constexpr Nanos kMillisecond = 1'000'000;

struct LocalDateTime {
  int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// A picture of page 0 as the host shows it: 320 x 200 colour numbers and the
// palette colour in which colour number 0 is shown.
struct Frame {
  const std::uint8_t* pixels = nullptr;
  int backgroundColour = 0;
};

// What the platform offers the host while it waits: a place for key presses,
// and page 0 for screenshots.
class HostSink {
 public:
  // A key was pressed. `code` is empty for a key that gives no character
  // (a Shift alone): it still counts as a press.
  virtual void keyPressed(const KeyCode& code) = 0;
  virtual Frame frame() const = 0;
  // The host wrote frame() to a screenshot file of that name (its own key
  // for it, never a press): a recorder between the host and the platform
  // writes it down.
  virtual void screenshotTaken(std::string_view file) { (void)file; }

 protected:
  ~HostSink() = default;
};

class Host {
 public:
  virtual ~Host() = default;

  // The host's clock.
  virtual Nanos now() = 0;

  // Deliver pending events to the sink, then wait until `deadline` on the
  // host's clock or until something happens (a key press, a note taken from
  // the queue), whichever comes first; may return early. Throws HostClosed
  // when the run is over (window closed, script or time limit ended).
  virtual void waitUntil(Nanos deadline, HostSink& sink) = 0;

  // Show page 0. Called only when a frame is due and page 0 has changed.
  virtual void present(const Frame& frame) = 0;

  // The shortest time between two presented frames.
  virtual Nanos frameInterval() const { return kSecond / 60; }

  // The sound player: from now on the host takes entries from `queue` and
  // sounds them in order. notesQueued tells an idle player that entries came.
  virtual void attachAudio(NoteQueue& queue) = 0;
  virtual void notesQueued() {}
  // The owner of `queue` is going: the player lets go of it (if it is the one
  // attached) and sounds nothing more from it. On return, no thread of the
  // host touches `queue` any more.
  virtual void detachAudio(const NoteQueue& queue) = 0;

  virtual LocalDateTime localDateTime() = 0;

  // A data file's new content is in place: the safe replace of `path` was
  // committed. A host that keeps the game folder elsewhere (the browser's
  // storage) stores it from here.
  virtual void fileCommitted(std::string_view path) { (void)path; }

  // Whether the host's file system makes unnamed files (O_TMPFILE), into
  // which a safe replace writes before it names the new file; where it does
  // not (the browser's file system), a named temporary is written instead.
  virtual bool unnamedFiles() const { return true; }
};

}  // namespace krav
