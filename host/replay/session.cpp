// Sessions: the recording's file, and which host and options a run gets.
#include "host/replay/session.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#ifndef KRAV_VERSION
// A build that sets no version puts an empty one into the header of its recordings, and prepare
// gives no version warning for a recording whose version is empty.
#define KRAV_VERSION ""
#endif

namespace krav {

namespace {

// A recording is a few hundred kilobytes an hour; this is far beyond any.
constexpr std::size_t kLongestRecording = 64 << 20;

std::string readRecordingFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ReplayError("cannot read " + path.string() + ": " + std::strerror(errno));
  std::string text;
  char buffer[65536];
  // The last block is usually short: read then reports failure, but gcount is still above zero, so
  // the block is appended. The next read gets nothing and ends the loop.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(in.gcount()));
    // Checked after each block, so an oversized file is given up within one buffer of the limit
    // instead of being read whole. A file of exactly 67108864 bytes still passes.
    if (text.size() > kLongestRecording) throw ReplayError(path.string() + ": too long for a recording");
  }
  return text;
}

}  // namespace

// The recording's file: each piece written and flushed at once, so that a
// killed program leaves every line written before. A write that fails is
// told once; the game goes on unrecorded.
struct Session::File {
  std::FILE* out = nullptr;
  std::string path;
  bool failed = false;
  ~File() {
    // out is still null when prepare could not open the file and throws.
    if (out) std::fclose(out);
  }
  void write(std::string_view text) {
    if (failed) return;
    if (std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fflush(out) != 0) {
      std::fprintf(stderr, "the recording stops: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
      failed = true;
    }
  }
};

// Defaulted here, where File is complete: the header only declares it, and unique_ptr needs the
// full type to delete one.
Session::Session(Session&&) noexcept = default;
Session& Session::operator=(Session&&) noexcept = default;
Session::~Session() = default;

Session Session::prepare(const std::string& program, const std::string& record, const std::string& replay,
                         const std::filesystem::path& folder) {
  if (!replay.empty()) {
    Session s = replayOf(readRecordingFile(replay), folder);
    // replayOf accepts a recording of either program, so the match with the running one is checked
    // here.
    if (s.program_ != program)
      throw ReplayError(replay + " is a recording of " + s.program_ + "; play it with " +
                        (s.program_ == "KRAV" ? "vortanel" : "vortanel-setup") + " --replay");
    // Other data files (pictures, letters) may make another version's run go otherwise.
    const std::string& version = s.replay_->recording().header.version;
    if (!version.empty() && version != KRAV_VERSION)
      std::fprintf(stderr, "%s was recorded with version %s, this is %s: the replay may go otherwise\n",
                   replay.c_str(), version.c_str(), KRAV_VERSION);
    return s;
  }
  if (record.empty()) {
    Session s;
    s.program_ = program;
    s.folder_ = folder;
    return s;
  }
  auto file = std::make_unique<File>();
  file->path = record;
  file->out = std::fopen(record.c_str(), "wb");
  if (!file->out) throw ReplayError("cannot write " + record + ": " + std::strerror(errno));
  // The pointer held by the lambda stays good because moving a unique_ptr, or the session that
  // owns it, leaves the File at the same address.
  File* f = file.get();
  Session s = recordInto(program, [f](std::string_view text) { f->write(text); }, folder);
  s.file_ = std::move(file);
  return s;
}

Session Session::recordInto(const std::string& program, RecordingHost::Output output,
                            const std::filesystem::path& folder) {
  Session s;
  s.program_ = program;
  s.folder_ = folder;
  s.output_ = std::move(output);
  return s;
}

Session Session::replayOf(std::string_view text, const std::filesystem::path& folder) {
  Session s;
  s.replay_ = std::make_unique<PreparedReplay>(text, folder);
  s.program_ = s.replay_->program();
  s.folder_ = folder;
  return s;
}

Host& Session::start(Host& real) {
  if (replay_) {
    replayHost_ = std::make_unique<ReplayHost>(real, *replay_);
    host_ = replayHost_.get();
  } else if (output_) {
    recorder_ = std::make_unique<RecordingHost>(real, output_);
    // This one reading goes into the header and later into platformOptions, so the recorded run
    // and its replay start from the same date and time. The data files are read here too, before
    // the program runs and can change them.
    started_ = real.localDateTime();
    recorder_->begin(RecordingHeader{program_, KRAV_VERSION, started_, recordedFiles(folder_)});
    host_ = recorder_.get();
  } else {
    host_ = &real;
  }
  return *host_;
}

PlatformOptions Session::platformOptions() const {
  // Each branch of start sets host_, so null means that recorder_ and started_ are not ready
  // either.
  if (!host_) throw std::logic_error("a session's platform options are asked for before its start");
  if (replay_) return replay_->platformOptions();
  if (recorder_) return recorder_->platformOptions(folder_, started_);
  PlatformOptions options;
  options.directory = folder_;
  return options;
}

void Session::finish(const Platform& platform) {
  // Without this call the recording has no end line and counts as cut short; a ReplayHost then
  // stops two seconds after its last event.
  if (recorder_) recorder_->end(platform.clock());
}

}  // namespace krav
