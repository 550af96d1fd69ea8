// The start page replaces itself with the suite, so the suite's first page is the first
// entry of the window's history, and going back leaves this page never.
(function () {
  'use strict';
  window.addEventListener('pagehide', function () {
    navigator.sendBeacon('/__report', JSON.stringify({ tipo: 'storia-lasciata', pagina: location.pathname }));
  });
  prove.esegui('storia', function () {
    return { lunghezza: history.length, indirizzo: location.href };
  });
})();
