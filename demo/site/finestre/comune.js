// Shared by the pages under /finestre/. Each page tells the demo server ("/__report") what it
// sees: that it loaded, its measures whenever they change, and what the shell put into it.
// The end-to-end tests of windows and menus read these reports.
(function () {
  'use strict';

  var parametri = new URLSearchParams(location.search);

  function riferisci(tipo, dati) {
    return fetch(location.origin + '/__report', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ tipo: tipo, pagina: location.pathname, url: location.href, dati: dati }),
      keepalive: true
    }).catch(function () {});
  }

  function nativa(valore) {
    return typeof valore === 'function' &&
      Function.prototype.toString.call(valore).indexOf('[native code]') !== -1;
  }

  function misure() {
    return {
      innerWidth: window.innerWidth,
      innerHeight: window.innerHeight,
      outerWidth: window.outerWidth,
      devicePixelRatio: window.devicePixelRatio
    };
  }

  // Zoom and resizing show as new measures; polled, since not every change fires an event.
  var ultime = '';
  function osservaMisure() {
    var adesso = JSON.stringify(misure());
    if (adesso !== ultime) {
      ultime = adesso;
      riferisci('misure', misure());
    }
  }

  window.finestre = { riferisci: riferisci, parametri: parametri };

  window.addEventListener('load', function () {
    riferisci('caricata', Object.assign({
      titolo: document.title,
      storia: history.length,
      aperta: window.opener !== null,
      suite: typeof window.QUADRIVIA_SUITE,
      ponte: typeof window.__quadriviaGuscioPermesso,
      notificaNativa: window.Notification === undefined || nativa(window.Notification),
      stampaNativa: nativa(window.print)
    }, misure()));
    ultime = JSON.stringify(misure());
    setInterval(osservaMisure, 150);
    // With ?poi=PATH the page goes on to PATH by itself, as a new entry of the history.
    var poi = parametri.get('poi');
    if (poi) {
      setTimeout(function () { location.assign(poi); }, 700);
    }
  });
})();
