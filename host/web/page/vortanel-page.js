// The page around the programs: starts KRAV or KRAV-SET in a fresh instance
// of the WebAssembly module, shows page 0 in the canvas, hands key-downs and
// the touch buttons' presses to the program, runs the sound output, and
// offers to start again when a program has ended.
(function () {
  'use strict';

  var WIDTH = 320, HEIGHT = 200;
  var AUDIO_FRAMES = 256;  // about 5 ms a buffer at 48 kHz
  var IDLE_BUFFERS = 80;   // half a second of silence lets the output rest
  var MAX_FACTOR = 16;     // the hard-edged enlargement, at most 5120 x 3200

  var stage = document.getElementById('stage');
  var screen = document.getElementById('screen');
  var notice = document.getElementById('notice');
  var status = document.getElementById('status');
  var muteButton = document.getElementById('mute');
  var touch = document.getElementById('touch');

  // ---- The picture ---------------------------------------------------------

  // Page 0 at its own size; the canvas on the page holds it enlarged k times
  // with hard edges, and the browser brings that smoothly to the 4:3 size.
  var picture = document.createElement('canvas');
  picture.width = WIDTH;
  picture.height = HEIGHT;
  var pictureContext = picture.getContext('2d');
  var image = pictureContext.createImageData(WIDTH, HEIGHT);
  var screenContext = screen.getContext('2d');
  var factor = 0;

  function drawScreen() {
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, 0, 0, screen.width, screen.height);
  }

  // The largest 4:3 rectangle in the stage, and the enlargement that is at
  // least its size in device pixels, so the smooth step only shrinks.
  function layout() {
    var w = stage.clientWidth, h = stage.clientHeight;
    if (w <= 0 || h <= 0) return;
    var viewW = w, viewH = Math.floor(w * 3 / 4);
    if (viewH > h) {
      viewH = h;
      viewW = Math.floor(h * 4 / 3);
    }
    screen.style.width = viewW + 'px';
    screen.style.height = viewH + 'px';
    var ratio = window.devicePixelRatio || 1;
    var k = Math.max(1, Math.ceil(viewW * ratio / WIDTH), Math.ceil(viewH * ratio / HEIGHT));
    k = Math.min(k, MAX_FACTOR);
    if (k !== factor) {
      factor = k;
      screen.width = WIDTH * k;
      screen.height = HEIGHT * k;
    }
    drawScreen();
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // The rectangle (x, y, w, h) of the picture changed: only it is copied and
  // enlarged; with a whole factor and hard edges no pixel reaches beyond it.
  function present(rgba, x, y, w, h) {
    image.data.set(rgba);
    pictureContext.putImageData(image, 0, 0, x, y, w, h);
    screenContext.imageSmoothingEnabled = false;
    screenContext.drawImage(picture, x, y, w, h, x * factor, y * factor, w * factor, h * factor);
  }

  // ---- Sound ------------------------------------------------------------------

  // One audio context for the page's whole life; it starts on the first key
  // press or click, as browsers ask. Each run's tone generator renders into
  // it through a script processor; the analyser lets tests hear it.
  var audio = null;
  var muted = false;
  var soundLog = null;  // when an array, every buffer played is kept in it (tests)

  function startRunAudio(run) {
    if (!audio || audio.context.state !== 'running' || !run || !run.ready || run.stopped) return;
    if (run.audioBuffer) return;
    run.audioBuffer = run.module._krav_web_audio_start(audio.context.sampleRate, AUDIO_FRAMES);
  }

  function unlockAudio() {
    if (!audio) {
      var Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      var context = new Context({latencyHint: 'interactive'});
      var node = context.createScriptProcessor(AUDIO_FRAMES, 0, 1);
      var gain = context.createGain();
      var analyser = context.createAnalyser();
      analyser.fftSize = 8192;
      gain.gain.value = muted ? 0 : 1;
      node.connect(analyser);
      node.connect(gain);
      gain.connect(context.destination);
      node.onaudioprocess = function (event) {
        var out = event.outputBuffer.getChannelData(0);
        var run = current;
        if (!run || !run.audioBuffer || run.stopped) {
          out.fill(0);
          return;
        }
        var sounding = run.module._krav_web_audio_render();
        var start = run.audioBuffer >> 2;
        out.set(run.module.HEAPF32.subarray(start, start + out.length));
        if (soundLog) soundLog.push(Float32Array.from(out));
        // Quiet for a while: the output rests (no callbacks, no CPU) until
        // the program queues notes again.
        audio.idle = sounding ? 0 : audio.idle + 1;
        if (audio.idle >= IDLE_BUFFERS) restAudio(true);
      };
      context.onstatechange = function () {
        if (context.state === 'running') {
          startRunAudio(current);
        } else if (current && current.audioBuffer && !current.stopped) {
          current.module._krav_web_audio_stop();
          current.audioBuffer = 0;
        }
      };
      audio = {context: context, node: node, gain: gain, analyser: analyser, idle: 0, resting: false};
    }
    if (audio.context.state !== 'running') {
      audio.context.resume().then(function () { startRunAudio(current); }, function () {});
    }
  }

  // The script processor runs only while it is connected.
  function restAudio(rest) {
    if (!audio || audio.resting === rest) return;
    audio.resting = rest;
    audio.idle = 0;
    if (rest) {
      audio.node.disconnect();
    } else {
      audio.node.connect(audio.analyser);
      audio.node.connect(audio.gain);
    }
  }

  function setMuted(on) {
    muted = on;
    muteButton.textContent = on ? 'Sound off' : 'Sound on';
    muteButton.setAttribute('aria-pressed', on ? 'true' : 'false');
    if (audio) audio.gain.gain.value = on ? 0 : 1;
  }

  // ---- Runs of a program ------------------------------------------------------

  var current = null;
  var keyText = 0;  // a buffer in the run's memory for a key's name

  function say(text) {
    if (!text) {
      notice.hidden = true;
      notice.textContent = '';
      return;
    }
    notice.innerHTML = '';
    var span = document.createElement('span');
    span.textContent = text;
    notice.appendChild(span);
    notice.hidden = false;
  }

  // Stops a run: its module sleeps for good and is dropped; what it stored
  // is finished first, so the next run reads it.
  function stopRun(run) {
    run.stopped = true;
    run.module && (run.module.kravStopped = true);
    return new Promise(function (resolve) {
      var tries = 0;
      (function wait() {
        var storage = run.module && run.module.kravStorage;
        if (!storage || storage.idle() || ++tries > 200) resolve();
        else setTimeout(wait, 10);
      })();
    });
  }

  var starting = Promise.resolve();

  // `replay`, when given, is a recording to play instead ({name, bytes}).
  function startProgram(program, replay) {
    starting = starting.then(function () {
      var previous = current;
      current = null;
      return previous ? stopRun(previous) : null;
    }).then(function () {
      var run = {program: program, module: null, ready: false, ended: false, stopped: false,
                 status: null, audioBuffer: 0, early: [], replay: replay ? replay.name : null, refused: null};
      current = run;
      document.body.classList.toggle('setup', program === 'KRAV-SET');
      document.querySelectorAll('#bar nav button').forEach(function (b) {
        b.setAttribute('aria-current', b.dataset.program === program ? 'true' : 'false');
      });
      document.title = program === 'KRAV-SET' ? 'KRAV-SET - VORTANEL' : 'VORTANEL';
      say('');
      var page = {
        present: function (rgba, x, y, w, h) { if (!run.stopped) present(rgba, x, y, w, h); },
        audioWanted: function () { if (!run.stopped) restAudio(false); },
        hostReady: function () {
          run.ready = true;
          keyText = run.module._malloc(64);
          startRunAudio(run);
          // Keys pressed while the program was loading, in order.
          // Typed before the program was ready: once each (their key-ups have gone).
          run.early.splice(0).forEach(function (k) { sendKey(run, k.key, k.flags, -1); });
        },
        ended: function (code) {
          run.ended = true;
          run.status = code;
          if (run.audioBuffer) {
            run.module._krav_web_audio_stop();
            run.audioBuffer = 0;
          }
          var again = ' Press any key or click to start ' + program + ' again.';
          if (run.stopped) return;
          if (run.refused) say(run.replay + ' cannot be played: ' + run.refused + '.' + again);
          else if (run.replay) say('The replay of ' + run.replay + ' has ended.' + again);
          else say(program + ' has ended. Press any key or click to start it again.');
        },
        replayRefused: function (why) { run.refused = why; },
        storageFailed: function (why) {
          status.textContent = 'This browser keeps no files for the page: the records and the calibration ' +
                               'last only until the tab is closed.';
          console.warn('storage: ' + why);
        },
      };
      return createVortanel({
        arguments: replay ? ['--replay', '/replay.rec'] : [program],
        kravPage: page,
        preRun: [function (module) {
          run.module = module;
          if (replay) module.FS.writeFile('/replay.rec', replay.bytes);
        }],
        print: function (text) { console.log(text); },
        printErr: function (text) { console.warn(text); },
      });
    }).catch(function (error) {
      say('The program could not be loaded: ' + error);
      console.error(error);
    });
  }

  function restart() {
    if (current) startProgram(current.program);
  }

  // ---- Keys ------------------------------------------------------------------------

  // A number for each physical key (the event's code), so that its key-up
  // ends the repeat the program makes of a held key.
  var keyIds = {};
  function keyId(code) {
    if (!(code in keyIds)) keyIds[code] = Object.keys(keyIds).length + 1;
    return keyIds[code];
  }

  // Returns whether the page keeps the key from the browser. `id` is -1 for
  // a press that holds no key (a touch button).
  function sendKey(run, key, flags, id) {
    if (!run.ready) {
      run.early.push({key: key, flags: flags});
      return key.length === 1 || /^(Arrow|Page|F\d|Enter|Escape|Tab|Backspace|Home|End|Insert|Delete)/.test(key);
    }
    if (run.ended || run.stopped) return false;
    run.module.stringToUTF8(key, keyText, 64);
    return run.module._krav_web_key(keyText, flags, id) === 1;
  }

  window.addEventListener('keyup', function (event) {
    var run = current;
    if (run && run.ready && !run.ended && !run.stopped) run.module._krav_web_key_up(keyId(event.code));
  });
  window.addEventListener('blur', function () {
    var run = current;
    if (run && run.ready && !run.ended && !run.stopped) run.module._krav_web_keys_released();
  });

  var MODIFIER_KEYS = ['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'OS', 'CapsLock', 'NumLock', 'ScrollLock'];

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen().catch(function () {});
    }
  }

  window.addEventListener('keydown', function (event) {
    if (event.key === 'F11') {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    unlockAudio();
    var run = current;
    if (!run) return;
    if (run.ended) {
      // Any key but a modifier alone starts the program again.
      if (!event.repeat && MODIFIER_KEYS.indexOf(event.key) < 0 && !event.ctrlKey && !event.metaKey) {
        event.preventDefault();
        restart();
      }
      return;
    }
    var flags = (event.ctrlKey ? 1 : 0) | (event.altKey ? 2 : 0) |
                (event.getModifierState && event.getModifierState('AltGraph') ? 4 : 0) |
                (event.metaKey ? 8 : 0) | (event.repeat ? 16 : 0);
    if (sendKey(run, event.key, flags, keyId(event.code))) event.preventDefault();
  });

  stage.addEventListener('pointerdown', function () {
    unlockAudio();
    if (current && current.ended) restart();
  });

  // The touch buttons: each touch is one press of its key.
  if ('ontouchstart' in window || navigator.maxTouchPoints > 0) touch.hidden = false;
  touch.querySelectorAll('button').forEach(function (button) {
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      unlockAudio();
      var run = current;
      if (!run) return;
      if (run.ended) restart();
      else sendKey(run, button.dataset.key, 0, -1);
    });
    button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });

  // ---- The bar ------------------------------------------------------------------------

  document.querySelectorAll('#bar nav button').forEach(function (button) {
    button.addEventListener('click', function () {
      button.blur();  // a focused button would take the space bar
      unlockAudio();
      var program = button.dataset.program;
      history.replaceState(null, '', program === 'KRAV-SET' ? '#setup' : location.pathname + location.search);
      startProgram(program);
    });
  });
  muteButton.addEventListener('click', function () {
    muteButton.blur();
    unlockAudio();
    setMuted(!muted);
  });
  document.getElementById('fullscreen').addEventListener('click', function () {
    this.blur();
    toggleFullscreen();
  });

  // For tests and the curious: the run, the 320 x 200 picture and the sound.
  window.vortanel = {
    get run() { return current; },
    get audio() { return audio; },
    get soundLog() { return soundLog; },
    set soundLog(log) { soundLog = log; },
    picture: picture,
    screen: screen,
    restart: restart,
    start: startProgram,
    // The running program's recording, from its start (a replay's: its file).
    recording: function () {
      var run = current;
      if (!run || !run.ready || !run.module._krav_web_recording) return null;
      var at = run.module._krav_web_recording(), size = run.module._krav_web_recording_size();
      return run.module.HEAPU8.slice(at, at + size);
    },
    // Plays a recording (a Uint8Array) with the program it was made with.
    watch: function (name, bytes) {
      var head = new TextDecoder().decode(bytes.subarray(0, 200));
      startProgram(/^# program KRAV-SET$/m.test(head) ? 'KRAV-SET' : 'KRAV', {name: name, bytes: bytes});
    },
  };

  // The address names the program: "#setup" is KRAV-SET.
  var programOfAddress = function () { return location.hash === '#setup' ? 'KRAV-SET' : 'KRAV'; };
  window.addEventListener('hashchange', function () { startProgram(programOfAddress()); });

  layout();
  startProgram(programOfAddress());
})();
