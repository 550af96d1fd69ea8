// Asks for the notification permission once loaded; with the answer, opens a window whose
// first script reports the word it sees (primo-permesso.html).
(function () {
  'use strict';
  window.addEventListener('load', function () {
    Notification.requestPermission().then(function (parola) {
      finestre.riferisci('consenso', { permesso: parola });
      var finestra = window.open('/finestre/primo-permesso.html', '_blank');
      finestre.riferisci('apertura', { aperta: finestra !== null });
    });
  });
})();
