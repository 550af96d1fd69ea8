// Shared by the pages under /ponte/, which exercise the shell's side of the bridge and its
// navigation policy: each page runs one scenario by itself once loaded and reports its
// result to the demo server ("/__report"), where the end-to-end tests read it.
(function () {
  'use strict';

  function riferisci(tipo, dati) {
    return fetch('/__report', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ tipo: tipo, pagina: location.pathname, dati: dati }),
      keepalive: true
    });
  }

  function attendi(ms) {
    return new Promise(function (fatto) {
      setTimeout(fatto, ms);
    });
  }

  // A frame that nobody sees, as a page would use to reach the shell without the shell's
  // own scripts; it goes again after two seconds.
  function cornice(indirizzo) {
    var nodo = document.createElement('iframe');
    nodo.style.display = 'none';
    nodo.setAttribute('src', indirizzo);
    document.body.appendChild(nodo);
    setTimeout(function () {
      nodo.remove();
    }, 2000);
  }

  // Follows a link the way a click on it does.
  function segui(indirizzo, scarica) {
    var link = document.createElement('a');
    link.href = indirizzo;
    if (scarica) link.setAttribute('download', '');
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  window.ponte = {
    riferisci: riferisci,
    attendi: attendi,
    cornice: cornice,
    segui: segui,
    // Runs the scenario a moment after the load and reports what it returns.
    esegui: function (nome, scenario) {
      window.addEventListener('load', function () {
        setTimeout(function () {
          Promise.resolve().then(scenario).then(function (dati) {
            return riferisci(nome, dati || {});
          }, function (errore) {
            return riferisci(nome, { errore: String(errore && errore.stack || errore) });
          });
        }, 500);
      });
    }
  };
})();
