// The tone generator: the pitch and length of what it sounds, its level, its
// silences, the ramps that keep it from clicking and its band limit.
#include "platform/synth.h"

#include <gtest/gtest.h>

#include <string_view>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "host/headless/headless_host.h"
#include "platform/platform.h"

namespace krav {
namespace {

constexpr int kRate = 48000;
constexpr std::size_t kRamp = kRate / 500;  // 2 ms

std::vector<float> render(const std::vector<NoteEntry>& entries, std::size_t samples, SynthOptions options) {
  NoteQueue queue;
  for (const NoteEntry& e : entries) EXPECT_TRUE(queue.push(e));
  ToneSynth synth(options);
  std::vector<float> out(samples, 99.0f);
  // In uneven blocks, as an audio callback asks for them.
  for (std::size_t done = 0, block = 1; done < samples; done += block, block = block * 3 % 1000 + 1)
    synth.render(queue, out.data() + done, std::min(block, samples - done));
  return out;
}

SynthOptions plain(float level = 0.25f) { return {.sampleRate = kRate, .speakerFilter = false, .level = level}; }
SynthOptions speaker(float level = 0.25f) { return {.sampleRate = kRate, .speakerFilter = true, .level = level}; }

// The frequency from the rising zero crossings in [from, to), interpolated
// between samples.
double measuredHertz(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      const double at = static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]);
      if (first < 0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * kRate / (last - first);
}

// The note's fundamental alone: four one-pole low-passes a little above it
// take off the harmonics and the speaker's buzz (its break-up rings between
// the edges of a low note and crosses zero many times a period), so the
// rising zero crossings left are the note's own. A steady filter keeps the
// period exact.
std::vector<float> fundamentalOf(const std::vector<float>& s, double hertz) {
  const double a = 1 - std::exp(-2 * std::numbers::pi * 1.25 * hertz / kRate);
  std::vector<float> out(s);
  for (int pass = 0; pass < 4; ++pass) {
    double y = 0;
    for (float& v : out) v = static_cast<float>(y += a * (v - y));
  }
  return out;
}

float peak(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float m = 0;
  for (std::size_t i = from; i < to && i < s.size(); ++i) m = std::max(m, std::abs(s[i]));
  return m;
}

// The amplitude of the component at `hertz` (a single DFT bin).
double amplitudeAt(const std::vector<float>& s, std::size_t from, std::size_t to, double hertz) {
  double re = 0, im = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double w = 2 * std::numbers::pi * hertz * static_cast<double>(i) / kRate;
    re += s[i] * std::cos(w);
    im += s[i] * std::sin(w);
  }
  return 2 * std::hypot(re, im) / static_cast<double>(to - from);
}

const float kNoteHertz[] = {65, 69, 92, 123, 262, 440, 523, 880, 1047, 1397, 2218, 3323, 4186, 5920, 7040, 7902};

TEST(ToneSynth, SoundsAtTheExactFrequency) {
  for (const bool filtered : {false, true}) {
    for (const float hertz : kNoteHertz) {
      const auto s = fundamentalOf(render({{hertz, 1.0}}, kRate, filtered ? speaker() : plain()), hertz);
      EXPECT_NEAR(measuredHertz(s, kRate / 10, kRate), hertz, hertz * 1e-4)
          << hertz << " Hz, filter " << filtered;
    }
  }
}

TEST(ToneSynth, NeverExceedsTheLevelAndIsNotFaint) {
  for (const float level : {0.25f, 0.5f}) {
    for (const bool filtered : {false, true}) {
      for (const float hertz : kNoteHertz) {
        // Notes with short silences between them, the way tunes come.
        const auto s = render({{hertz, 0.1}, {0, 0.01}, {hertz, 0.1}, {0, 0.2}}, kRate / 2,
                              filtered ? speaker(level) : plain(level));
        const float top = peak(s, 0, s.size());
        EXPECT_LE(top, level) << hertz << " Hz, filter " << filtered;
        // The speaker and its cabinet take the top off the highest notes (the
        // top octave's by some 20 dB), but they stay audible.
        const float floor = !filtered || hertz <= 3000 ? 0.6f : hertz <= 5000 ? 0.15f : 0.05f;
        EXPECT_GE(top, floor * level) << hertz << " Hz, filter " << filtered;
      }
    }
  }
}

