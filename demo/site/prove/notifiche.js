// The notification replacement as the page sees it: the constructor's checks, what each
// notification holds, and the address of the request that it sends to the shell.
(function () {
  'use strict';

  var PERCORSO = '/.quadrivia-guscio/notifica';
  // One notification at a time, further apart than the shell's notification limit.
  var PASSO_MS = 1200;

  // Each case: a name, and how it builds its notification.
  var CASI = [
    ['senza-titolo', function () { return new Notification(); }],
    ['testo-zero', function () { return new Notification('Zero', { body: 0 }); }],
    ['testo-vuoto', function () { return new Notification('Vuoto', { body: '' }); }],
    ['senza-opzioni', function () { return new Notification('Senza opzioni'); }],
    ['titolo-lungo', function () { return new Notification('T' + '0123456789'.repeat(13).slice(1)); }],
    ['testo-lungo', function () { return new Notification('Testo lungo', { body: 'abcdefghij'.repeat(31) }); }],
    ['titolo-astrale', function () {
      return new Notification('a'.repeat(119) + '\u{1F600}' + 'bbbbbbbbbb', { body: 'x' });
    }],
    ['testo-astrale', function () {
      return new Notification('Astrale', { body: 'b'.repeat(299) + '\u{1D11E}' + 'cccccccccc' });
    }],
    ['caratteri', function () {
      return new Notification('Prezzi & sconti = 10% + IVA', { body: 'a=1&b=2 + c d?e#f' });
    }],
    ['surrogati-soli', function () {
      return new Notification('a\uD800b', { body: '\uDC00x\uD83D' });
    }]
  ];

  function senzaNew() {
    var prima = prove.cornici(PERCORSO).length;
    try {
      Notification('Senza new');
      return { lanciato: false };
    } catch (errore) {
      return {
        lanciato: true,
        tipo: errore instanceof TypeError ? 'TypeError' : String(errore && errore.name),
        messaggio: errore.message,
        richieste: prove.cornici(PERCORSO).length - prima
      };
    }
  }

  function forma(n) {
    return {
      titolo: n.title,
      testo: n.body,
      gestori: [n.onclick, n.onclose, n.onerror, n.onshow],
      metodi: [typeof n.close, typeof n.addEventListener, typeof n.removeEventListener],
      chiusura: n.close()
    };
  }

  prove.esegui('notifiche', function () {
    var esito = {
      nativa: prove.nativa(window.Notification),
      permesso: Notification.permission,
      senzaNew: senzaNew(),
      casi: []
    };
    var catena = Promise.resolve();
    CASI.forEach(function (caso) {
      catena = catena.then(function () {
        var prima = prove.cornici(PERCORSO).length;
        var voce = { nome: caso[0] };
        try {
          Object.assign(voce, forma(caso[1]()));
        } catch (errore) {
          voce.errore = String(errore);
        }
        var nuove = prove.cornici(PERCORSO).slice(prima);
        voce.richieste = nuove.map(function (c) { return c.src; });
        esito.casi.push(voce);
        return prove.attendi(PASSO_MS);
      });
    });
    return catena.then(function () {
      // Every frame has been out for at least 2 s by now, except the last one.
      return prove.attendi(1500);
    }).then(function () {
      esito.cornici = prove.cornici(PERCORSO);
      return esito;
    });
  });
})();
