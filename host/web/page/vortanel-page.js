// The page around the programs: loads the bundle (with a progress bar, and
// a clear line when it cannot), starts KRAV or KRAV-SET in a fresh instance
// of the WebAssembly module once this tab holds that program's lock, shows
// page 0 in the canvas, hands key-downs and the touch buttons' presses to
// the program, runs the sound output, keeps the player's files through
// vortanel-store.js, ends the run (so it stores what it stores on a closed
// window) when the tab goes or the other program starts, and offers to
// start again when a program has ended.
(function () {
  'use strict';

  var WIDTH = 320, HEIGHT = 200;
  // A program already running in another tab: this tab waits for it this
  // long (a reload's old page lets go in that time) before it says so.
  var LOCK_PATIENCE_MS = 700;
  // A run that does not end this long after it was told to is dropped.
  var END_PATIENCE_MS = 3000;
  var BUILD = self.VORTANEL_BUILD || {files: {}};

  var text = window.VortanelText;
  var store = window.VortanelStore;
  var stage = document.getElementById('stage');
  var screen = document.getElementById('screen');
  var notice = document.getElementById('notice');
  var status = document.getElementById('status');
  var muteButton = document.getElementById('mute');
  var touch = document.getElementById('touch');
  var loading = document.getElementById('loading');
  var progress = document.getElementById('progress');
  var loadingText = document.getElementById('loading-text');

  // ---- Messages --------------------------------------------------------------

  // The line over the picture: a key of VortanelText and its values, kept
  // so a switch of language says it again in the other one.
  var noticeSaid = null;
  function say(key, values, failure) {
    noticeSaid = key ? {key: key, values: values, failure: failure} : null;
    notice.innerHTML = '';
    notice.hidden = !key;
    notice.classList.toggle('failure', !!failure);
    if (!key) return;
    var span = document.createElement('span');
    span.textContent = text.say(key, values);
    notice.appendChild(span);
  }

  // The line in the bar: what holds for the whole visit (no storage).
  var statusSaid = null;
  function sayStatus(key, values) {
    statusSaid = key ? {key: key, values: values} : null;
    status.textContent = key ? text.say(key, values) : '';
    status.title = status.textContent;
  }

  // ---- The picture and the display's beat -------------------------------------

  // The canvas is page 0 at its own size, 320 x 200; the page scales it to
  // the largest 4:3 rectangle of the stage with hard edges (CSS,
  // image-rendering: pixelated), which costs the browser next to nothing.
  var screenContext = screen.getContext('2d');
  var image = screenContext.createImageData(WIDTH, HEIGHT);
  var dirty = null;  // the part of `image` not yet on the canvas: {x0, y0, x1, y1}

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
  }
  window.addEventListener('resize', layout);
  document.addEventListener('fullscreenchange', layout);

  // The program presented page 0: the rectangle (x, y, w, h) of the whole
  // RGBA picture changed. It is copied now (the program's memory changes on)
  // and drawn at the next display frame, the latest picture only.
  function present(rgba, x, y, w, h) {
    var data = image.data;
    for (var row = y; row < y + h; ++row) {
      var from = (row * WIDTH + x) * 4;
      data.set(rgba.subarray(from, from + w * 4), from);
    }
    if (!dirty) dirty = {x0: x, y0: y, x1: x + w, y1: y + h};
    else {
      dirty.x0 = Math.min(dirty.x0, x);
      dirty.y0 = Math.min(dirty.y0, y);
      dirty.x1 = Math.max(dirty.x1, x + w);
      dirty.y1 = Math.max(dirty.y1, y + h);
    }
    ++picturesPresented;
    lastPresentTime = performance.now();
    if (!inFrame) wantFrame();
  }

  function draw() {
    if (!dirty) return;
    screenContext.putImageData(image, 0, 0, dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
    dirty = null;
    ++framesDrawn;
  }

  // Sleeps that end at the next display frame, and the frame's work: the
  // program runs first (it draws its next picture), then that picture goes
  // to the canvas, in the same frame.
  var frameSleepers = [];
  var frameAsked = false, inFrame = false;
  var framePeriod = 1000 / 60;   // measured from the frames' times
  var lastFrameTime = 0, periods = [];
  var framesDrawn = 0, framesSeen = 0, picturesPresented = 0;

  function wantFrame() {
    if (frameAsked || document.hidden) return;
    frameAsked = true;
    requestAnimationFrame(onFrame);
  }

  function onFrame(time) {
    frameAsked = false;
    ++framesSeen;
    measureFrame(time);
    inFrame = true;
    var sleepers = frameSleepers;
    frameSleepers = [];
    try {
      sleepers.forEach(function (wake) { wake(); });
    } finally {
      inFrame = false;
    }
    draw();
    if (frameSleepers.length) wantFrame();
  }

  // The display's frame period: the median of the last frames' distances,
  // told to the running program, which presents at most once a frame.
  function measureFrame(time) {
    if (lastFrameTime > 0 && time - lastFrameTime < 100) {
      periods.push(time - lastFrameTime);
      if (periods.length > 31) periods.shift();
      if (periods.length >= 7 && periods.length % 4 === 3) {
        var sorted = periods.slice().sort(function (a, b) { return a - b; });
        var median = sorted[sorted.length >> 1];
        if (Math.abs(median - framePeriod) > 0.5) {
          framePeriod = median;
          if (running(current)) current.module._krav_web_display_frame(framePeriod);
        }
      }
    }
    lastFrameTime = time;
  }

  // A sleep of `ms` that ends before the frame after next ends at the next
  // frame while the program draws (it drew in the last STILL_MS); while its
  // picture stands still, a timer wakes it on the frames' beat instead, and
  // the browser makes no frames. A hidden page's sleeps all wait until it is
  // shown. Returns when a timer wakes the sleep: null for after `ms`, a
  // number of milliseconds (for a frame's sleep: in case no frame comes), or
  // Infinity for never.
  var FRAME_LATE_MS = 100;
  var STILL_MS = 250;
  var lastPresentTime = -Infinity;
  function wakeAtFrame(ms, wake) {
    if (document.hidden) {
      frameSleepers.push(wake);
      return Infinity;
    }
    if (ms > framePeriod * 1.25) return null;
    var now = performance.now();
    if (now - lastPresentTime > STILL_MS) {
      if (lastFrameTime <= 0) return null;
      var next = lastFrameTime + Math.ceil((now + ms - lastFrameTime) / framePeriod) * framePeriod;
      return Math.max(ms, next - now);
    }
    frameSleepers.push(wake);
    wantFrame();
    return ms + FRAME_LATE_MS;
  }

  // Shown again: the frames go on where they were. The program finds real
  // time far ahead of its own and goes on from now, without catching up.
  document.addEventListener('visibilitychange', function () {
    lastFrameTime = 0;
    if (!document.hidden && (frameSleepers.length || dirty)) wantFrame();
  });

  // ---- Sound ------------------------------------------------------------------

  var sound = window.VortanelSound.create({
    run: function () { return current; },
    changed: function () { showMute(); },
  });

  function showMute() {
    muteButton.dataset.text = !sound.unlocked ? 'soundLocked' : sound.muted ? 'soundOff' : 'soundOn';
    muteButton.textContent = text.say(muteButton.dataset.text);
    muteButton.setAttribute('aria-pressed', sound.muted ? 'true' : 'false');
  }

  // ---- The bundle ---------------------------------------------------------------

  // A failure of loading: what the player reads, and what the console keeps.
  function LoadFailure(key, detail) {
    this.key = key;
    this.detail = detail;
  }

  var received = {};
  function showProgress() {
    var total = 0, got = 0;
    Object.keys(received).forEach(function (name) {
      total += BUILD.files[name] || received[name];
      got += received[name];
    });
    var share = total > 0 ? Math.min(1, got / total) : 0;
    progress.value = share;
    loadingText.textContent = text.say('loading', {percent: Math.floor(share * 100)});
  }

  // A file of the bundle, counting its bytes as they come.
  function download(name) {
    received[name] = 0;
    return fetch(name).then(function (response) {
      if (!response.ok) throw new LoadFailure('downloadFailed', name + ': HTTP ' + response.status);
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var chunks = [], length = 0;
      return (function next() {
        return reader.read().then(function (part) {
          if (part.done) {
            var all = new Uint8Array(length), at = 0;
            chunks.forEach(function (c) { all.set(c, at); at += c.length; });
            return all.buffer;
          }
          chunks.push(part.value);
          length += part.value.length;
          received[name] = length;
          showProgress();
          return next();
        });
      })();
    }).catch(function (e) {
      if (e instanceof LoadFailure) throw e;
      throw new LoadFailure('downloadFailed', name + ': ' + e);
    });
  }

  function loadScript(name) {
    return new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = name;
      script.onload = resolve;
      script.onerror = function () { reject(new LoadFailure('downloadFailed', name)); };
      document.body.appendChild(script);
    });
  }

  // The compiled program and the data files, fetched once for every run.
  var bundle = null;
  function loadBundle() {
    if (bundle) return bundle;
    if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
      bundle = Promise.reject(new LoadFailure('noWasm', 'no WebAssembly'));
      return bundle;
    }
    var shown = setTimeout(function () {
      showProgress();
      loading.hidden = false;
    }, 150);
    bundle = Promise.all([
      download('vortanel.wasm').then(function (bytes) {
        return WebAssembly.compile(bytes).catch(function (e) {
          throw new LoadFailure('startFailed', 'vortanel.wasm: ' + e);
        });
      }),
      download('vortanel.data'),
      loadScript('vortanel.js'),
    ]).then(function (parts) {
      clearTimeout(shown);
      loading.hidden = true;
      return {wasm: parts[0], data: parts[1]};
    }, function (e) {
      clearTimeout(shown);
      loading.hidden = true;
      throw e;
    });
    return bundle;
  }

  // ---- Runs of a program ------------------------------------------------------

  var current = null;
  var keyText = 0;  // a buffer in the run's memory for a key's name

  // This tab's hold on `program`: resolves to its release once no other tab
  // runs it, or to null when the run was given up meanwhile. Without Web
  // Locks (an insecure address) the program runs without one.
  function takeLock(run) {
    if (!navigator.locks || !navigator.locks.request) return Promise.resolve(function () {});
    var abort = new AbortController();
    run.giveUpLock = function () { abort.abort(); };
    var waited = setTimeout(function () {
      if (current === run) say('busy', {program: run.program});
    }, LOCK_PATIENCE_MS);
    return new Promise(function (resolve) {
      navigator.locks.request('vortanel ' + run.program, {signal: abort.signal}, function () {
        clearTimeout(waited);
        if (current !== run || run.closing) {
          resolve(null);
          return null;
        }
        if (noticeSaid && noticeSaid.key === 'busy') say(null);
        return new Promise(function (release) { resolve(release); });
      }).catch(function () {
        clearTimeout(waited);
        resolve(null);
      });
    });
  }

  function ended(run, code) {
    if (run.ended) return;
    run.ended = true;
    run.status = code;
    sound.stop(run);
    if (run.release) run.release();
    run.release = null;
    if (run.endedNow) run.endedNow();
    if (run.closing || current !== run) return;
    if (run.refused) say('replayRefused', {file: run.replay, why: run.refused, program: run.program});
    else if (run.replay) say('replayEnded', {file: run.replay, program: run.program});
    else say('ended', {program: run.program});
  }

  // Tells a run to end as a closed window ends it on the desktop: its next
  // wait throws, the program stores what it stores then, and the run ends.
  // The wake-up is synchronous, so a write the program makes then has begun
  // before this returns (the page may be going).
  function closeRun(run) {
    if (!run || run.ended || run.closing) return;
    run.closing = true;
    if (run.giveUpLock) run.giveUpLock();
    if (!run.ready) return;  // told as soon as its host is ready
    run.module._krav_web_close();
    if (run.module.kravWakeUp) run.module.kravWakeUp();
  }

  // Ends a run and resolves once it has ended and its files are stored.
  function endRun(run) {
    if (!run) return Promise.resolve();
    closeRun(run);
    return new Promise(function (resolve) {
      if (run.ended) {
        resolve();
        return;
      }
      var timer = setTimeout(function () {
        if (run.module) run.module.kravStopped = true;
        ended(run, 0);
      }, END_PATIENCE_MS);
      run.endedNow = function () {
        clearTimeout(timer);
        resolve();
      };
    }).then(function () { return store.stored(); });
  }

  // The page's side of a run, which the module calls (Module.kravPage).
  function pageOf(run) {
    return {
      present: function (rgba, x, y, w, h) { if (current === run && !run.closing) present(rgba, x, y, w, h); },
      wakeAtFrame: wakeAtFrame,
      audioWanted: function () { if (current === run) sound.wanted(); },
      audioEntries: function (list, waiting) { if (current === run) sound.entries(run, list, waiting); },
      loadPlayerFiles: function () {
        return store.load().then(function (result) {
          if (!result.kept) {
            sayStatus('notKept');
            console.warn('storage: ' + result.why);
          }
          return result.files;
        });
      },
      fileCommitted: function (name, bytes) {
        store.put(name, bytes, function (error) {
          if (error) {
            sayStatus('notStored', {file: store.playerFile(name)});
            console.warn('storing ' + name + ': ' + error);
          }
        });
      },
      stored: function () { return store.stored(); },
      hostReady: function () {
        run.ready = true;
        keyText = run.module._malloc(64);
        run.module._krav_web_display_frame(framePeriod);
        if (run.closing) {
          run.module._krav_web_close();  // the program ends at its first wait
          return;
        }
        sound.start(run);
        // Typed before the program was ready: once each (their key-ups have gone).
        run.early.splice(0).forEach(function (k) { sendKey(run, k.key, k.flags, -1); });
      },
      ended: function (code) { ended(run, code); },
      replayRefused: function (why) { run.refused = why; },
    };
  }

  // `replay`, when given, is a recording to play instead ({name, bytes}).
  function begin(program, replay) {
    var run = {program: program, module: null, ready: false, ended: false, closing: false, status: null,
               audioBuffer: 0, sounding: null, early: [], release: null, replay: replay ? replay.name : null,
               refused: null};
    current = run;
    document.body.classList.toggle('setup', program === 'KRAV-SET');
    document.querySelectorAll('#bar nav button').forEach(function (b) {
      b.setAttribute('aria-current', b.dataset.program === program ? 'true' : 'false');
    });
    document.title = program === 'KRAV-SET' ? 'KRAV-SET - VORTANEL' : 'VORTANEL';
    say(null);
    var loaded = null;
    return loadBundle().then(function (parts) {
      loaded = parts;
      return takeLock(run);
    }).then(function (release) {
      if (!release) {  // given up while it waited
        ended(run, 0);
        return;
      }
      run.release = release;
      if (current !== run || run.closing) {
        ended(run, 0);
        return;
      }
      return createVortanel({
        arguments: replay ? ['--replay', '/replay.rec'] : [program],
        kravPage: pageOf(run),
        instantiateWasm: function (imports, receive) {
          WebAssembly.instantiate(loaded.wasm, imports).then(function (instance) {
            receive(instance, loaded.wasm);
          }, function (e) { fail(run, new LoadFailure('startFailed', e)); });
          return {};
        },
        // A copy for each run: its file system keeps the buffer it is given.
        getPreloadedPackage: function () { return loaded.data.slice(0); },
        preRun: [function (module) {
          run.module = module;
          if (replay) module.FS.writeFile('/replay.rec', replay.bytes);
        }],
        print: function (line) { console.log(line); },
        printErr: function (line) { console.warn(line); },
        onAbort: function (what) { fail(run, new LoadFailure('startFailed', what)); },
      });
    }).catch(function (e) {
      fail(run, e);
    });
  }

  // The run cannot go on: the player reads why, the console the details. A
  // key or a click tries again.
  function fail(run, error) {
    var key = error instanceof LoadFailure ? error.key : 'startFailed';
    console.error('VORTANEL: ' + (error instanceof LoadFailure ? error.detail : error));
    if (key !== 'noWasm') bundle = null;
    run.failed = true;
    run.closing = true;  // no "has ended" line over the reason
    ended(run, 1);
    if (current === run) say(key, null, true);
  }

  // Runs start and end one after the other.
  var sequence = Promise.resolve();
  function startProgram(program, replay) {
    var previous = current;
    if (previous) closeRun(previous);
    sequence = sequence.then(function () { return endRun(previous); }).then(function () {
      return begin(program, replay);
    });
    return sequence;
  }

  function restart() {
    if (current) startProgram(current.program);
  }

  // The tab goes: the run ends at once, as a closed window ends it, so a
  // calibration made is stored. Coming back from the browser's cache starts
  // the program again.
  window.addEventListener('pagehide', function () {
    if (current && !current.ended) {
      current.leftWithPage = true;
      closeRun(current);
    }
  });
  window.addEventListener('pageshow', function (event) {
    if (event.persisted && current && current.leftWithPage) startProgram(current.program);
  });

  // ---- Keys ------------------------------------------------------------------------

  // A number for each physical key (the event's code), so that its key-up
  // ends the repeat the program makes of a held key.
  var keyIds = {};
  function keyId(code) {
    if (!(code in keyIds)) keyIds[code] = Object.keys(keyIds).length + 1;
    return keyIds[code];
  }

  function running(run) {
    return run && run.ready && !run.ended && !run.closing;
  }

  // Returns whether the page keeps the key from the browser. `id` names the
  // key (or the finger) for its key-up; -1 for a press that holds no key.
  function sendKey(run, key, flags, id) {
    if (!run.ready && !run.closing && !run.failed) {
      run.early.push({key: key, flags: flags});
      return key.length === 1 || /^(Arrow|Page|F\d|Enter|Escape|Tab|Backspace|Home|End|Insert|Delete)/.test(key);
    }
    if (!running(run)) return false;
    run.module.stringToUTF8(key, keyText, 64);
    return run.module._krav_web_key(keyText, flags, id) === 1;
  }

  window.addEventListener('keyup', function (event) {
    if (running(current)) current.module._krav_web_key_up(keyId(event.code));
  });
  window.addEventListener('blur', function () {
    if (running(current)) current.module._krav_web_keys_released();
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
    sound.unlock();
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
    sound.unlock();
    if (current && current.ended) restart();
  });

  // The touch buttons are keys: a touch holds its key down until the finger
  // lifts, and the program repeats it as it repeats a held key. ABC opens
  // the letter pad, for a name in the records (in capitals, which is all
  // the name editor takes).
  var letters = document.getElementById('letters');
  'ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('').forEach(function (letter) {
    var button = document.createElement('button');
    button.type = 'button';
    button.dataset.key = letter;
    button.textContent = letter;
    letters.insertBefore(button, letters.querySelector('.erase'));
  });
  if ('ontouchstart' in window || navigator.maxTouchPoints > 0) {
    touch.hidden = false;
    document.body.classList.add('touch');
  }
  function showLetters(on) {
    letters.hidden = !on;
    document.body.classList.toggle('letters', on);
  }
  touch.querySelectorAll('button').forEach(function (button) {
    var held = null;  // the key id while a finger holds the button
    var release = function () {
      if (held === null) return;
      if (running(current)) current.module._krav_web_key_up(held);
      held = null;
      button.classList.remove('held');
    };
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      sound.unlock();
      if (button.dataset.letters !== undefined) {
        showLetters(letters.hidden);
        return;
      }
      var run = current;
      if (!run) return;
      if (run.ended) {
        restart();
        return;
      }
      release();
      held = keyId('pointer ' + event.pointerId);
      button.classList.add('held');
      if (button.setPointerCapture) {
        try {
          button.setPointerCapture(event.pointerId);
        } catch (e) {
          // the pointer is gone already: its pointerup follows
        }
      }
      sendKey(run, button.dataset.key, 0, held);
      if (button.dataset.closes !== undefined) showLetters(false);
    });
    button.addEventListener('pointerup', release);
    button.addEventListener('pointercancel', release);
    button.addEventListener('lostpointercapture', release);
    button.addEventListener('contextmenu', function (event) { event.preventDefault(); });
  });

  // ---- The bar ------------------------------------------------------------------------

  document.querySelectorAll('#bar nav button').forEach(function (button) {
    button.addEventListener('click', function () {
      button.blur();  // a focused button would take the space bar
      sound.unlock();
      var program = button.dataset.program;
      history.replaceState(null, '', program === 'KRAV-SET' ? '#setup' : location.pathname + location.search);
      startProgram(program);
    });
  });
  muteButton.addEventListener('click', function () {
    muteButton.blur();
    var locked = !sound.unlocked;
    sound.unlock();
    if (!locked) sound.setMuted(!sound.muted);  // the first tap only turns the sound on
  });
  document.getElementById('fullscreen').addEventListener('click', function () {
    this.blur();
    toggleFullscreen();
  });
  document.getElementById('language').addEventListener('click', function () {
    this.blur();
    sound.unlock();
    text.use(text.language === 'pt' ? 'en' : 'pt');
  });
  text.onChange(function () {
    showMute();
    if (noticeSaid) say(noticeSaid.key, noticeSaid.values, noticeSaid.failure);
    if (statusSaid) sayStatus(statusSaid.key, statusSaid.values);
    if (!loading.hidden) showProgress();
  });

  // For tests and the curious: the run, the 320 x 200 picture and the sound.
  window.vortanel = {
    get run() { return current; },
    get audio() { return sound; },
    get soundLog() { return sound.log; },
    set soundLog(log) { sound.log = log; },
    get notice() { return noticeSaid && noticeSaid.key; },
    get status() { return statusSaid && statusSaid.key; },
    picture: screen,
    screen: screen,
    get frames() { return {seen: framesSeen, drawn: framesDrawn, presented: picturesPresented, period: framePeriod}; },
    store: store,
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

  // The service worker keeps the site for visits without a network.
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    window.addEventListener('load', function () {
      navigator.serviceWorker.register('vortanel-sw.js').catch(function (e) {
        console.warn('no offline copy: ' + e);
      });
    });
  }

  text.apply();
  sound.prepare();
  showMute();
  layout();
  startProgram(programOfAddress());
})();
