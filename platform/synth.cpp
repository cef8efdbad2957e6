// The one-voice tone generator. A square wave whose two edges are smoothed
// with polynomial band-limited steps, so high notes do not alias; entries last
// exactly their duration in samples, with the fractions carried from one
// entry to the next so a long tune does not drift; a 2 ms ramp at every note's
// start and end keeps the speaker from clicking. The optional speaker model
// rolls off treble and bass like a small loudspeaker in its cabinet, and lets
// a low note buzz the way such a speaker does.
#include "platform/synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace krav {
namespace {

constexpr double kRampSeconds = 0.002;
// The small speaker: treble falls off above ~4 kHz (two poles), bass below
// ~150 Hz (one pole); its cabinet softens the top end once more with a gentle
// one-pole roll-off from ~3 kHz, so the highest notes (4 to 8 kHz) sound
// mellow rather than shrill while the middle octaves keep their level.
constexpr double kLowPassHertz = 4000;
constexpr double kLowPassQ = 0.7071;
constexpr double kCabinetHertz = 3000;
constexpr double kHighPassHertz = 150;
// Through the filter the square wave is driven a little below the level; the
// overshoot that the bass roll-off gives low notes is rounded off smoothly
// above the knee, so no sample ever exceeds the level.
constexpr double kFilteredDrive = 0.72;
constexpr double kKnee = 0.8;
// Below this the filter's ringing after a note is inaudible and is cut to 0.
constexpr double kSilenceFloor = 1e-7;

// The cone's break-up. A small cone cannot swing a low note's long strokes:
// below its resonance (~150 Hz) it is driven to the ends of its travel, and
// there it no longer moves as one piece but breaks up into modes that ring at
// a few kilohertz, so a low square wave comes out as a buzz of its harmonics
// rather than as a thump. The travel is the drive through the cone's
// resonance, followed quickly as it grows and slowly as it falls; its fourth
// power sets how much of the note goes into the modes, so the buzz belongs to
// the lowest two octaves and leaves the middle and high notes as they were.
// Three modes, the middle one in opposite phase so their rings do not pile up
// at a note's edges: each edge of the square rings them for a few ms and
// fills the long half-periods of a low note without raising its peaks.
constexpr double kConeHertz = 150;
constexpr double kConeQ = 0.7071;
constexpr double kTravelAttackSeconds = 0.001;
constexpr double kTravelReleaseSeconds = 0.01;
constexpr int kTravelPower = 4;
struct BreakUpMode {
  double hertz, sign;
};
constexpr BreakUpMode kBreakUpModes[3] = {{1300, 1}, {1900, -1}, {2700, 1}};
constexpr double kBreakUpQ = 12;
constexpr double kBreakUpGain = 9;
// At the ends of its travel the cone gives this share of the note's swing up
// to the modes.
constexpr double kSwingToBreakUp = 0.8;

// The correction that turns a unit step at phase 0 into a band-limited one:
// a two-sample polynomial, one sample each side of the edge.
double polyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// A band-limited square wave, +1 for the first half of the period.
double square(double phase, double dt) {
  double half = phase + 0.5;
  if (half >= 1) half -= 1;
  return (phase < 0.5 ? 1.0 : -1.0) + polyBlep(phase, dt) - polyBlep(half, dt);
}

// Two-pole sections by the bilinear transform (the audio cookbook's forms).
template <class Biquad>
void setLowPass(Biquad& b, double hertz, double q, double rate) {
  const double w0 = 2 * std::numbers::pi * hertz / rate;
  const double alpha = std::sin(w0) / (2 * q);
  const double cosW0 = std::cos(w0);
  const double a0 = 1 + alpha;
  b.b0 = (1 - cosW0) / 2 / a0;
  b.b1 = (1 - cosW0) / a0;
  b.b2 = (1 - cosW0) / 2 / a0;
  b.a1 = -2 * cosW0 / a0;
  b.a2 = (1 - alpha) / a0;
}

// A band-pass with a gain of 1 at its centre.
template <class Biquad>
void setBandPass(Biquad& b, double hertz, double q, double rate) {
  const double w0 = 2 * std::numbers::pi * hertz / rate;
  const double alpha = std::sin(w0) / (2 * q);
  const double a0 = 1 + alpha;
  b.b0 = alpha / a0;
  b.b1 = 0;
  b.b2 = -alpha / a0;
  b.a1 = -2 * std::cos(w0) / a0;
  b.a2 = (1 - alpha) / a0;
}

}  // namespace

