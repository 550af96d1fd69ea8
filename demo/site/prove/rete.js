// Follows the shell's connection overlay from the page: when it comes and goes, every change
// of its texts, its structure and its look, and the page's own online and offline events.
// The whole diary goes to the server after every entry.
(function () {
  'use strict';

  var diario = [];
  var host = null;
  var ultimo = null;
  var osservaRadice = null;

  function annota(evento, dati) {
    diario.push(Object.assign({ t: prove.adesso(), evento: evento }, dati || {}));
    prove.riferisci('rete', { diario: diario });
  }

  function calcolato(elemento, nomi) {
    var stile = getComputedStyle(elemento);
    var valori = {};
    nomi.forEach(function (nome) {
      valori[nome] = stile.getPropertyValue(nome);
    });
    return valori;
  }

  function struttura(h) {
    var r = h._r;
    var fondo = r.firstElementChild;
    var dialogo = fondo && fondo.firstElementChild;
    var figli = dialogo ? Array.prototype.map.call(dialogo.children, function (e) {
      return { tag: e.tagName, id: e.id, type: e.getAttribute('type'), markup: e.children.length };
    }) : [];
    return {
      genitore: h.parentNode === document.body ? 'body' : String(h.parentNode && h.parentNode.nodeName),
      tag: h.tagName,
      attributo: h.getAttribute('data-quadrivia-guscio'),
      radiceAperta: h.shadowRoot,
      radice: r instanceof ShadowRoot ? r.mode : typeof r,
      figliRadice: r.children.length,
      host: calcolato(h, ['position', 'top', 'right', 'bottom', 'left', 'z-index']),
      fondo: calcolato(fondo, ['position', 'display', 'align-items', 'justify-content',
        'background-color', 'color', 'font-size', 'line-height', 'font-family']),
      dialogo: {
        role: dialogo.getAttribute('role'),
        ariaLive: dialogo.getAttribute('aria-live'),
        stile: calcolato(dialogo, ['max-width', 'padding-top', 'border-top-left-radius',
          'background-color', 'border-top-color', 'border-top-width', 'text-align'])
      },
      figli: figli,
      titolo: calcolato(r.getElementById('t'), ['margin-bottom', 'font-size', 'font-weight']),
      spiegazione: calcolato(r.getElementById('s'), ['color', 'margin-bottom']),
      stato: calcolato(r.getElementById('d'), ['color', 'font-size']),
      bottone: {
        testo: r.getElementById('b').textContent,
        stile: calcolato(r.getElementById('b'), ['background-color', 'color', 'font-weight',
          'border-top-left-radius', 'padding-left', 'cursor'])
      }
    };
  }

  function testi() {
    var r = host._r;
    return {
      titolo: r.getElementById('t').textContent,
      spiegazione: r.getElementById('s').textContent,
      stato: r.getElementById('d').textContent
    };
  }

  function controlla() {
    var trovato = document.querySelector('[data-quadrivia-guscio="connessione"]');
    if (trovato !== host) {
      if (host !== null) {
        osservaRadice.disconnect();
        host = null;
        ultimo = null;
        annota('tolto');
      }
      if (trovato !== null) {
        host = trovato;
        annota('comparso', { struttura: struttura(host) });
        osservaRadice = new MutationObserver(controlla);
        osservaRadice.observe(host._r, { childList: true, subtree: true, characterData: true });
      }
    }
    if (host !== null) {
      var ora = testi();
      if (ultimo === null || ora.titolo !== ultimo.titolo || ora.spiegazione !== ultimo.spiegazione ||
          ora.stato !== ultimo.stato) {
        ultimo = ora;
        annota('testi', ora);
      }
    }
  }

  new MutationObserver(controlla).observe(document.documentElement, { childList: true, subtree: true });

  window.addEventListener('online', function () { annota('online'); });
  window.addEventListener('offline', function () { annota('offline'); });

  // Commands from the test, through the suite's server.
  var eseguiti = 0;
  var COMANDI = {
    riprova: function () {
      if (host !== null) {
        host._r.getElementById('b').click();
      }
      annota('premuto', { avviso: host !== null });
    }
  };
  setInterval(function () {
    fetch('/__comandi', { cache: 'no-store' }).then(function (risposta) {
      return risposta.ok ? risposta.json() : [];
    }).then(function (comandi) {
      for (; eseguiti < comandi.length; eseguiti += 1) {
        if (COMANDI[comandi[eseguiti]]) {
          COMANDI[comandi[eseguiti]]();
        }
      }
    }, function () {});
  }, 250);

  window.addEventListener('load', function () {
    annota('pronta', { online: navigator.onLine });
  });
})();
