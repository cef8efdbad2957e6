// The one-voice tone generator: turns note-queue entries into samples, a
// band-limited square wave at a moderate level, silent between notes, with an
// optional model of a small speaker (its treble and bass roll-off, and the
// buzz of its cone when a low note drives it to the ends of its travel). Used
// by the SDL host's audio callback, the web host's audio output and
// kravtool's WAV export; knows nothing of SDL.
#pragma once

#include <cstddef>

#include "platform/note_queue.h"

namespace krav {

struct SynthOptions {
  int sampleRate = 48000;
  bool speakerFilter = true;  // the small-speaker model
  float level = 0.25f;        // peak amplitude, 0..1
};

class ToneSynth {
 public:
  explicit ToneSynth(SynthOptions options = {});

  // Writes `count` mono samples in -1..1, taking entries from `queue` as the
  // previous one ends (exact durations, counted in samples). When the queue is
  // empty the generator is silent.
  void render(NoteQueue& queue, float* out, std::size_t count);

  // True when no entry is sounding and none was taken.
  bool idle() const;

 private:
  // A two-pole section (direct form II transposed).
  struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double z1 = 0, z2 = 0;
    double step(double x) {
      const double y = b0 * x + z1;
      z1 = b1 * x - a1 * y + z2;
      z2 = b2 * x - a2 * y;
      return y;
    }
  };

  bool takeNextEntry(NoteQueue& queue);
  double speaker(double x);

  SynthOptions options_;
  double rate_ = 48000;
  double rampStep_ = 0;    // envelope change per sample (a ~2 ms ramp)
  double remaining_ = 0;   // samples left of the current entry, fractions carried
  bool sounding_ = false;  // an entry is current
  bool tone_ = false;      // the current entry is a tone
  double frequency_ = 0;   // of the current tone, or of the last one while it fades
  double phase_ = 0;       // 0..1, the rising edge at 0
  double envelope_ = 0;    // de-click ramp 0..1
  Biquad lowPass_;         // small-speaker treble roll-off
  Biquad cabinet_;         // the cabinet's gentle one-pole treble roll-off
  Biquad cone_;            // the cone's travel: the drive through its resonance
  Biquad breakUp_[3];      // the cone's break-up modes
  double travel_ = 0;      // how far the cone swings, 0 (still) to 1 (to its ends), smoothed
  double travelAttack_ = 0, travelRelease_ = 0;
  double highPassCoefficient_ = 0;
  double highPassIn_ = 0, highPassOut_ = 0;  // small-speaker bass roll-off
};

}  // namespace krav
