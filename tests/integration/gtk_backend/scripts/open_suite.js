// As the start page does: probe the server without reading the answer, then replace
// the page with the server's address.
fetch(__SERVER__ + '/', {method: 'GET', mode: 'no-cors', cache: 'no-store', credentials: 'omit'})
  .then(() => location.replace(__SERVER__ + '/pagina'),
        (error) => { document.title = 'probe failed: ' + error; });
