// kravtool play: interprets music strings in order on one machine (so tempo,
// length, octave, articulation and mode carry over), lets the headless player
// take every queued entry, and writes the entries as text lines and/or the
// synthesised sound as a 16-bit mono WAV file.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/failure.h"
#include "platform/key_code.h"
#include "platform/platform.h"
#include "platform/safe_replace.h"
#include "platform/synth.h"
#include "tools/kravtool/commands.h"

namespace krav::tool {
namespace {

constexpr int kExitOk = exit_code::kOk;
constexpr int kExitFailure = exit_code::kFailure;
constexpr int kWavRate = 48000;
// Rendered after the last entry, so its fade and the speaker's ringing end.
constexpr double kWavTailSeconds = 0.05;
// A gap shorter than this between two logged entries is rounding, not silence.
constexpr Nanos kGapThreshold = 1000;

const options::Row kPlayRows[] = {
    options::text("notes", "OUT.txt", "the note queue's entries as text"),
    options::text("wav", "OUT.wav", "the sound as a WAV file"),
};

// The platform is not a sink that tools may hand to the host; this one
// ignores keys, which play never reads.
class QuietSink final : public HostSink {
 public:
  explicit QuietSink(const Platform& platform) : platform_(platform) {}
  void keyPressed(const KeyCode&) override {}
  Frame frame() const override { return Frame{platform_.page(0).data(), platform_.backgroundColour()}; }

 private:
  const Platform& platform_;
};

// Lets virtual time run until the player has taken every queued entry.
void drain(HeadlessHost& host, Platform& platform) {
  QuietSink sink(platform);
  while (!platform.noteQueue().empty()) host.waitUntil(host.now() + 10 * kMillisecond, sink);
}

bool writeNotes(std::FILE* out, const std::vector<LoggedNote>& notes) {
  for (const LoggedNote& note : notes) {
    const NoteEntry& e = note.entry;
    const int written =
        e.frequency > 0
            ? std::fprintf(out, "tone %ld %.6f\n", std::lround(e.frequency), e.seconds)
            : std::fprintf(out, "rest %.6f\n", e.seconds);
    if (written < 0) return false;
  }
  return std::fflush(out) == 0;
}

// The entries as the player sounded them, with a silence wherever the player
// stood idle between two of them.
std::vector<NoteEntry> soundedEntries(const std::vector<LoggedNote>& notes) {
  std::vector<NoteEntry> entries;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) {
      const Nanos end = notes[i - 1].start +
                        static_cast<Nanos>(std::llround(notes[i - 1].entry.seconds * static_cast<double>(kSecond)));
      if (notes[i].start - end > kGapThreshold)
        entries.push_back(NoteEntry{0, static_cast<double>(notes[i].start - end) / static_cast<double>(kSecond)});
    }
    entries.push_back(notes[i].entry);
  }
  return entries;
}

void putLE(std::vector<unsigned char>& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A sound file of at most an hour: the samples are made in memory.
constexpr double kLongestWav = 3600;

double wavSeconds(const std::vector<NoteEntry>& entries) {
  double seconds = entries.empty() ? 0 : kWavTailSeconds;
  for (const NoteEntry& e : entries) seconds += e.seconds;
  return seconds;
}

bool writeWav(const std::string& path, const std::vector<NoteEntry>& entries) {
  const auto total = static_cast<std::size_t>(std::ceil(wavSeconds(entries) * kWavRate));

  // Feed the synthesiser through a queue of its own, topped up between short
  // blocks; no entry is shorter than a block, so it never runs dry early.
  ToneSynth synth(SynthOptions{.sampleRate = kWavRate});
  NoteQueue queue;
  std::size_t next = 0;
  std::vector<float> samples(total);
  constexpr std::size_t kBlock = 32;
  for (std::size_t done = 0; done < total; done += kBlock) {
    while (next < entries.size() && queue.push(entries[next])) ++next;
    synth.render(queue, samples.data() + done, std::min(kBlock, total - done));
  }

  const auto dataBytes = static_cast<std::uint32_t>(total * 2);
  std::vector<unsigned char> bytes;
  bytes.reserve(44 + dataBytes);
  for (const char c : {'R', 'I', 'F', 'F'}) bytes.push_back(static_cast<unsigned char>(c));
  putLE(bytes, 36 + dataBytes, 4);
  for (const char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) bytes.push_back(static_cast<unsigned char>(c));
  putLE(bytes, 16, 4);            // format block size
  putLE(bytes, 1, 2);             // PCM
  putLE(bytes, 1, 2);             // mono
  putLE(bytes, kWavRate, 4);      // samples per second
  putLE(bytes, kWavRate * 2, 4);  // bytes per second
  putLE(bytes, 2, 2);             // bytes per sample
  putLE(bytes, 16, 2);            // bits per sample
  for (const char c : {'d', 'a', 't', 'a'}) bytes.push_back(static_cast<unsigned char>(c));
  putLE(bytes, dataBytes, 4);
  for (const float s : samples) {
    const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
    putLE(bytes, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xFFFFu, 2);
  }

  // Put in place only when whole; what was at the path stays if it cannot be.
  try {
    SafeReplace file;
    file.open(path);
    file.write(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    file.commit({});
  } catch (const ProgramFailure&) {
    return false;
  }
  return true;
}


int commandPlay(const options::Parsed& args) {
  const std::string notesPath = args.last("notes").value_or(""), wavPath = args.last("wav").value_or("");
  const std::vector<std::string>& strings = args.operands;

  HeadlessHost host;
  Platform platform(host);
  std::optional<std::string> fault;
  try {
    for (const std::string& s : strings) platform.playMusic(s);
  } catch (const ProgramFailure& e) {
    // What the strings queued before the fault is still played and written.
    fault = e.what();
  }
  drain(host, platform);
  const std::vector<LoggedNote>& notes = host.notes();

  int status = kExitOk;
  if (!notesPath.empty() || wavPath.empty()) {
    std::FILE* out = notesPath.empty() ? stdout : std::fopen(notesPath.c_str(), "w");
    const bool ok = out && writeNotes(out, notes);
    if (out && out != stdout && std::fclose(out) != 0) status = kExitFailure;
    if (!ok || status != kExitOk) {
      std::fprintf(stderr, "cannot write %s\n", notesPath.empty() ? "the notes" : options::quoted(notesPath).c_str());
      status = kExitFailure;
    }
  }
  if (!wavPath.empty()) {
    const std::vector<NoteEntry> entries = soundedEntries(notes);
    if (wavSeconds(entries) > kLongestWav) {
      std::fprintf(stderr, "the tune lasts %.0f s; --wav writes an hour at most\n", wavSeconds(entries));
      status = kExitFailure;
    } else if (!writeWav(wavPath, entries)) {
      std::fprintf(stderr, "cannot write %s\n", options::quoted(wavPath).c_str());
      status = kExitFailure;
    }
  }
  if (fault) {
    std::fprintf(stderr, "%s\n", fault->c_str());
    status = kExitFailure;
  }
  return status;
}

}  // namespace

const Command kPlay{"play", kPlayRows, "MUSICSTRING...", 0, options::kAnyNumber,
                    "plays music strings: the entries as text (the default) or a WAV file", commandPlay};

}  // namespace krav::tool
