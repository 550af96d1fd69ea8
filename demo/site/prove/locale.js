// Opens the shell's start page in this window. Only the main window gives the start page
// the suite's address, so in any other window it finds none.
(function () {
  'use strict';
  prove.esegui('locale', function () {
    var dati = { suite: typeof window.QUADRIVIA_SUITE, principale: window === window.top };
    return prove.riferisci('locale-partenza', dati).then(function () {
      location.href = 'quadrivia://localhost/index.html';
      return dati;
    });
  });
})();
