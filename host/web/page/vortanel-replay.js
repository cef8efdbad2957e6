// Replays on the page: "Save replay" downloads the recording of what was
// played since the program last started; "Watch replay", or a recording
// dropped on the page, plays one (made here or on the desktop) with the
// program it was made with. The runs themselves are vortanel-page.js's.
(function () {
  'use strict';

  var saveButton = document.getElementById('save-replay');
  var watchButton = document.getElementById('watch-replay');
  var chooser = document.getElementById('replay-file');

  function twoDigits(n) { return (n < 10 ? '0' : '') + n; }

  // vortanel-KRAV-20261222-134507.rec, after the program and the moment.
  function fileName() {
    var run = window.vortanel.run, t = new Date();
    return 'vortanel-' + (run ? run.program : 'KRAV') + '-' + t.getFullYear() + twoDigits(t.getMonth() + 1) +
           twoDigits(t.getDate()) + '-' + twoDigits(t.getHours()) + twoDigits(t.getMinutes()) +
           twoDigits(t.getSeconds()) + '.rec';
  }

  saveButton.addEventListener('click', function () {
    saveButton.blur();  // a focused button would take the space bar
    var bytes = window.vortanel.recording();
    if (!bytes) return;
    var link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([bytes], {type: 'text/plain'}));
    link.download = fileName();
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(link.href); }, 10000);
  });

  function watchFile(file) {
    if (!file) return;
    file.arrayBuffer().then(function (buffer) {
      window.vortanel.watch(file.name, new Uint8Array(buffer));
    });
  }

  watchButton.addEventListener('click', function () {
    watchButton.blur();
    chooser.value = '';
    chooser.click();
  });
  chooser.addEventListener('change', function () { watchFile(chooser.files[0]); });

  // A file dragged over the page may be dropped anywhere on it.
  function carriesFiles(event) {
    return event.dataTransfer && Array.prototype.indexOf.call(event.dataTransfer.types, 'Files') >= 0;
  }
  document.addEventListener('dragover', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  document.addEventListener('drop', function (event) {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    watchFile(event.dataTransfer.files[0]);
  });
})();
