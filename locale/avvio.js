// Start page: probes the suite's server and, once it answers, replaces itself with the
// suite. Otherwise it says why and tries again by itself.
(function () {
  'use strict';

  // The probe's time limit, and how long a navigation may take before it counts as failed.
  var ATTESA_MS = 8000;
  var RIPROVA_OGNI_S = 15;
  var PASSO_MS = 1000;
  var PRODOTTO = 'Quadrivia Suite';

  var TESTI = {
    rete: {
      titolo: 'Sei senza connessione',
      spiegazione: 'Controlla il Wi-Fi o il cavo di rete. Appena il computer torna in rete, riprovo da solo.'
    },
    server: {
      titolo: 'Il server non risponde',
      spiegazione: 'La connessione c\u2019è, ma Quadrivia Suite non risponde in questo momento. Riprovo da solo fra poco.'
    },
    indirizzo: {
      titolo: 'Non so quale indirizzo aprire',
      spiegazione: 'Questa copia dell\u2019app è stata costruita senza l\u2019indirizzo della suite.'
    }
  };

  // The shell defines this global on the built-in pages only; it is read once.
  var suite = window.QUADRIVIA_SUITE;
  var conto = null;
  var inCorso = false;
  var sondaVietata = false;

  var attesa = document.getElementById('attesa');
  var assente = document.getElementById('assente');
  var titolo = document.getElementById('titolo');
  var spiegazione = document.getElementById('spiegazione');
  var dettaglio = document.getElementById('dettaglio');
  var riprova = document.getElementById('riprova');

  function fermaConto() {
    if (conto !== null) {
      clearInterval(conto);
      conto = null;
    }
  }

  function erroreInVista() {
    return !assente.hidden;
  }

  function motivoDiRete() {
    return navigator.onLine === false ? 'rete' : 'server';
  }

  // The page only wants to know that the server answers, not to read the answer: an opaque
  // response of any status counts, and no credentials go with it.
  function sonda() {
    var controllo = typeof AbortController === 'function' ? new AbortController() : null;
    var limite = null;
    var opzioni = { method: 'GET', mode: 'no-cors', cache: 'no-store', credentials: 'omit' };
    if (controllo !== null) {
      limite = setTimeout(function () {
        controllo.abort();
      }, ATTESA_MS);
      opzioni.signal = controllo.signal;
    }
    function fine(risposta) {
      if (limite !== null) {
        clearTimeout(limite);
      }
      return risposta;
    }
    return fetch(suite + '/', opzioni).then(function () {
      return fine(true);
    }, function () {
      return fine(false);
    });
  }

  // The web view stays on this page without a sign when the navigation fails, so a page
  // still here after the time limit means that the suite answered the probe but not the page.
  function apri() {
    location.replace(suite + '/');
    setTimeout(function () {
      mostra(motivoDiRete());
    }, ATTESA_MS);
  }

  function mostra(motivo) {
    var testi = TESTI[motivo];
    titolo.textContent = testi.titolo;
    spiegazione.textContent = testi.spiegazione;
    attesa.hidden = true;
    assente.hidden = false;
    riprova.disabled = false;
    document.title = testi.titolo + ' \u00b7 ' + PRODOTTO;
    if (motivo !== 'indirizzo') {
      contoAllaRovescia(RIPROVA_OGNI_S);
    }
  }

  function testoConto(secondi) {
    return 'Nuovo tentativo fra ' + secondi + ' s';
  }

  function contoAllaRovescia(secondi) {
    fermaConto();
    var resta = secondi;
    dettaglio.textContent = testoConto(resta);
    conto = setInterval(function () {
      resta -= 1;
      if (resta <= 0) {
        fermaConto();
        prova();
        return;
      }
      dettaglio.textContent = testoConto(resta);
    }, PASSO_MS);
  }

  function prova() {
    if (inCorso) {
      return;
    }
    fermaConto();
    if (typeof suite !== 'string' || suite === '') {
      mostra('indirizzo');
      return;
    }
    if (navigator.onLine === false) {
      mostra('rete');
      return;
    }
    inCorso = true;
    attesa.hidden = false;
    assente.hidden = true;
    riprova.disabled = true;
    document.title = PRODOTTO;
    sonda().then(function (risponde) {
      inCorso = false;
      if (risponde || sondaVietata) {
        apri();
      } else {
        mostra(motivoDiRete());
      }
    });
  }

  // A probe that the page policy refuses says nothing about the suite: open it all the same.
  document.addEventListener('securitypolicyviolation', function () {
    sondaVietata = true;
  });
  riprova.addEventListener('click', function () {
    prova();
  });
  window.addEventListener('online', function () {
    if (erroreInVista()) {
      prova();
    }
  });
  window.addEventListener('offline', function () {
    if (erroreInVista()) {
      mostra('rete');
    }
  });

  prova();
})();
