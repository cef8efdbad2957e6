// The recorder: the sink it hands the real host notes each delivery before
// passing it on to the platform.
#include "host/replay/recorder.h"
#include "platform/failure.h"
#include "platform/key_code.h"

namespace krav {

// Passes the inner host's deliveries on to the platform and keeps each as the text of a key-script
// event. waitUntil puts a Tap around the platform's sink for one wait; the Tap fills noted_
// without times, since the model time is known only when waitEnded is called. waitEnded gives all
// those events that one time and sends them to output_. end writes what is still noted and the
// closing line, after which waitEnded and end write nothing.
class RecordingHost::Tap final : public HostSink {
 public:
  Tap(RecordingHost& recorder, HostSink& sink) : recorder_(recorder), sink_(sink) {}
  void keyPressed(const KeyCode& code) override {
    // Noted first, so the press is kept even if the sink throws.
    recorder_.noted_.push_back(code.empty() ? std::string("press SHIFT") : "key " + keyName(code));
    sink_.keyPressed(code);
  }
  Frame frame() const override { return sink_.frame(); }
  void screenshotTaken(std::string_view file) override {
    // The same name, so that a replay's shot is the same file.
    recorder_.noted_.push_back("shot " + std::string(file));
    sink_.screenshotTaken(file);
  }

 private:
  RecordingHost& recorder_;
  HostSink& sink_;
};

RecordingHost::RecordingHost(Host& inner, Output output) : inner_(inner), output_(std::move(output)) {}

void RecordingHost::begin(const RecordingHeader& header) { output_(headerText(header)); }

void RecordingHost::waitUntil(Nanos deadline, HostSink& sink) {
  Tap tap(*this, sink);
  try {
    inner_.waitUntil(deadline, tap);
  } catch (const HostClosed&) {
    // The exception goes on to the caller, so "quit" stays in noted_ until waitEnded or end writes
    // it.
    noted_.emplace_back("quit");
    throw;
  }
}

void RecordingHost::waitEnded(Nanos clock) {
  if (noted_.empty() || ended_) return;
  std::string text;
  for (const std::string& what : noted_) text += eventLine(clock, what);
  noted_.clear();
  output_(text);
}

void RecordingHost::end(Nanos clock) {
  if (ended_) return;
  // Must come before the end line, because readRecording refuses an event after it, and before
  // ended_ is set, or waitEnded would return without writing.
  waitEnded(clock);
  output_(endLine(clock));
  ended_ = true;
}

PlatformOptions RecordingHost::platformOptions(const std::filesystem::path& folder, const LocalDateTime& started) {
  PlatformOptions options;
  options.directory = folder;
  // The callback holds this, so the recorder must outlive its use.
  options.waitEnded = [this](Nanos clock) { waitEnded(clock); };
  options.startDateTime = started;
  return options;
}

}  // namespace krav
