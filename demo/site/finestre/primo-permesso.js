// The document's first script: reports the notification permission word it sees before
// anything else of the page has run.
(function () {
  'use strict';
  var parola = window.Notification ? Notification.permission : null;
  fetch(location.origin + '/__report', {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ tipo: 'primo-permesso', pagina: location.pathname, url: location.href,
                           dati: { permesso: parola } }),
    keepalive: true
  }).catch(function () {});
})();
