// The top page of a suite window has the shell's scripts; the frame inside it reports what
// it has.
(function () {
  'use strict';

  var dentro = new Promise(function (fatto) {
    window.addEventListener('message', function (evento) {
      if (evento.origin === location.origin && evento.data && evento.data.dentro) {
        fatto(evento.data.dentro);
      }
    });
  });

  function ispezioneCaricata() {
    return new Promise(function (fatto, errore) {
      var s = document.createElement('script');
      s.src = '/prove/ispezione.js';
      s.onload = fatto;
      s.onerror = errore;
      document.head.appendChild(s);
    });
  }

  prove.esegui('cornice', function () {
    var esito = {};
    return ispezioneCaricata().then(function () {
      esito.principale = window.ispeziona(window);
      return dentro;
    }).then(function (d) {
      esito.dentro = d;
      return esito;
    });
  });
})();
