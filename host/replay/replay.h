// Playing a recording again. A PreparedReplay reads it and fills the scratch
// folder that the program runs in; the headless host plays it in virtual
// time (kravtool run, the tests), and the ReplayHost plays it in real time
// through a real host, with its picture and its sound: a headless host
// whose waits also wait until real time has caught up with virtual time.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "host/headless/headless_host.h"
#include "host/replay/recording.h"
#include "platform/platform.h"

namespace krav {

// A recording that cannot be played: damaged, of another format, of the
// other program, or its folder could not be made. One line.
class ReplayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class PreparedReplay {
 public:
  // Reads the recording `text` and makes its scratch folder from the data
  // files of `dataFolder`. Throws ReplayError.
  PreparedReplay(std::string_view text, const std::filesystem::path& dataFolder);

  const Recording& recording() const { return recording_; }
  const std::string& program() const { return recording_.header.program; }
  const std::filesystem::path& folder() const { return scratch_->path(); }
  // The scratch folder, and the recorded start's date and time.
  PlatformOptions platformOptions() const;
  // The recording's events into `host`, and the end of the run: the
  // recorded end, or for a recording cut short `grace` after its last event.
  void load(HeadlessHost& host, Nanos grace) const;

 private:
  Recording recording_;
  std::unique_ptr<ScratchFolder> scratch_;
};

// The time of a script's last event (a held key's last press, repeated
// presses' last one).
Nanos lastEventTime(const std::vector<ScriptEvent>& events);

class ReplayHost final : public Host {
 public:
  // Plays `replay` on `real`, which shows the picture, sounds the notes and
  // takes the player's keys: Esc, or closing the window, stops the replay
  // (HostClosed); any other key does nothing. A recording cut short ends
  // two seconds after its last event.
  ReplayHost(Host& real, const PreparedReplay& replay);

  Nanos now() override { return virtual_.now(); }
  void waitUntil(Nanos deadline, HostSink& sink) override;
  void present(const Frame& frame) override { real_.present(frame); }
  Nanos frameInterval() const override { return real_.frameInterval(); }
  // The real host's player sounds the queue; the model keeps the time.
  void attachAudio(NoteQueue& queue) override { real_.attachAudio(queue); }
  void notesQueued() override { real_.notesQueued(); }
  void detachAudio(const NoteQueue& queue) override { real_.detachAudio(queue); }
  LocalDateTime localDateTime() override { return real_.localDateTime(); }
  void fileCommitted(std::string_view path) override { real_.fileCommitted(path); }
  bool unnamedFiles() const override { return real_.unnamedFiles(); }

 private:
  class PlayerSink;
  // Waits in the real host until real time has caught up with virtual time.
  void keepPace(HostSink& sink);

  Host& real_;
  HeadlessHost virtual_;
  Nanos realAnchor_;  // the real host's time at virtual time 0
};

}  // namespace krav
