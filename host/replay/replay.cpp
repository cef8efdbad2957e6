// Replays: the recording made ready, and the real-time host that plays it.
#include "host/replay/replay.h"

#include <algorithm>

#include "platform/failure.h"
#include "platform/key_code.h"
#include "platform/pacing.h"

namespace krav {

namespace {
// A recording cut short goes on this long after its last event in the window.
constexpr Nanos kCutShortGrace = 2 * kSecond;
}  // namespace

PreparedReplay::PreparedReplay(std::string_view text, const std::filesystem::path& dataFolder) {
  std::string error;
  auto read = readRecording(text, error);
  if (!read) throw ReplayError(error);
  recording_ = std::move(*read);
  try {
    scratch_ = std::make_unique<ScratchFolder>(dataFolder, recording_.header.files);
  } catch (const std::runtime_error& e) {
    throw ReplayError(e.what());
  }
}

PlatformOptions PreparedReplay::platformOptions() const {
  PlatformOptions options;
  options.directory = folder();
  options.startDateTime = recording_.header.started;
  return options;
}

Nanos lastEventTime(const std::vector<ScriptEvent>& events) {
  Nanos last = 0;
  for (const ScriptEvent& e : events)
    last = std::max(last, e.time + (e.verb == ScriptEvent::Verb::Key    ? e.every * (e.count - 1)
                                    : e.verb == ScriptEvent::Verb::Hold ? e.heldFor
                                                                        : 0));
  return last;
}

void PreparedReplay::load(HeadlessHost& host, Nanos grace) const {
  host.addScript(recording_.events);
  host.setTimeLimit(recording_.end ? *recording_.end : lastEventTime(recording_.events) + grace);
}

// The player's keys during a replay: Esc stops it, the others do nothing.
// The real host's screenshots still see the program's page 0.
class ReplayHost::PlayerSink final : public HostSink {
 public:
  explicit PlayerSink(HostSink& program) : program_(program) {}
  void keyPressed(const KeyCode& code) override { stopped = stopped || code == keys::kEscape; }
  Frame frame() const override { return program_.frame(); }
  bool stopped = false;

 private:
  HostSink& program_;
};

ReplayHost::ReplayHost(Host& real, const PreparedReplay& replay) : real_(real), realAnchor_(real.now()) {
  virtual_.setNoteLog(false);
  replay.load(virtual_, kCutShortGrace);
}

void ReplayHost::waitUntil(Nanos deadline, HostSink& sink) {
  try {
    virtual_.waitUntil(deadline, sink);
  } catch (const HostClosed&) {
    keepPace(sink);  // the end of the recording is seen when it comes
    throw;
  }
  keepPace(sink);
}

void ReplayHost::keepPace(HostSink& sink) {
  PlayerSink player(sink);
  for (;;) {
    const Nanos due = realAnchor_ + virtual_.now();
    const Nanos t = real_.now();
    if (t >= due) {
      // Far behind (the machine was busy, the process stopped): go on from
      // here instead of racing to catch up.
      if (t - due > pacing::kReanchorLag) realAnchor_ = t - virtual_.now();
      return;
    }
    real_.waitUntil(due, player);
    if (player.stopped) throw HostClosed("the replay was stopped");
  }
}

}  // namespace krav
