// Notify requests written by hand: what arrives must be decoded and cleaned by the shell.
// They are spaced by more than a second, the shell's floor between notifications.
ponte.esegui('ponte-notifica', function () {
  var base = '/.quadrivia-guscio/notifica?';
  var lungo = new Array(122).join('a');  // 121 letters
  var richieste = [
    'titolo=Riunione+alle%0910&testo=Sala%E2%80%AEB%07piano++2&_=1',
    '%74itolo=Primo&titolo=&testo=Secondo%20vuoto&_=2',
    'titolo=' + lungo + '&testo=%FF%25zz&altro=ignorato'
  ];
  var passo = Promise.resolve();
  richieste.forEach(function (query) {
    passo = passo.then(function () {
      ponte.cornice(base + query);
      return ponte.attendi(1300);
    });
  });
  return passo.then(function () {
    // Not the bridge: a path that only looks like it goes to the server like any page.
    ponte.cornice('/.quadrivia-guscio/notifica/?titolo=Somiglia');
    return ponte.attendi(1000);
  }).then(function () {
    return { richieste: richieste.length };
  });
});