TEST(ToneSynth, EntriesLastExactlyTheirSamplesWithoutDrift) {
  // Tones and silences whose lengths are not whole samples; each tone must
  // begin on the first sample at or after its exact start time.
  const double tone = 0.0100001, rest = 0.0123457;
  std::vector<NoteEntry> entries;
  for (int k = 0; k < 18; ++k) {
    entries.push_back({0, rest});
    entries.push_back({1000, tone});
  }
  const auto s = render(entries, static_cast<std::size_t>(18 * (tone + rest) * kRate) + kRate / 10, plain());
  for (int k = 0; k < 18; ++k) {
    const double start = (k * (tone + rest) + rest) * kRate;
    const double end = start + tone * kRate;
    const auto first = static_cast<std::size_t>(std::ceil(start));
    const auto after = static_cast<std::size_t>(std::ceil(end));
    EXPECT_EQ(peak(s, first - (kRate / 200), first), 0.0f) << "silence before tone " << k;
    EXPECT_NE(s[first], 0.0f) << "tone " << k << " begins on sample " << first;
    EXPECT_GE(peak(s, after - 24, after), 0.24f) << "tone " << k << " still sounds before sample " << after;
    // The fade after the tone takes its 2 ms, then the rest is silent.
    const auto next = static_cast<std::size_t>(std::ceil(start + (tone + rest) * kRate));
    EXPECT_EQ(peak(s, after + kRamp, next), 0.0f) << "rest after tone " << k;
  }
}

TEST(ToneSynth, SilentWhenEmptyAndDuringRests) {
  for (const bool filtered : {false, true}) {
    NoteQueue queue;
    ToneSynth synth(filtered ? speaker() : plain());
    EXPECT_TRUE(synth.idle());
    std::vector<float> out(kRate / 10, 99.0f);
    synth.render(queue, out.data(), out.size());
    EXPECT_EQ(peak(out, 0, out.size()), 0.0f) << "empty queue, filter " << filtered;
    EXPECT_TRUE(synth.idle());

    queue.push({440, 0.05});
    queue.push({0, 0.2});
    synth.render(queue, out.data(), kRate / 100);
    EXPECT_FALSE(synth.idle());
    std::vector<float> rest(kRate / 5);
    synth.render(queue, rest.data(), rest.size());
    // The rest begins 40 ms into this block; after the fade (and the
    // speaker's ringing) it is silence.
    const std::size_t settled = kRate / 25 + (filtered ? kRate / 25 : kRamp + 1);
    if (filtered) {
      EXPECT_LT(peak(rest, settled, rest.size()), 1e-6f) << "rest through the speaker";
    } else {
      EXPECT_EQ(peak(rest, settled, rest.size()), 0.0f) << "rest";
    }
    synth.render(queue, out.data(), out.size());
    EXPECT_EQ(peak(out, 0, out.size()), 0.0f) << "after the queue ran empty, filter " << filtered;
    EXPECT_TRUE(synth.idle());
  }
}

TEST(ToneSynth, RampsInAndOutInsteadOfClicking) {
  const auto s = render({{0, 0.01}, {1000, 0.05}, {0, 0.05}}, kRate / 10, plain());
  const std::size_t start = kRate / 100, end = start + kRate / 20;
  EXPECT_LT(peak(s, start, start + kRamp / 4), 0.3f * 0.25f) << "the tone starts softly";
  EXPECT_GE(peak(s, start + kRamp, start + 2 * kRamp), 0.24f) << "then at full level";
  EXPECT_GE(peak(s, end, end + kRamp / 4), 0.6f * 0.25f) << "the fade has just begun";
  EXPECT_LT(peak(s, end + kRamp * 3 / 4, end + kRamp), 0.3f * 0.25f) << "the fade ends softly";
  EXPECT_EQ(peak(s, end + kRamp, s.size()), 0.0f) << "then silence";
}

TEST(ToneSynth, BackToBackTonesChangePitchWithoutAGap) {
  const auto s = render({{1000, 0.1}, {1500, 0.1}}, kRate / 5, plain());
  const std::size_t boundary = kRate / 10;
  EXPECT_NEAR(measuredHertz(s, kRate / 100, boundary), 1000, 1.0);
  EXPECT_NEAR(measuredHertz(s, boundary, 2 * boundary - kRamp), 1500, 1.0);
  for (std::size_t at = boundary - 96; at < boundary + 96; at += 24)
    EXPECT_GE(peak(s, at, at + 48), 0.24f) << "full level around the change, sample " << at;
}

