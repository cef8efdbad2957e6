// A program's run as its main makes it: plain, recorded as it goes, or a
// replay of a recording. The main asks for it before it opens a window (so
// a recording that cannot be written or read ends there, with one line),
// then puts the session's host and platform options between its real host
// and the platform:
//
//   auto session = Session::prepare("KRAV", record, replay);
//   SdlHost host(...);
//   Host& run = session.start(host);
//   Platform platform(run, session.platformOptions());
//   ... run the program ...
//   session.finish(platform);
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "host/replay/recorder.h"
#include "host/replay/replay.h"

namespace krav {

class Session {
 public:
  // `record` or `replay` (at most one) names a file; empty: not asked for.
  // The replay's files come from the data files of `folder`. Throws
  // ReplayError (one line) when the file cannot be made or read, is not a
  // recording this program can play, or is a recording of the other program.
  static Session prepare(const std::string& program, const std::string& record, const std::string& replay,
                         const std::filesystem::path& folder = ".");
  // A recorded run whose text goes to `output` (the web page keeps it).
  static Session recordInto(const std::string& program, RecordingHost::Output output,
                            const std::filesystem::path& folder);
  // A replay of the recording `text` (of either program: see program()).
  static Session replayOf(std::string_view text, const std::filesystem::path& folder);

  Session(Session&&) noexcept;
  Session& operator=(Session&&) noexcept;
  ~Session();

  // The program the session runs: a replay's is its recording's.
  const std::string& program() const { return program_; }
  bool replaying() const { return replay_ != nullptr; }

  // The host for the platform, over `real`; a recording writes its header.
  Host& start(Host& real);
  // The platform's options for this session; after start, which makes what
  // they refer to.
  PlatformOptions platformOptions() const;
  // The run is over: a recording writes its end.
  void finish(const Platform& platform);

 private:
  Session() = default;
  struct File;

  std::string program_;
  std::filesystem::path folder_;
  std::unique_ptr<File> file_;
  RecordingHost::Output output_;
  std::unique_ptr<RecordingHost> recorder_;
  LocalDateTime started_;
  std::unique_ptr<PreparedReplay> replay_;
  std::unique_ptr<ReplayHost> replayHost_;
  Host* host_ = nullptr;
};

}  // namespace krav
