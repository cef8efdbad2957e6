// Recording a run as it goes. The recorder stands between the platform and
// the real host: it passes everything on, and notes what the host delivers
// while the program waits (every key press, a screenshot taken with the
// window's key, the window closed). When the wait is over the platform
// tells it the model time at which the program goes on (waitEnded), and the
// recorder writes each of those events as a key-script line with that time:
// a host with virtual time then delivers it at the same point of the run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/replay/recording.h"
#include "platform/host.h"
#include "platform/platform.h"

namespace krav {

class RecordingHost final : public Host {
 public:
  // Where the text goes, in pieces of whole lines, as soon as it is known:
  // the header at begin, each wait's events when the wait is over, the end.
  using Output = std::function<void(std::string_view text)>;

  RecordingHost(Host& inner, Output output);

  // The header, at the start of the run.
  void begin(const RecordingHeader& header);
  // For PlatformOptions::waitEnded.
  void waitEnded(Nanos clock);
  // The run has ended at model time `clock`.
  void end(Nanos clock);
  // The platform options of a recorded run in `folder`: told of every wait,
  // and showing the date and time of the start advanced by model time.
  PlatformOptions platformOptions(const std::filesystem::path& folder, const LocalDateTime& started);

  // Host: the inner host's, with its deliveries noted.
  Nanos now() override { return inner_.now(); }
  void waitUntil(Nanos deadline, HostSink& sink) override;
  void present(const Frame& frame) override { inner_.present(frame); }
  Nanos frameInterval() const override { return inner_.frameInterval(); }
  void attachAudio(NoteQueue& queue) override { inner_.attachAudio(queue); }
  void notesQueued() override { inner_.notesQueued(); }
  void detachAudio(const NoteQueue& queue) override { inner_.detachAudio(queue); }
  LocalDateTime localDateTime() override { return inner_.localDateTime(); }
  void fileCommitted(std::string_view path) override { inner_.fileCommitted(path); }
  bool unnamedFiles() const override { return inner_.unnamedFiles(); }

 private:
  class Tap;

  Host& inner_;
  Output output_;
  std::vector<std::string> noted_;  // this wait's events, without their time
  bool ended_ = false;
};

}  // namespace krav
