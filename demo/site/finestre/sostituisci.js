// Takes the address that the test's command names with history.replaceState, as a single
// page application does, and reports the address it shows then. The commands come through
// the suite's server; a page loaded again runs them all again, which changes nothing.
(function () {
  'use strict';
  var eseguiti = 0;
  setInterval(function () {
    fetch('/__comandi', { cache: 'no-store' }).then(function (risposta) {
      return risposta.ok ? risposta.json() : [];
    }).then(function (comandi) {
      for (; eseguiti < comandi.length; eseguiti += 1) {
        var parti = comandi[eseguiti].split(' ');
        if (parti[0] === 'sostituisci' && parti.length === 2) {
          history.replaceState(null, '', parti[1]);
          finestre.riferisci('sostituita', { indirizzo: location.href });
        }
      }
    }, function () {});
  }, 250);
})();
