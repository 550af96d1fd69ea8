// Outside addresses go to the system's opener and the page stays; addresses the shell does
// not load are refused in frames and as download links too. (A file: address never gets as far as the shell: the
// engine itself refuses it to a page served over the network.)
ponte.esegui('ponte-navigazione', function () {
  var partenza = location.href;
  ponte.segui('https://ESTERNO.example.com');
  // Too close after the first: the opener's floor refuses it.
  ponte.segui('https://secondo.example.com/');
  return ponte.attendi(1800).then(function () {
    ponte.segui('mailto:anna@example.it?subject=Ciao%20Anna;%20%22prova%22&body=a&b');
    ponte.cornice('data:text/html,<p>incorporata</p>');
    ponte.cornice('about:blank#frammento');
    // A download link is asked of the filter first: a data: one never becomes a download.
    ponte.segui('data:text/plain,scaricato', true);
    return ponte.attendi(1500);
  }).then(function () {
    return { rimasta: location.href === partenza };
  });
});
