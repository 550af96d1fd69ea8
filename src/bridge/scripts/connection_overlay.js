// Connection overlay: a full-window notice after the web view reports that it went
// offline, retried every 15 s and on demand until the suite's server answers again.
(function () {
  'use strict';

  if (location.origin !== '__ORIGINE__' || window !== window.top) {
    return;
  }

  var host = null;
  var timer = null;
  var resta = 0;
  var inProva = false;

  var TITOLO_RETE = 'Sei senza connessione';
  var TITOLO_SERVER = 'Il server non risponde';
  var SPIEGAZIONE_RETE =
    'Controlla il Wi-Fi o il cavo di rete. Quello che hai scritto in questa pagina resta qui.';
  var SPIEGAZIONE_SERVER =
    'La connessione c\u2019è, ma Quadrivia Suite non risponde in questo momento. Quello che hai scritto resta qui.';

  function conteggio() {
    return 'Nuovo tentativo fra ' + resta + ' s';
  }

  function elemento(id) {
    return host._r.getElementById(id);
  }

  // Styles go through the CSSOM rather than style attributes: a suite page may forbid
  // inline style attributes in its own policy, and the CSSOM is not subject to that.
  function crea(radice, tag, stile) {
    var e = document.createElement(tag);
    e.style.cssText = stile;
    radice.appendChild(e);
    return e;
  }

  function costruisci() {
    var h = document.createElement('div');
    h.setAttribute('data-quadrivia-guscio', 'connessione');
    h.style.cssText = 'position:fixed;inset:0;z-index:2147483647;';
    var r = h.attachShadow({ mode: 'closed' });
    h._r = r;

    var fondo = crea(r, 'div',
      'position:fixed;inset:0;display:flex;align-items:center;justify-content:center;' +
      'background:rgba(10,10,15,.82);' +
      "font:15px/1.5 -apple-system,BlinkMacSystemFont,'Segoe UI',sans-serif;color:#f5f5f8");
    var dialogo = crea(fondo, 'div',
      'max-width:26rem;padding:28px;border-radius:14px;background:#131319;' +
      'border:1px solid #2a2a35;text-align:center');
    dialogo.setAttribute('role', 'alertdialog');
    dialogo.setAttribute('aria-live', 'assertive');

    crea(dialogo, 'h1', 'margin:0 0 8px;font-size:20px;font-weight:600').id = 't';
    crea(dialogo, 'p', 'margin:0 0 16px;color:#b4b4c4').id = 's';
    crea(dialogo, 'p', 'margin:0 0 16px;font-size:13px;color:#9797ab').id = 'd';
    var bottone = crea(dialogo, 'button',
      'font:inherit;font-weight:600;padding:9px 18px;border-radius:9px;border:0;' +
      'background:#7c3aed;color:#fff;cursor:pointer');
    bottone.id = 'b';
    bottone.type = 'button';
    bottone.textContent = 'Riprova';
    bottone.addEventListener('click', function () {
      prova();
    });
    return h;
  }

  // One probe of the suite's server: any answer, whatever its status, means it is back.
  // The address is the page's own origin, never resolved against a <base> element.
  function sonda() {
    var controllo = new AbortController();
    var limite = setTimeout(function () {
      controllo.abort();
    }, 8000);
    return fetch(location.origin + '/', {
      method: 'HEAD',
      cache: 'no-store',
      credentials: 'same-origin',
      signal: controllo.signal
    }).then(function () {
      clearTimeout(limite);
      return true;
    }, function () {
      clearTimeout(limite);
      return false;
    });
  }

  function mostra() {
    var rete = navigator.onLine === false;
    if (host === null) {
      host = costruisci();
      (document.body || document.documentElement).appendChild(host);
    }
    elemento('t').textContent = rete ? TITOLO_RETE : TITOLO_SERVER;
    elemento('s').textContent = rete ? SPIEGAZIONE_RETE : SPIEGAZIONE_SERVER;
    resta = 15;
    elemento('d').textContent = conteggio();
    if (timer === null) {
      timer = setInterval(function () {
        resta -= 1;
        if (resta <= 0) {
          prova();
          return;
        }
        if (host !== null) {
          elemento('d').textContent = conteggio();
        }
      }, 1000);
    }
  }

  function prova() {
    if (inProva) {
      return;
    }
    inProva = true;
    if (host !== null) {
      elemento('d').textContent = 'Provo a ricollegarmi\u2026';
    }
    sonda().then(function (risponde) {
      inProva = false;
      if (risponde) {
        togli();
      } else {
        mostra();
      }
    });
  }

  function togli() {
    if (timer !== null) {
      clearInterval(timer);
      timer = null;
    }
    if (host !== null) {
      host.remove();
      host = null;
    }
  }

  window.addEventListener('offline', function () {
    mostra();
  });
  window.addEventListener('online', function () {
    if (host !== null) {
      prova();
    }
  });
})();
