// The web host's JavaScript half (linked with --js-library): the sleep that
// gives the tab back to the browser, the picture handed to the page, and the
// game folder in the browser's storage (IDBFS on IndexedDB), stored again
// after every change. The page (page/vortanel-page.js) passes itself in as
// Module.kravPage.
mergeInto(LibraryManager.library, {
  // Sleeps like emscripten_sleep, but a key press or a note taken by the
  // sound player (krav_web_wake) ends the sleep at once.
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
      timer = setTimeout(done, ms);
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

  krav_web_host_ready: function() {
    Module.kravPage.hostReady();
  },

  krav_web_program_ended: function(status) {
    Module.kravPage.ended(status);
  },

  // Mounts the game folder and loads it from storage. The loading itself
  // never stores: the folder is stored only when the program has committed a
  // file (krav_web_file_committed) or the host asks for it. Without storage
  // (IndexedDB refused) the folder lives in memory.
  krav_web_open_storage__deps: ['$Asyncify', '$FS', '$IDBFS'],
  krav_web_open_storage: function(folderPtr) {
    var folder = UTF8ToString(folderPtr);
    return Asyncify.handleSleep(function(wakeUp) {
      var storage = Module.kravStorage = {folder: folder, syncing: false, again: false, scheduled: false,
                                          waiters: [], failed: false};
      var finish = function(err) {
        if (err) {
          storage.failed = true;
          Module.kravPage.storageFailed(String(err));
        }
        storage.syncing = false;
        if (storage.again) {
          storage.again = false;
          store();
          return;
        }
        var waiters = storage.waiters;
        storage.waiters = [];
        waiters.forEach(function(w) { w(); });
      };
      var store = function() {
        storage.scheduled = false;
        if (storage.syncing) {
          storage.again = true;
          return;
        }
        storage.syncing = true;
        try {
          FS.syncfs(false, finish);
        } catch (e) {
          finish(e);
        }
      };
      // Stored once the program sleeps, so the commits of one moment go in
      // one store.
      storage.changed = function() {
        if (storage.scheduled) return;
        storage.scheduled = true;
        setTimeout(store, 0);
      };
      storage.idle = function() {
        return !storage.syncing && !storage.scheduled && !storage.again;
      };
      try {
        FS.mkdir(folder);
        FS.mount(IDBFS, {}, folder);
        FS.syncfs(true, function(err) {
          if (err) {
            storage.failed = true;
            Module.kravPage.storageFailed(String(err));
          }
          wakeUp();
        });
      } catch (e) {
        storage.failed = true;
        Module.kravPage.storageFailed(String(e));
        wakeUp();
      }
    });
  },

  // A file of the game folder was committed: the folder is stored once the
  // program sleeps.
  krav_web_file_committed: function() {
    var storage = Module.kravStorage;
    if (storage) storage.changed();
  },

  // Waits until every change of the game folder is in storage.
  krav_web_flush_storage__deps: ['$Asyncify'],
  krav_web_flush_storage: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      var storage = Module.kravStorage;
      if (!storage || storage.idle()) {
        wakeUp();  // nothing to wait for: no sleep at all
        return;
      }
      storage.waiters.push(wakeUp);
    });
  },
});
