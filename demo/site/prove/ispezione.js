// What the shell's scripts would have changed in a window: the page sees the web view's own
// notification constructor and print function when they did nothing.
window.ispeziona = function (w) {
  'use strict';
  function nativa(valore) {
    return typeof valore === 'function' &&
      Function.prototype.toString.call(valore).indexOf('[native code]') !== -1;
  }
  return {
    indirizzo: String(w.location.href),
    origine: String(w.location.origin),
    principale: w === w.top,
    notificaNativa: w.Notification === undefined || nativa(w.Notification),
    notificaPresente: w.Notification !== undefined,
    stampaNativa: nativa(w.print),
    ponte: typeof w.__quadriviaGuscioPermesso,
    suite: typeof w.QUADRIVIA_SUITE
  };
};
