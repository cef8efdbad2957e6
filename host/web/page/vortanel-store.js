// The player's own files in the browser's storage: KRAV.REC and CLOCK.DLL,
// one IndexedDB record each. The other data files come with the bundle and
// are never stored. Loading only reads; a file is written when a program has
// committed it, so two tabs never write each other's files.
//
// A browser drops a transaction that has not finished when its tab closes,
// and a program stores its calibration just then. So each committed file is
// first put in the site's local storage, which the browser keeps at once,
// and taken out of it when its transaction is complete; a load reads such a
// file over the database's copy (it is the newer one).
(function () {
  'use strict';

  var DATABASE = 'vortanel';
  var STORE = 'files';
  var PLAYER_FILES = ['KRAV.REC', 'CLOCK.DLL'];
  // Where earlier builds kept a copy of the whole game folder: read, for the
  // player's files the new store does not hold yet, and never written.
  var EARLIER_DATABASE = '/krav', EARLIER_STORE = 'FILE_DATA', EARLIER_FOLDER = '/krav/';
  // A browser that neither opens nor refuses its storage in this time is
  // taken as having none: the game starts without it.
  var OPEN_TIMEOUT_MS = 2000;

  var database = null;    // a promise of the open database, or of null without storage
  var openNow = null;     // the database once open, so that put() writes without waiting
  var failure = null;     // why there is no storage, once known
  var writing = 0;        // transactions not yet complete
  var waiters = [];       // stored() promises waiting for writing to be 0
  var persistAsked = false;
  var JOURNAL = 'vortanel-unstored:';  // local storage's key for a file on its way

  function journal() {
    try {
      return window.localStorage || null;
    } catch (e) {
      return null;  // refused, as some privacy settings do
    }
  }

  function bytesToText(bytes) {
    var text = '';
    for (var i = 0; i < bytes.length; i += 4096) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return text;
  }

  function textToBytes(text) {
    var bytes = new Uint8Array(text.length);
    for (var i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
    return bytes;
  }

  // The files committed whose transaction did not complete.
  function unstored() {
    var files = {}, j = journal();
    if (!j) return files;
    PLAYER_FILES.forEach(function (name) {
      try {
        var text = j.getItem(JOURNAL + name);
        if (text !== null) files[name] = textToBytes(text);
      } catch (e) {
        // unreadable: the database's copy stands
      }
    });
    return files;
  }

  // The file's name as it is stored, or null for a file that is not the player's.
  function playerFile(name) {
    var upper = String(name).toUpperCase();
    return PLAYER_FILES.indexOf(upper) >= 0 ? upper : null;
  }

  function withTimeout(promise, ms, why) {
    return new Promise(function (resolve, reject) {
      var timer = setTimeout(function () { reject(new Error(why)); }, ms);
      promise.then(function (v) { clearTimeout(timer); resolve(v); },
                   function (e) { clearTimeout(timer); reject(e); });
    });
  }

  function openDatabase() {
    return new Promise(function (resolve, reject) {
      var idb = window.indexedDB;
      if (!idb) throw new Error('no IndexedDB');
      var request = idb.open(DATABASE, 1);
      request.onupgradeneeded = function () {
        if (!request.result.objectStoreNames.contains(STORE)) request.result.createObjectStore(STORE);
      };
      request.onsuccess = function () {
        var db = request.result;
        // A newer build in another tab wants to change the store's layout:
        // this tab lets go (its later writes then fail and say so).
        db.onversionchange = function () { db.close(); };
        resolve(db);
      };
      request.onerror = function () { reject(request.error || new Error('IndexedDB refused')); };
      request.onblocked = function () { reject(new Error('IndexedDB blocked')); };
    });
  }

  // Opens the storage once; resolves to the database or to null.
  function open() {
    if (!database) {
      var opening;
      try {
        opening = openDatabase();
      } catch (e) {
        opening = Promise.reject(e);
      }
      database = withTimeout(opening, OPEN_TIMEOUT_MS, 'IndexedDB did not open').then(function (db) {
        openNow = db;
        return db;
      }, function (e) {
        failure = String(e && e.message || e);
        // One that opens after all is closed again: this page goes on without it.
        opening.then(function (db) { db.close(); }, function () {});
        return null;
      });
    }
    return database;
  }

  function readAll(db, store, keys) {
    return new Promise(function (resolve, reject) {
      var files = {};
      var tx = db.transaction(store, 'readonly');
      var objects = tx.objectStore(store);
      keys.forEach(function (key, i) {
        var request = objects.get(key);
        request.onsuccess = function () {
          var value = request.result;
          var bytes = value && (value.contents || value.bytes);
          if (bytes) files[PLAYER_FILES[i]] = new Uint8Array(bytes);
        };
      });
      tx.oncomplete = function () { resolve(files); };
      tx.onerror = tx.onabort = function () { reject(tx.error || new Error('IndexedDB read failed')); };
    });
  }

  // The earlier builds' files, if that database exists; never creates it.
  function readEarlier() {
    return new Promise(function (resolve) {
      var request;
      try {
        request = window.indexedDB.open(EARLIER_DATABASE);
      } catch (e) {
        resolve({});
        return;
      }
      request.onupgradeneeded = function () { request.transaction.abort(); };  // it did not exist
      request.onerror = function () { resolve({}); };
      request.onsuccess = function () {
        var db = request.result;
        if (!db.objectStoreNames.contains(EARLIER_STORE)) {
          db.close();
          resolve({});
          return;
        }
        readAll(db, EARLIER_STORE, PLAYER_FILES.map(function (n) { return EARLIER_FOLDER + n; }))
          .then(function (files) { db.close(); resolve(files); }, function () { db.close(); resolve({}); });
      };
    });
  }

  // Resolves to {files: {NAME: Uint8Array}, kept: whether storage works,
  // why: the reason when it does not}. Only reads.
  function load() {
    return open().then(function (db) {
      if (!db) return {files: {}, kept: false, why: failure};
      return readAll(db, STORE, PLAYER_FILES).then(function (files) {
        if (PLAYER_FILES.every(function (n) { return files[n]; })) return files;
        return readEarlier().then(function (earlier) {
          PLAYER_FILES.forEach(function (n) { if (!files[n] && earlier[n]) files[n] = earlier[n]; });
          return files;
        });
      }).then(function (files) {
        var newer = unstored();
        Object.keys(newer).forEach(function (n) { files[n] = newer[n]; });
        return {files: files, kept: true, why: null};
      }, function (e) {
        failure = String(e && e.message || e);
        return {files: {}, kept: false, why: failure};
      });
    });
  }

  function settle() {
    if (writing > 0) return;
    var list = waiters;
    waiters = [];
    list.forEach(function (w) { w(); });
  }

  // Stores a committed file. The transaction starts now, in this very call,
  // when the storage is open (it is, once a program has loaded). `done` is
  // called with null or the reason the write failed.
  function put(name, bytes, done) {
    var key = playerFile(name);
    if (!key) return false;
    if (!persistAsked && navigator.storage && navigator.storage.persist) {
      persistAsked = true;
      // The browser may then keep the records even when the disk runs short.
      navigator.storage.persist().catch(function () {});
    }
    var copy = new Uint8Array(bytes);
    var text = null, j = openNow && journal();
    if (j) {
      try {
        text = bytesToText(copy);
        j.setItem(JOURNAL + key, text);
      } catch (e) {
        text = null;  // full or refused: the transaction alone carries it
      }
    }
    ++writing;
    var finish = function (error) {
      // Stored: out of the journal, unless a newer commit of it is there now.
      if (!error && text !== null) {
        try {
          if (j.getItem(JOURNAL + key) === text) j.removeItem(JOURNAL + key);
        } catch (e) {
          // it stays, and is read over the same copy
        }
      }
      --writing;
      if (done) done(error);
      settle();
    };
    var write = function (db) {
      if (!db) {
        finish(failure || 'no storage');
        return;
      }
      try {
        var tx = db.transaction(STORE, 'readwrite', {durability: 'strict'});
        tx.objectStore(STORE).put({bytes: copy, written: Date.now()}, key);
        tx.oncomplete = function () { finish(null); };
        tx.onerror = tx.onabort = function () { finish(String(tx.error || 'the write failed')); };
        if (tx.commit) tx.commit();  // no more requests: the browser may write it at once
      } catch (e) {
        finish(String(e && e.message || e));
      }
    };
    if (openNow) write(openNow);
    else open().then(write);
    return true;
  }

  // Resolves once every write begun so far is complete.
  function stored() {
    return new Promise(function (resolve) {
      waiters.push(resolve);
      settle();
    });
  }

  window.VortanelStore = {
    PLAYER_FILES: PLAYER_FILES,
    playerFile: playerFile,
    load: load,
    put: put,
    stored: stored,
    get writing() { return writing; },
  };
})();
