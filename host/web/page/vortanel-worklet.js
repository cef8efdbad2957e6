// The page's sound in an AudioWorklet, off the page's busy thread: the
// one-voice tone generator, the same as the desktop's (platform/synth.cpp,
// line for line, so the tones, the small speaker's filter and the loudness
// are the same), fed with the note queue's entries over the node's port.
//
// Messages in: {entries: [[frequency, seconds], ...], waiting: n} appends
// entries (n more wait in the page's queue); {clear: true} drops everything
// (a new run); {log: true|false} sends every block rendered back (tests
// listen to it). Messages out: {took: n, starved: m} when n entries were
// begun, with m the times so far that the next entry had not come in time
// though more were waiting; {block: Float32Array} while logging.

class SpeakerSynth {
  constructor(rate, level) {
    this.rate = rate > 0 ? rate : 48000;
    this.level = level;
    this.rampStep = 1 / Math.max(1, SpeakerSynth.RAMP_SECONDS * this.rate);
    this.remaining = 0;  // samples left of the current entry, fractions carried
    this.sounding = false;
    this.tone = false;
    this.frequency = 0;
    this.phase = 0;
    this.envelope = 0;
    this.entries = [];   // waiting, in order
    this.taken = 0;      // entries taken since the last report
    this.waiting = 0;    // entries the page still holds beyond these
    this.starved = 0;    // times the next entry came too late
    this.starving = false;

    this.lowPass = SpeakerSynth.lowPassSection(Math.min(SpeakerSynth.LOW_PASS_HERTZ, 0.45 * this.rate),
                                               SpeakerSynth.LOW_PASS_Q, this.rate);
    const k = Math.tan(Math.PI * Math.min(SpeakerSynth.CABINET_HERTZ, 0.45 * this.rate) / this.rate);
    this.cabinet = SpeakerSynth.biquad(k / (1 + k), k / (1 + k), 0, (k - 1) / (k + 1), 0);
    // The cone's travel and its break-up modes (the low notes' buzz).
    this.cone = SpeakerSynth.lowPassSection(SpeakerSynth.CONE_HERTZ, SpeakerSynth.CONE_Q, this.rate);
    this.breakUp = SpeakerSynth.BREAK_UP_MODES.map((m) =>
      SpeakerSynth.bandPassSection(Math.min(m.hertz, 0.45 * this.rate), SpeakerSynth.BREAK_UP_Q, this.rate));
    this.travel = 0;
    this.travelAttack = 1 - Math.exp(-1 / (SpeakerSynth.TRAVEL_ATTACK_SECONDS * this.rate));
    this.travelRelease = 1 - Math.exp(-1 / (SpeakerSynth.TRAVEL_RELEASE_SECONDS * this.rate));
    const rc = 1 / (2 * Math.PI * SpeakerSynth.HIGH_PASS_HERTZ);
    this.highPassCoefficient = rc / (rc + 1 / this.rate);
    this.highPassIn = 0;
    this.highPassOut = 0;
  }

  static biquad(b0, b1, b2, a1, a2) {
    return {b0, b1, b2, a1, a2, z1: 0, z2: 0};
  }

  // Two-pole sections by the bilinear transform (the audio cookbook's forms).
  static lowPassSection(hertz, q, rate) {
    const w0 = 2 * Math.PI * hertz / rate;
    const alpha = Math.sin(w0) / (2 * q);
    const cosW0 = Math.cos(w0);
    const a0 = 1 + alpha;
    return SpeakerSynth.biquad((1 - cosW0) / 2 / a0, (1 - cosW0) / a0, (1 - cosW0) / 2 / a0, -2 * cosW0 / a0,
                               (1 - alpha) / a0);
  }

  // A band-pass with a gain of 1 at its centre.
  static bandPassSection(hertz, q, rate) {
    const w0 = 2 * Math.PI * hertz / rate;
    const alpha = Math.sin(w0) / (2 * q);
    const a0 = 1 + alpha;
    return SpeakerSynth.biquad(alpha / a0, 0, -alpha / a0, -2 * Math.cos(w0) / a0, (1 - alpha) / a0);
  }

  static step(f, x) {
    const y = f.b0 * x + f.z1;
    f.z1 = f.b1 * x - f.a1 * y + f.z2;
    f.z2 = f.b2 * x - f.a2 * y;
    return y;
  }

