// Opens the windows named in the address, one after the other, without a click behind them,
// and reports for each whether the page got a window back. Outside addresses are spaced
// beyond the shell's 1.5 s limit on the system opener.
(function () {
  'use strict';
  var richieste = finestre.parametri.getAll('apri');

  function apri(indice) {
    if (indice >= richieste.length) {
      finestre.riferisci('aperture-finite', { numero: richieste.length });
      return;
    }
    var parti = richieste[indice].split('|');
    var indirizzo = parti[0];
    var caratteristiche = parti.length > 1 ? parti[1] : '';
    var finestra = null;
    var errore = null;
    try {
      finestra = window.open(indirizzo, '_blank', caratteristiche);
    } catch (e) {
      errore = String(e);
    }
    finestre.riferisci('apertura', {
      indice: indice, indirizzo: indirizzo, caratteristiche: caratteristiche,
      aperta: finestra !== null, errore: errore
    });
    setTimeout(function () { apri(indice + 1); }, 2000);
  }

  window.addEventListener('load', function () {
    setTimeout(function () { apri(0); }, 500);
  });
})();
