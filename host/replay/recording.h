// Recordings: a run of KRAV or KRAV-SET written down as a key script that
// `kravtool run --keys` plays again exactly, after a header that says what
// the run started from:
//
//   # VORTANEL recording, format 1
//   # program KRAV
//   # version 1.0.0
//   # started 2026-12-22 13:45:07
//   # file KRAV.REC base64 QU5BLS0tLS0tLS0gMyAgICAgNCAgICAgIDE1MDANCg==
//   # file CLOCK.DLL none
//   9.016666666 key SPACE
//   12.504000000 shot krav-20261222-134520.png
//   75.000000000 quit
//   # end 75.000000000
//
// Each event's time is the model time (the pacing clock) at which the
// program took it, to the nanosecond. The header's lines are comments of
// the key script, so a reader that knows no header still plays the keys.
// "file" keeps a data file's bytes as they were at the start (any bytes, in
// base64; "none" for a file the folder did not have); "started" is the
// local date and time at the start, which a replay shows advanced by model
// time; "quit" is the window closed; "end" the model time at which the run
// ended. A recording without "end" was cut short (the program was killed):
// it plays up to its last whole line.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/headless/key_script.h"
#include "platform/host.h"

namespace krav {

inline constexpr int kRecordingFormat = 1;

// The data files that a run changes and that change the run: the records
// and the calibration.
inline constexpr std::array<std::string_view, 2> kRecordedFiles = {"KRAV.REC", "CLOCK.DLL"};

struct RecordedFile {
  std::string name;
  std::optional<std::string> bytes;  // none: the folder had no such file
  bool operator==(const RecordedFile&) const = default;
};

struct RecordingHeader {
  std::string program;  // "KRAV" or "KRAV-SET"
  std::string version;  // of the programs that made it
  LocalDateTime started;
  std::vector<RecordedFile> files;
};

// A recording read back: its header, its events, and when the run ended.
struct Recording {
  RecordingHeader header;
  std::vector<ScriptEvent> events;
  std::optional<Nanos> end;  // none: cut short
};

// The header's lines, each ending in a line feed.
std::string headerText(const RecordingHeader& header);
// "12.345678901 what\n".
std::string eventLine(Nanos at, std::string_view what);
// "# end 12.345678901\n".
std::string endLine(Nanos at);
// Seconds with nine decimals, exact.
std::string exactSeconds(Nanos t);

// Whether a script is a recording: it starts with the recording's first line.
bool isRecording(std::string_view text);
// Reads a recording. A damaged one, or one in another format, gives nullopt
// and one line in `error`: "line N: what is wrong", or for another format
// "a recording in format N; this program reads format 1".
std::optional<Recording> readRecording(std::string_view text, std::string& error);

// The recorded files as `folder` holds them now, found as the programs find
// data files (a name differing only in case will do).
std::vector<RecordedFile> recordedFiles(const std::filesystem::path& folder);

std::string toBase64(std::string_view bytes);
std::optional<std::string> fromBase64(std::string_view text);

// A folder of its own for a replay, removed with the object: a copy of the
// data files of a game folder (plain files, or links to them, of at most
// 1 MB; hidden files are left out), with the recorded files in place of the
// folder's own. The replay writes here, never into the player's folder.
class ScratchFolder {
 public:
  // Throws std::runtime_error when the folder cannot be made or filled.
  ScratchFolder(const std::filesystem::path& from, const std::vector<RecordedFile>& files);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace krav