TEST(ToneSynth, HighNotesAreBandLimited) {
  // The 5th harmonic of 7040 Hz lies above half the sample rate; a naive
  // square wave folds it back to 48000 - 35200 = 12800 Hz at a fifth of the
  // fundamental's amplitude.
  const auto s = render({{7040, 1.0}}, kRate, plain());
  const double fundamental = amplitudeAt(s, kRate / 10, kRate, 7040);
  const double folded = amplitudeAt(s, kRate / 10, kRate, 12800);
  const double third = amplitudeAt(s, kRate / 10, kRate, 21120);
  EXPECT_GT(fundamental, 0.25 * 4 / std::numbers::pi * 0.8);
  EXPECT_LT(folded, fundamental * 0.05) << "aliased 5th harmonic";
  EXPECT_GT(third, fundamental * 0.05) << "the square keeps its harmonics below the limit";
}

TEST(ToneSynth, FilterRoundsTheSquareAndRemovesBass) {
  // Through the small speaker the 3rd harmonic of 1047 Hz (3141 Hz) and the
  // 5th (5235 Hz) lose much more than the fundamental does.
  const auto dry = render({{1047, 1.0}}, kRate, plain());
  const auto wet = render({{1047, 1.0}}, kRate, speaker());
  auto ratio = [](const std::vector<float>& s, double hertz) {
    return amplitudeAt(s, kRate / 10, kRate, hertz) / amplitudeAt(s, kRate / 10, kRate, 1047);
  };
  EXPECT_LT(ratio(wet, 5235), ratio(dry, 5235) * 0.5);
  EXPECT_LT(ratio(wet, 3141), ratio(dry, 3141));
  // A 65 Hz note keeps its pitch but loses weight at the fundamental.
  const auto lowDry = render({{65, 1.0}}, kRate, plain());
  const auto lowWet = render({{65, 1.0}}, kRate, speaker());
  EXPECT_LT(amplitudeAt(lowWet, kRate / 10, kRate, 65) / amplitudeAt(lowWet, kRate / 10, kRate, 195),
            amplitudeAt(lowDry, kRate / 10, kRate, 65) / amplitudeAt(lowDry, kRate / 10, kRate, 195));
}

