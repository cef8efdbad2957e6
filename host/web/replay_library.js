// The web sessions' calls into the page (linked with --js-library beside
// library.js).
mergeInto(LibraryManager.library, {
  // The file the page gave is no recording it can play: one line why.
  krav_web_replay_refused: function(why) {
    var page = Module.kravPage;
    if (page && page.replayRefused) page.replayRefused(UTF8ToString(why));
  },
});