  static polyBlep(t, dt) {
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

  static square(phase, dt) {
    let half = phase + 0.5;
    if (half >= 1) half -= 1;
    return (phase < 0.5 ? 1 : -1) + SpeakerSynth.polyBlep(phase, dt) - SpeakerSynth.polyBlep(half, dt);
  }

  idle() {
    return !this.sounding && this.envelope === 0 && this.entries.length === 0;
  }

  takeNextEntry() {
    while (this.remaining <= 0) {
      if (this.entries.length === 0) {
        if (this.waiting > 0 && !this.starving) ++this.starved;
        this.starving = this.waiting > 0;
        this.sounding = false;
        this.tone = false;
        this.remaining = 0;
        return false;
      }
      const [frequency, seconds] = this.entries.shift();
      ++this.taken;
      this.sounding = true;
      this.remaining += Math.max(0, seconds) * this.rate;
      if (frequency > 0) {
        if (this.envelope === 0) this.phase = 0.25;
        this.frequency = frequency;
        this.tone = true;
      } else {
        this.tone = false;
      }
    }
    return true;
  }

  speaker(x) {
    // The cone's travel, 1 where a note swings it to its ends (x is the
    // drive, at most FILTERED_DRIVE times the level).
    const swing = Math.min(1, Math.abs(SpeakerSynth.step(this.cone, x)) / (SpeakerSynth.FILTERED_DRIVE * this.level));
    this.travel += (swing - this.travel) * (swing > this.travel ? this.travelAttack : this.travelRelease);
    const share = Math.pow(this.travel, SpeakerSynth.TRAVEL_POWER);
    let modes = 0;
    for (let m = 0; m < 3; ++m) modes += SpeakerSynth.BREAK_UP_MODES[m].sign * SpeakerSynth.step(this.breakUp[m], x);
    const cone = x * (1 - SpeakerSynth.SWING_TO_BREAK_UP * share) + modes * SpeakerSynth.BREAK_UP_GAIN * share;

    const low = SpeakerSynth.step(this.cabinet, SpeakerSynth.step(this.lowPass, cone));
    const high = this.highPassCoefficient * (this.highPassOut + low - this.highPassIn);
    this.highPassIn = low;
    this.highPassOut = high;
    const floor = SpeakerSynth.SILENCE_FLOOR;
    if (!this.tone && this.envelope === 0 && Math.abs(high) < floor && Math.abs(low) < floor) {
      this.lowPass.z1 = this.lowPass.z2 = 0;
      this.cabinet.z1 = this.cabinet.z2 = 0;
      this.cone.z1 = this.cone.z2 = 0;
      for (const mode of this.breakUp) mode.z1 = mode.z2 = 0;
      this.travel = 0;
      this.highPassIn = this.highPassOut = 0;
      return 0;
    }
    const level = this.level;
    const knee = SpeakerSynth.KNEE * level;
    const size = Math.abs(high);
    if (size <= knee) return high;
    const rounded = knee + (level - knee) * Math.tanh((size - knee) / (level - knee));
    return high < 0 ? -rounded : rounded;
  }

  render(out) {
    for (let i = 0; i < out.length; ++i) {
      if (this.remaining <= 0) this.takeNextEntry();
      if (this.tone) {
        this.envelope = Math.min(1, this.envelope + this.rampStep);
      } else if (this.envelope > 0) {
        this.envelope = Math.max(0, this.envelope - this.rampStep);
      }
      let x = 0;
      if (this.envelope > 0) {
        const dt = this.frequency / this.rate;
        if (dt < 0.5) x = SpeakerSynth.square(this.phase, dt) * this.envelope;
        this.phase += dt;
        this.phase -= Math.floor(this.phase);
      }
      if (this.sounding) this.remaining -= 1;
      // The samples are single floats, as the desktop's are.
      out[i] = Math.fround(this.speaker(x * SpeakerSynth.FILTERED_DRIVE * this.level));
    }
  }
}

SpeakerSynth.RAMP_SECONDS = 0.002;
SpeakerSynth.LOW_PASS_HERTZ = 4000;
SpeakerSynth.LOW_PASS_Q = 0.7071;
SpeakerSynth.CABINET_HERTZ = 3000;
SpeakerSynth.HIGH_PASS_HERTZ = 150;
SpeakerSynth.FILTERED_DRIVE = 0.72;
SpeakerSynth.KNEE = 0.8;
SpeakerSynth.SILENCE_FLOOR = 1e-7;
SpeakerSynth.LEVEL = 0.25;
// The cone's break-up: a low note drives the cone to the ends of its travel,
// where it rings in these modes, and comes out as a buzz of its harmonics.
SpeakerSynth.CONE_HERTZ = 150;
SpeakerSynth.CONE_Q = 0.7071;
SpeakerSynth.TRAVEL_ATTACK_SECONDS = 0.001;
SpeakerSynth.TRAVEL_RELEASE_SECONDS = 0.01;
SpeakerSynth.TRAVEL_POWER = 4;
SpeakerSynth.BREAK_UP_MODES = [{hertz: 1300, sign: 1}, {hertz: 1900, sign: -1}, {hertz: 2700, sign: 1}];
SpeakerSynth.BREAK_UP_Q = 12;
SpeakerSynth.BREAK_UP_GAIN = 9;
SpeakerSynth.SWING_TO_BREAK_UP = 0.8;

if (typeof registerProcessor === 'function') {
  registerProcessor('vortanel-speaker', class extends AudioWorkletProcessor {
    constructor() {
      super();
      this.synth = new SpeakerSynth(sampleRate, SpeakerSynth.LEVEL);
      this.log = false;
      this.quiet = true;
      this.port.onmessage = (event) => {
        const m = event.data;
        if (m.clear) {
          this.synth = new SpeakerSynth(sampleRate, SpeakerSynth.LEVEL);
          this.quiet = true;
        }
        if (m.entries) {
          for (const e of m.entries) this.synth.entries.push(e);
          this.synth.waiting = m.waiting || 0;
          this.synth.starving = false;
          this.quiet = false;
        }
        if ('log' in m) this.log = !!m.log;
      };
    }

    process(inputs, outputs) {
      const out = outputs[0][0];
      if (this.quiet) {
        out.fill(0);
        return true;
      }
      this.synth.render(out);
      if (this.synth.taken > 0) {
        this.port.postMessage({took: this.synth.taken, starved: this.synth.starved});
        this.synth.taken = 0;
      }
      if (this.log) this.port.postMessage({block: Float32Array.from(out)});
      if (this.synth.idle()) {
        let silent = true;
        for (let i = 0; i < out.length; ++i) silent = silent && out[i] === 0;
        if (silent) this.quiet = true;
      }
      return true;
    }
  });
}