// The levels that the speaker and its cabinet give a steady note at the
// default level 0.25, as RMS in dB of full scale: C in octave 4 (1047 Hz)
// about -17 dB, barely below the plain square's -12 dB minus the drive; C in
// octave 6 (4186 Hz) about -25 dB, 6 to 10 dB softer than octave 4, where
// the speaker alone left it only about 4 dB softer.
TEST(ToneSynth, TheCabinetSoftensOctaveSixAndKeepsOctaveFour) {
  const auto rmsDb = [](float hertz) {
    const auto s = render({{hertz, 1.0}}, kRate, speaker());
    double sum = 0;
    for (std::size_t i = kRate / 10; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return 10 * std::log10(sum / static_cast<double>(s.size() - kRate / 10));
  };
  const double o4 = rmsDb(1047), o6 = rmsDb(4186);
  EXPECT_GE(o4, -18.0);
  EXPECT_LE(o4, -16.0);
  EXPECT_GE(o6, -26.5);
  EXPECT_LE(o6, -23.5);
  EXPECT_GE(o4 - o6, 6.0) << "octave 6 stays shrill";
  EXPECT_LE(o4 - o6, 10.0) << "octave 6 is muffled away";
  // The top octave's harmonics (the third of 4186 Hz at 12.6 kHz) are gone.
  const auto high = render({{4186, 1.0}}, kRate, speaker());
  EXPECT_LT(amplitudeAt(high, kRate / 10, kRate, 3 * 4186), 0.01 * amplitudeAt(high, kRate / 10, kRate, 4186));
}

// The note-queue entries that a music string gives, as the player takes them.
std::vector<NoteEntry> entriesOf(std::string_view music) {
  struct Quiet final : HostSink {
    void keyPressed(const KeyCode&) override {}
    Frame frame() const override { return {}; }
  } sink;
  HeadlessHost host;
  Platform p{host};
  p.playMusic(music);
  while (!p.noteQueue().empty()) host.waitUntil(host.now() + 10 * kMillisecond, sink);
  std::vector<NoteEntry> out;
  for (const LoggedNote& n : host.notes()) out.push_back(n.entry);
  return out;
}

// The A-weighted RMS in dB of a music string through the small speaker, over
// its notes and the 50 ms after them: the weighting as its poles give it
// (two at 20.6 Hz, one at 107.7 Hz, one at 737.9 Hz, two at 12194 Hz), each a
// one-pole section.
double aWeightedDb(std::string_view music) {
  const auto entries = entriesOf(music);
  double seconds = 0.05;
  for (const NoteEntry& e : entries) seconds += e.seconds;
  auto s = render(entries, static_cast<std::size_t>(seconds * kRate), speaker());
  const auto highPass = [&](double hertz) {
    const double rc = 1 / (2 * std::numbers::pi * hertz), a = rc / (rc + 1.0 / kRate);
    double in = 0, out = 0;
    for (float& v : s) {
      out = a * (out + v - in);
      in = v;
      v = static_cast<float>(out);
    }
  };
  const auto lowPass = [&](double hertz) {
    const double a = 1 - std::exp(-2 * std::numbers::pi * hertz / kRate);
    double y = 0;
    for (float& v : s) v = static_cast<float>(y += a * (v - y));
  };
  highPass(20.6), highPass(20.6), highPass(107.7), highPass(737.9), lowPass(12194), lowPass(12194);
  double sum = 0;
  for (const float v : s) sum += static_cast<double>(v) * v;
  return 10 * std::log10(sum / static_cast<double>(s.size()));
}

// A small speaker plays a low square wave's harmonics as a buzz: the thrusts
// and the crash's falling run (octave 0) sound within 6 dB, A-weighted, of the
// next-site beep that shares the alarm's loudness (octave 3), where a plain
// bass roll-off left them 10 dB and more below it.
TEST(ToneSynth, LowNotesBuzzAsLoudAsTheBeepsOfTheFlight) {
  const double beep = aWeightedDb("mbt155l54o3e");
  for (const char* low : {"mbt255l64o0cd", "mbt255l64o0de", "mbt255l64o0ef", "mbt155l64o0bagfedc"}) {
    const double level = aWeightedDb(low);
    EXPECT_GE(level, beep - 6) << low;
    EXPECT_LE(level, beep + 3) << low << " drowns the beeps";
  }
  // Through the buzz the low notes stay clean: their peaks keep below the
  // level and they spend little time pressed against it.
  const auto s = render({{65.41f, 0.5}, {0, 0.05}, {130.8f, 0.5}}, kRate * 21 / 20, speaker());
  std::size_t pressed = 0;
  for (const float v : s) pressed += std::abs(v) > 0.98f * 0.25f;
  EXPECT_LE(peak(s, 0, s.size()), 0.25f);
  EXPECT_LT(pressed, s.size() / 25) << "more than 4 % of the time at the level";
}

// A player that renders ahead reads the entries behind the head without
// taking them, across the ring's wrap, and nothing past the tail.
TEST(NoteQueue, PeekReadsAheadWithoutTaking) {
  NoteQueue q;
  NoteEntry e;
  // Round the ring until its next entries wrap past the last slot.
  for (std::size_t i = 0; i < NoteQueue::kSlots - 10; ++i) {
    ASSERT_TRUE(q.push({static_cast<float>(i), 0}));
    ASSERT_TRUE(q.pop(e));
  }
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(q.push({static_cast<float>(100 + i), 0}));
  for (std::size_t i = 0; i < 20; ++i) {
    ASSERT_TRUE(q.peek(i, e));
    EXPECT_EQ(e.frequency, 100.0f + static_cast<float>(i));
  }
  EXPECT_FALSE(q.peek(20, e));
  EXPECT_EQ(q.size(), 20u);
  ASSERT_TRUE(q.pop(e));
  ASSERT_TRUE(q.peek(0, e));
  EXPECT_EQ(e.frequency, 101.0f);
}

}  // namespace
}  // namespace krav
