// The page's sound output: one audio context for the page's whole life,
// started by the first key press or tap, as browsers ask. The running
// program's notes sound in an AudioWorklet (vortanel-worklet.js) with the
// desktop's tone generator, off the page's thread; where a browser has no
// AudioWorklet, the program's own generator renders into a script
// processor on the page's thread instead. An analyser lets tests hear it.
(function () {
  'use strict';

  var SCRIPT_FRAMES = 256;  // the script processor's buffer: about 5 ms at 48 kHz
  var IDLE_BUFFERS = 80;    // half a second of silence lets the script processor rest

  // `hooks.run()` is the page's current run; `hooks.changed()` is told when
  // the sound is unlocked, stopped or muted.
  function create(hooks) {
    var context = null, gain = null, analyser = null;
    var kind = null;  // 'worklet' or 'script', once the output is made
    var worklet = null, script = null;
    var muted = false;
    var log = null;   // when an array, every block played is kept in it (tests)
    var scriptIdle = 0, scriptResting = false;
    var stats = {late: 0, callbacks: 0, starved: 0};

    function runs(run) {
      return run && run.ready && !run.ended && !run.closing;
    }

    function running() {
      return !!context && context.state === 'running' && kind !== null;
    }

    // The run's program sounds its queue through the output from now on.
    function start(run) {
      if (!running() || !runs(run) || run.sounding) return;
      run.sounding = kind;
      run.soundComing = false;
      if (kind === 'worklet') {
        worklet.port.postMessage({clear: true, log: !!log});
        run.module._krav_web_audio_worklet();
      } else {
        run.audioBuffer = run.module._krav_web_audio_start(context.sampleRate, SCRIPT_FRAMES);
        rest(false);
      }
    }

    function stop(run) {
      if (!run || !run.sounding) return;
      run.sounding = null;
      run.audioBuffer = 0;
      if (!run.ended) run.module._krav_web_audio_stop();
      if (worklet) worklet.port.postMessage({clear: true});
    }

    function makeWorklet() {
      worklet = new AudioWorkletNode(context, 'vortanel-speaker',
                                     {numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [1]});
      worklet.port.onmessage = function (event) {
        var m = event.data;
        if (m.block) {
          if (log) log.push(m.block);
          return;
        }
        if (m.took) {
          stats.starved = m.starved;
          var run = hooks.run();
          if (runs(run) && run.sounding === 'worklet') run.module._krav_web_audio_took(m.took);
        }
      };
      worklet.connect(analyser);
      worklet.connect(gain);
      kind = 'worklet';
    }

    function makeScript() {
      script = context.createScriptProcessor(SCRIPT_FRAMES, 0, 1);
      script.onaudioprocess = function (event) {
        var out = event.outputBuffer.getChannelData(0);
        ++stats.callbacks;
        if (event.playbackTime < context.currentTime) ++stats.late;
        var run = hooks.run();
        if (!runs(run) || !run.audioBuffer) {
          out.fill(0);
          return;
        }
        var sounding = run.module._krav_web_audio_render();
        var start = run.audioBuffer >> 2;
        out.set(run.module.HEAPF32.subarray(start, start + out.length));
        if (log) log.push(Float32Array.from(out));
        // Quiet for a while: the output rests (no callbacks, no CPU) until
        // the program queues notes again.
        scriptIdle = sounding ? 0 : scriptIdle + 1;
        if (scriptIdle >= IDLE_BUFFERS) rest(true);
      };
      script.connect(analyser);
      script.connect(gain);
      kind = 'script';
    }

    // The script processor runs only while it is connected.
    function rest(on) {
      if (!script || scriptResting === on) return;
      scriptResting = on;
      scriptIdle = 0;
      if (on) {
        script.disconnect();
      } else {
        script.connect(analyser);
        script.connect(gain);
      }
    }

    // The context and its output are made when the page starts, so the
    // worklet has loaded by the first key; the context stays suspended until
    // that key (or tap) unlocks it.
    function prepare() {
      if (!context) {
        var Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        context = new Context({latencyHint: 'interactive'});
        gain = context.createGain();
        gain.gain.value = muted ? 0 : 1;
        gain.connect(context.destination);
        analyser = context.createAnalyser();
        analyser.fftSize = 8192;
        var made = context.audioWorklet && window.AudioWorkletNode
          ? context.audioWorklet.addModule('vortanel-worklet.js').then(makeWorklet)
          : Promise.reject(new Error('no AudioWorklet'));
        made.catch(function (e) {
          console.warn('sound: ' + e + '; the page renders it itself');
          makeScript();
        }).then(function () {
          start(hooks.run());
          hooks.changed();
        });
        context.onstatechange = function () {
          if (context.state === 'running') start(hooks.run());
          else stop(hooks.run());
          hooks.changed();
        };
      }
    }

    // A key or a tap: the context resumes. Until it runs (or for at most
    // COMING_MS) the program's notes wait for it rather than pass unheard.
    var COMING_MS = 500;
    function unlock() {
      prepare();
      if (!context || context.state === 'running') return;
      var run = hooks.run();
      if (runs(run) && !run.sounding && !run.soundComing) {
        run.soundComing = true;
        run.module._krav_web_audio_coming();
        setTimeout(function () {
          if (run.soundComing && !run.sounding && !run.ended) run.module._krav_web_audio_stop();
          run.soundComing = false;
        }, COMING_MS);
      }
      context.resume().then(function () { start(hooks.run()); }, function () {});
    }

    return {
      prepare: prepare,
      unlock: unlock,
      start: start,
      stop: stop,
      // Notes were queued: a resting script processor runs again.
      wanted: function () { rest(false); },
      // Entries for the worklet, handed over by the run's host.
      entries: function (run, list, waiting) {
        if (worklet && run.sounding === 'worklet') worklet.port.postMessage({entries: list, waiting: waiting});
      },
      setMuted: function (on) {
        muted = on;
        if (gain) gain.gain.value = on ? 0 : 1;
        hooks.changed();
      },
      get muted() { return muted; },
      get unlocked() { return running(); },
      get kind() { return kind; },
      get context() { return context; },
      get analyser() { return analyser; },
      get stats() { return stats; },
      get log() { return log; },
      set log(list) {
        log = list;
        if (worklet) worklet.port.postMessage({log: !!list});
      },
    };
  }

  window.VortanelSound = {create: create};
})();
