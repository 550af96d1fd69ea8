// Creates one notification as soon as the page has loaded, the way the suite does when a
// message arrives, and tells the demo server which permission word the page saw.
(function () {
  'use strict';
  window.addEventListener('load', function () {
    var permesso = Notification.permission;
    new Notification('Riunione alle 15', { body: 'Sala Verdi, secondo piano' });
    fetch('/__report', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ tipo: 'notificata', pagina: location.pathname, dati: { permesso: permesso } })
    });
  });
})();
