// The start page replaces itself with the suite, so the suite's first page is the first
// entry of the window's history.
(function () {
  'use strict';
  prove.esegui('storia', function () {
    return { lunghezza: history.length, indirizzo: location.href };
  });
})();
