// One download of the name in the page's query, through a link with a download attribute,
// each time the page loads: a reload asks for the same file again.
ponte.esegui('ponte-scarica', function () {
  var nome = new URLSearchParams(location.search).get('nome') || 'prova.txt';
  ponte.segui('/download?name=' + encodeURIComponent(nome), true);
  return { nome: nome };
});
