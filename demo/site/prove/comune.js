// Shared by the pages under /prove/. Each page runs one scenario by itself and reports what
// it saw to the demo server ("/__report"); the end-to-end tests read the reports there.
// Load it in the head, so that it sees every hidden frame that the shell's scripts add.
(function () {
  'use strict';

  var inizio = performance.now();
  var cornici = [];

  function adesso() {
    return Math.round(performance.now() - inizio);
  }

  // Every frame added to or removed from the document, with its address as written.
  function registra(cambi) {
    var ora = adesso();
    cambi.forEach(function (cambio) {
      cambio.addedNodes.forEach(function (nodo) {
        if (nodo.nodeName === 'IFRAME') {
          cornici.push({
            src: nodo.getAttribute('src'),
            nascosta: nodo.style.display === 'none' && nodo.getAttribute('aria-hidden') === 'true',
            genitore: nodo.parentNode === document.body ? 'body' : nodo.parentNode.nodeName,
            aggiunta: ora,
            tolta: null,
            nodo: nodo
          });
        }
      });
      cambio.removedNodes.forEach(function (nodo) {
        cornici.forEach(function (voce) {
          if (voce.nodo === nodo && voce.tolta === null) {
            voce.tolta = ora;
          }
        });
      });
    });
  }
  var osservatore = new MutationObserver(registra);
  osservatore.observe(document.documentElement, { childList: true, subtree: true });

  function riferisci(tipo, dati) {
    return fetch('/__report', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ tipo: tipo, pagina: location.pathname, dati: dati }),
      keepalive: true
    });
  }

  window.prove = {
    adesso: adesso,
    riferisci: riferisci,
    attendi: function (ms) {
      return new Promise(function (fatto) {
        setTimeout(fatto, ms);
      });
    },
    // The frames seen so far whose address starts with the given path.
    // The shell's frames carry whole addresses on the page's origin; a path is compared
    // with what follows the origin.
    cornici: function (percorso) {
      registra(osservatore.takeRecords());
      return cornici.filter(function (voce) {
        var src = String(voce.src);
        if (src.indexOf(location.origin + '/') === 0) {
          src = src.slice(location.origin.length);
        }
        return percorso === undefined || src.indexOf(percorso) === 0;
      }).map(function (voce) {
        return {
          src: voce.src,
          nascosta: voce.nascosta,
          genitore: voce.genitore,
          aggiunta: voce.aggiunta,
          tolta: voce.tolta
        };
      });
    },
    nativa: function (valore) {
      return typeof valore === 'function' &&
        Function.prototype.toString.call(valore).indexOf('[native code]') !== -1;
    },
    // Runs the scenario once the page has loaded and the shell has pushed its permission word
    // after the load; reports its result, or the error that stopped it.
    esegui: function (nome, scenario) {
      window.addEventListener('load', function () {
        setTimeout(function () {
          Promise.resolve().then(scenario).then(function (dati) {
            return riferisci(nome, dati);
          }, function (errore) {
            return riferisci(nome, { errore: String(errore && errore.stack || errore) });
          });
        }, 1000);
      });
    }
  };
})();
