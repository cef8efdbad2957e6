// The web host's JavaScript half (linked with --js-library): the sleep that
// gives the tab back to the browser, the picture handed to the page, and the
// game folder, whose player's files the page keeps in the browser's storage.
// The page (page/vortanel-page.js) passes itself in as Module.kravPage.
mergeInto(LibraryManager.library, {
  // Sleeps like emscripten_sleep, but a key press or a note taken by the
  // sound player (krav_web_wake) ends the sleep at once. A sleep that ends
  // within the coming display frame ends at that frame instead, so the
  // program draws on the display's beat and wakes once a frame; the page
  // then shows what it drew. A hidden page sleeps until it is shown again.
  krav_web_sleep__deps: ['$Asyncify'],
  krav_web_sleep: function(ms) {
    return Asyncify.handleSleep(function(wakeUp) {
      var timer = 0;
      var done = function() {
        if (Module.kravWakeUp !== done) return;
        Module.kravWakeUp = null;
        clearTimeout(timer);
        if (!Module.kravStopped) wakeUp();  // a stopped run sleeps for good
      };
      Module.kravWakeUp = done;
      // The page may take the wake-up to its next frame; a timer then stands
      // by in case no frame comes (a page that is shown but not drawn).
      var fallback = Module.kravPage.wakeAtFrame(ms, done);
      if (fallback === null) timer = setTimeout(done, ms);
      else if (isFinite(fallback)) timer = setTimeout(done, fallback);
    });
  },

  // Called from compiled code (a key-down, an audio callback): the wake-up
  // runs once that code has returned, as rewinding needs an empty stack.
  krav_web_wake: function() {
    var wakeUp = Module.kravWakeUp;
    if (wakeUp) Promise.resolve().then(wakeUp);
  },

  // The whole picture in RGBA, and the rectangle of it that changed.
  krav_web_present: function(rgba, x, y, w, h) {
    Module.kravPage.present(HEAPU8.subarray(rgba, rgba + 320 * 200 * 4), x, y, w, h);
  },

  // Notes were queued: the page's sound output runs again if it rested.
  krav_web_audio_wanted: function() {
    Module.kravPage.audioWanted();
  },

  // Entries for the page's AudioWorklet, gathered and then sent as one
  // message with how many more wait in the queue.
  krav_web_audio_entry: function(frequency, seconds) {
    (Module.kravEntries = Module.kravEntries || []).push([frequency, seconds]);
  },
  krav_web_audio_send: function(waiting) {
    var entries = Module.kravEntries || [];
    Module.kravEntries = [];
    Module.kravPage.audioEntries(entries, waiting);
  },

  krav_web_host_ready: function() {
    Module.kravPage.hostReady();
  },

  krav_web_program_ended: function(status) {
    Module.kravPage.ended(status);
  },

  // Fills the game folder (in memory) with the player's files from the
  // browser's storage (page/vortanel-store.js, through the page). Loading
  // only reads: nothing is stored until a program commits a file.
  krav_web_open_storage__deps: ['$Asyncify', '$FS'],
  krav_web_open_storage: function(folderPtr) {
    var folder = UTF8ToString(folderPtr);
    return Asyncify.handleSleep(function(wakeUp) {
      Module.kravPage.loadPlayerFiles().then(function(files) {
        FS.mkdirTree(folder);
        Object.keys(files).forEach(function(name) { FS.writeFile(folder + '/' + name, files[name]); });
        wakeUp();
      }).catch(function(e) {
        console.warn('the player\'s files could not be read: ' + e);
        wakeUp();
      });
    });
  },

  // A file's new content is in place: the page stores it if it is one of
  // the player's, in a write that starts before this call returns.
  krav_web_file_committed__deps: ['$FS'],
  krav_web_file_committed: function(pathPtr) {
    var path = UTF8ToString(pathPtr);
    try {
      Module.kravPage.fileCommitted(path.slice(path.lastIndexOf('/') + 1), FS.readFile(path));
    } catch (e) {
      console.warn('could not store ' + path + ': ' + e);
    }
  },

  // Waits until every file committed so far is in storage.
  krav_web_flush_storage__deps: ['$Asyncify'],
  krav_web_flush_storage: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      Module.kravPage.stored().then(function() { wakeUp(); });
    });
  },
});
