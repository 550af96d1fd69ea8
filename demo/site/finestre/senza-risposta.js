// A page that refuses the history's back step, as some embedded documents do: the shell's
// request to go back gets no answer, and the shell falls back to the previous page itself.
(function () {
  'use strict';
  History.prototype.back = function () {
    throw new Error('indietro non disponibile');
  };
})();
