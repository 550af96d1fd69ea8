// Downloads whose names clash with what is in Downloads, then two with one name requested
// together: each must land under a name of its own, beside what was there, and announce
// itself. They are spaced by more than a second, the floor between notifications.
ponte.esegui('ponte-scaricamenti', function () {
  var nomi = ['rapporto.pdf', 'rapporto (2).pdf', ' .profile '];
  var passo = Promise.resolve();
  nomi.forEach(function (nome) {
    passo = passo.then(function () {
      ponte.segui('/download?name=' + encodeURIComponent(nome), true);
      return ponte.attendi(1500);
    });
  });
  return passo.then(function () {
    // One frame each: a second navigation in the same frame would cancel the first.
    ponte.cornice('/download?copia=1&name=doppio.txt');
    ponte.cornice('/download?copia=2&name=doppio.txt');
    return ponte.attendi(1500);
  });
});
