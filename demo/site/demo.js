// Shared by every page of the demo suite. Each page reports what it sees to the
// demo server ("/__report"), which is how the end-to-end tests look inside the
// web view; the same lines show in the page's own log for a human reader.
(function () {
  'use strict';

  var radice = document.querySelector('[data-pagina]');
  var pagina = radice ? radice.dataset.pagina : 'sconosciuta';
  var registro = document.getElementById('registro');
  // Absolute, so that pages shown from a blob: address reach the server too.
  var RAPPORTO = location.origin + '/__report';

  function riferisci(tipo, dati) {
    var voce = Object.assign({ tipo: tipo, pagina: pagina, url: location.href }, dati || {});
    if (registro) registro.textContent += JSON.stringify(voce) + '\n';
    return fetch(RAPPORTO, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify(voce),
      keepalive: true
    }).catch(function () {});
  }

  // The same server under the other loopback name: another origin for the shell.
  function altraOrigine() {
    var host = location.hostname === 'localhost' ? '127.0.0.1' : 'localhost';
    return location.protocol + '//' + host + (location.port ? ':' + location.port : '');
  }

  function permesso() {
    return window.Notification ? window.Notification.permission : null;
  }

  function misure() {
    return {
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      devicePixelRatio: window.devicePixelRatio
    };
  }

  function notifica(titolo, testo) {
    try {
      var n = testo === undefined ? new Notification(titolo) : new Notification(titolo, { body: testo });
      riferisci('notifica', { titolo: n.title, testo: n.body });
    } catch (errore) {
      riferisci('notifica', { errore: String(errore) });
    }
  }

  function apri(azione, indirizzo, caratteristiche) {
    var finestra = window.open(indirizzo, '_blank', caratteristiche || '');
    riferisci('finestra', { azione: azione, indirizzo: indirizzo, aperta: finestra !== null });
  }

  var PAGINA_BLOB =
    '<!doctype html><html lang="it"><head><meta charset="utf-8"><title>Finestra da blob</title></head>' +
    '<body><main data-pagina="blob"><h1>Finestra da blob</h1>' +
    '<p>Questa pagina viene da un indirizzo blob della suite.</p></main>' +
    '<script src="' + location.origin + '/demo.js"></scr' + 'ipt></body></html>';

  var azioni = {
    'permesso': function () {
      Notification.requestPermission().then(function (valore) {
        riferisci('permesso', { valore: valore });
      });
    },
    'notifica': function () {
      notifica('Promemoria', 'Riunione alle 15:00 in sala Quadrivio');
    },
    'notifica-speciale': function () {
      notifica('Prezzi & sconti = 10% + IVA · è già ora 😀',
        'Prima riga\nseconda\triga  \u202Econtrario\u202C fine');
    },
    'notifica-lunga': function () {
      notifica('Titolo lungo ' + '0123456789'.repeat(12), 'Testo lungo ' + 'abcdefghij'.repeat(30));
    },
    'notifica-senza-titolo': function () {
      notifica('', 'Solo il testo, senza titolo');
    },
    'stampa': function () {
      riferisci('stampa', { volte: 1 });
      window.print();
    },
    'stampa-doppia': function () {
      riferisci('stampa', { volte: 2 });
      window.print();
      window.print();
    },
    'finestra-suite': function () {
      apri('finestra-suite', '/finestre.html?figlia=1', 'width=1000,height=700,left=120,top=90');
    },
    'finestra-libera': function () {
      apri('finestra-libera', '/app/');
    },
    'finestra-altra-origine': function () {
      apri('finestra-altra-origine', altraOrigine() + '/');
    },
    'finestra-vuota': function () {
      apri('finestra-vuota', 'about:blank');
    },
    'finestra-blob': function () {
      var indirizzo = URL.createObjectURL(new Blob([PAGINA_BLOB], { type: 'text/html' }));
      apri('finestra-blob', indirizzo);
    },
    'finestra-posta': function () {
      apri('finestra-posta', 'mailto:info@quadrivia.example');
    },
    'finestra-ritardata': function () {
      // Opened by a timer, without a click behind it.
      setTimeout(function () { apri('finestra-ritardata', '/finestre.html?figlia=1'); }, 1000);
    },
    'scarica-blob': function () {
      var collegamento = document.createElement('a');
      collegamento.href = URL.createObjectURL(new Blob(['Appunti della demo\n'], { type: 'text/plain' }));
      collegamento.download = 'appunti.txt';
      document.body.appendChild(collegamento);
      collegamento.click();
      collegamento.remove();
      riferisci('scaricamento', { nome: 'appunti.txt', blob: true });
    },
    'misure': function () {
      riferisci('misure', misure());
    }
  };

  document.addEventListener('click', function (evento) {
    var bottone = evento.target.closest ? evento.target.closest('[data-azione]') : null;
    if (bottone && azioni[bottone.dataset.azione]) azioni[bottone.dataset.azione]();
  });

  document.querySelectorAll('[data-altra-origine]').forEach(function (collegamento) {
    collegamento.href = altraOrigine() + collegamento.dataset.altraOrigine;
  });

  var mostraPermesso = document.getElementById('permesso');
  if (mostraPermesso) {
    var aggiorna = function () { mostraPermesso.textContent = String(permesso()); };
    aggiorna();
    setInterval(aggiorna, 500);
  }

  var attesaMisure = null;
  window.addEventListener('resize', function () {
    clearTimeout(attesaMisure);
    attesaMisure = setTimeout(function () { riferisci('misure', misure()); }, 300);
  });

  if (pagina === 'connessione') {
    var stato = document.getElementById('rete');
    var mostraRete = function () { stato.textContent = navigator.onLine ? 'in rete' : 'senza rete'; };
    mostraRete();
    ['online', 'offline'].forEach(function (nome) {
      window.addEventListener(nome, function () {
        mostraRete();
        riferisci('rete', { evento: nome, online: navigator.onLine });
      });
    });
    // The shell's connection notice is its own element: report when it comes and goes.
    var avviso = false;
    new MutationObserver(function () {
      var presente = document.querySelector('[data-quadrivia-guscio="connessione"]') !== null;
      if (presente !== avviso) {
        avviso = presente;
        riferisci('avviso', { presente: presente });
      }
    }).observe(document.documentElement, { childList: true, subtree: true });
  }

  riferisci('caricata', Object.assign({
    titolo: document.title,
    quadriviaSuite: typeof window.QUADRIVIA_SUITE,
    ponte: typeof window.__quadriviaGuscioPermesso,
    permesso: permesso(),
    opener: window.opener !== null,
    online: navigator.onLine
  }, misure()));
})();
