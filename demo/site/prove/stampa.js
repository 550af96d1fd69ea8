// print() hands the request to the shell and returns at once; two calls send two requests.
(function () {
  'use strict';

  var PERCORSO = '/.quadrivia-guscio/stampa';

  prove.esegui('stampa', function () {
    var nativa = prove.nativa(window.print);
    var durate = [];
    var risultati = [];
    for (var i = 0; i < 2; i += 1) {
      var prima = performance.now();
      risultati.push(window.print());
      durate.push(performance.now() - prima);
    }
    return prove.attendi(2600).then(function () {
      return {
        nativa: nativa,
        durate: durate,
        risultati: risultati.map(String),
        cornici: prove.cornici(PERCORSO)
      };
    });
  });
})();