ToneSynth::ToneSynth(SynthOptions options) : options_(options) {
  rate_ = options_.sampleRate > 0 ? options_.sampleRate : 48000;
  rampStep_ = 1.0 / std::max(1.0, kRampSeconds * rate_);

  setLowPass(lowPass_, std::min(kLowPassHertz, 0.45 * rate_), kLowPassQ, rate_);

  // One pole by the bilinear transform: unity at 0 Hz, a zero at half the rate.
  const double k = std::tan(std::numbers::pi * std::min(kCabinetHertz, 0.45 * rate_) / rate_);
  cabinet_.b0 = cabinet_.b1 = k / (1 + k);
  cabinet_.b2 = 0;
  cabinet_.a1 = (k - 1) / (k + 1);
  cabinet_.a2 = 0;

  setLowPass(cone_, kConeHertz, kConeQ, rate_);
  for (int m = 0; m < 3; ++m) setBandPass(breakUp_[m], std::min(kBreakUpModes[m].hertz, 0.45 * rate_), kBreakUpQ, rate_);
  travelAttack_ = 1 - std::exp(-1 / (kTravelAttackSeconds * rate_));
  travelRelease_ = 1 - std::exp(-1 / (kTravelReleaseSeconds * rate_));

  const double rc = 1 / (2 * std::numbers::pi * kHighPassHertz);
  highPassCoefficient_ = rc / (rc + 1 / rate_);
}

bool ToneSynth::idle() const { return !sounding_ && envelope_ == 0; }

// Moves on to the next entry that lasts at least part of a sample, carrying
// the current entry's fractional overrun into it. Returns false, and leaves
// the generator without an entry, when the queue is empty.
bool ToneSynth::takeNextEntry(NoteQueue& queue) {
  NoteEntry entry;
  while (remaining_ <= 0) {
    if (!queue.pop(entry)) {
      sounding_ = false;
      tone_ = false;
      remaining_ = 0;
      return false;
    }
    sounding_ = true;
    remaining_ += std::max(0.0, entry.seconds) * rate_;
    if (entry.frequency > 0) {
      // From silence a tone starts in the middle of its high half; after
      // another tone it goes on from the same phase, so the change is smooth.
      if (envelope_ == 0) phase_ = 0.25;
      frequency_ = entry.frequency;
      tone_ = true;
    } else {
      tone_ = false;
    }
  }
  return true;
}

double ToneSynth::speaker(double x) {
  // The cone's travel, 1 where a note swings it to its ends (x is the drive,
  // at most kFilteredDrive times the level).
  const double swing = std::min(1.0, std::abs(cone_.step(x)) / (kFilteredDrive * options_.level));
  travel_ += (swing - travel_) * (swing > travel_ ? travelAttack_ : travelRelease_);
  const double share = std::pow(travel_, kTravelPower);
  double modes = 0;
  for (int m = 0; m < 3; ++m) modes += kBreakUpModes[m].sign * breakUp_[m].step(x);
  const double cone = x * (1 - kSwingToBreakUp * share) + modes * kBreakUpGain * share;

  const double low = cabinet_.step(lowPass_.step(cone));
  const double high = highPassCoefficient_ * (highPassOut_ + low - highPassIn_);
  highPassIn_ = low;
  highPassOut_ = high;
  if (!tone_ && envelope_ == 0 && std::abs(high) < kSilenceFloor && std::abs(low) < kSilenceFloor) {
    lowPass_.z1 = lowPass_.z2 = 0;
    cabinet_.z1 = cabinet_.z2 = 0;
    cone_.z1 = cone_.z2 = 0;
    for (auto& mode : breakUp_) mode.z1 = mode.z2 = 0;
    travel_ = 0;
    highPassIn_ = highPassOut_ = 0;
    return 0;
  }
  const double level = options_.level;
  const double knee = kKnee * level;
  const double size = std::abs(high);
  if (size <= knee) return high;
  const double rounded = knee + (level - knee) * std::tanh((size - knee) / (level - knee));
  return std::copysign(rounded, high);
}

void ToneSynth::render(NoteQueue& queue, float* out, std::size_t count) {
  const double level = options_.level;
  for (std::size_t i = 0; i < count; ++i) {
    if (remaining_ <= 0) takeNextEntry(queue);

    // The ramp rises while a tone sounds and falls after it, so a tone's
    // sound begins exactly at its first sample and fades out in the 2 ms
    // after its last one.
    if (tone_) {
      envelope_ = std::min(1.0, envelope_ + rampStep_);
    } else if (envelope_ > 0) {
      envelope_ = std::max(0.0, envelope_ - rampStep_);
    }

    double x = 0;
    if (envelope_ > 0) {
      const double dt = frequency_ / rate_;
      if (dt < 0.5) x = square(phase_, dt) * envelope_;
      phase_ += dt;
      phase_ -= std::floor(phase_);
    }
    if (sounding_) remaining_ -= 1;

    double y;
    if (options_.speakerFilter) {
      y = speaker(x * kFilteredDrive * level);
    } else {
      y = std::clamp(x * level, -static_cast<double>(level), static_cast<double>(level));
    }
    out[i] = static_cast<float>(y);
  }
}

}  // namespace krav
