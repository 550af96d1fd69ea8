// The permission side of the notification replacement: the shell's function on the global
// object, the permission property and requestPermission with its waiting requests.
(function () {
  'use strict';

  var PERCORSO = '/.quadrivia-guscio/notifiche-permesso';
  var NOME = '__quadriviaGuscioPermesso';
  var caso = new URLSearchParams(location.search).get('caso') || 'pagina';

  function elencata() {
    for (var nome in window) {
      if (nome === NOME) {
        return true;
      }
    }
    return Object.keys(window).indexOf(NOME) !== -1 || window.propertyIsEnumerable(NOME);
  }

  function globale() {
    var originale = window[NOME];
    var d = Object.getOwnPropertyDescriptor(window, NOME);
    var assegnata;
    try {
      window[NOME] = function () {};
      assegnata = 'nessun errore';
    } catch (errore) {
      assegnata = errore.name;
    }
    return {
      tipo: typeof originale,
      descrittore: { writable: d.writable, enumerable: d.enumerable, configurable: d.configurable },
      assegnata: assegnata,
      impostata: Reflect.set(window, NOME, 1),
      cancellata: Reflect.deleteProperty(window, NOME),
      ridefinita: Reflect.defineProperty(window, NOME, { value: 2 }),
      elencata: elencata(),
      stessa: window[NOME] === originale
    };
  }

  function parole() {
    var visti = [{ parola: 'iniziale', permesso: Notification.permission }];
    ['GRANTED', 'granted ', 'Denied', 1, null, undefined, ['granted'], 'denied', 'default', 'granted']
      .forEach(function (parola) {
        window[NOME](parola);
        visti.push({ parola: String(parola), permesso: Notification.permission });
      });
    return visti;
  }

  function subito() {
    var prima = prove.cornici(PERCORSO).length;
    var richiamata = [];
    var promessa = Notification.requestPermission(function (p) {
      richiamata.push(p);
    });
    var sincrona = richiamata.slice();
    return promessa.then(function (p) {
      return { richiamata: sincrona, risolta: p, richieste: prove.cornici(PERCORSO).length - prima };
    });
  }

  // Two requests while the page's word is "default"; `diario` records callbacks and
  // resolutions in the order in which they happen.
  function dueRichieste(diario, primaRichiamata) {
    var promesse = [1, 2].map(function (n) {
      var richiamata = n === 1 && primaRichiamata ? primaRichiamata : function (p) {
        diario.push('richiamata-' + n + ':' + p);
      };
      return Notification.requestPermission(richiamata).then(function (p) {
        diario.push('promessa-' + n + ':' + p);
        return p;
      });
    });
    return promesse;
  }

  function inAttesa(promesse) {
    var stato = promesse.map(function () { return 'in attesa'; });
    promesse.forEach(function (promessa, i) {
      promessa.then(function (p) { stato[i] = p; });
    });
    // A few microtask turns let every settled promise run its handlers, while no task, and so
    // no word pushed by the shell, can come in between.
    var turni = Promise.resolve();
    for (var i = 0; i < 5; i += 1) {
      turni = turni.then(function () {});
    }
    return turni.then(function () { return stato.slice(); });
  }

  function conLimite(promessa, ms) {
    return Promise.race([promessa, prove.attendi(ms).then(function () { return 'scaduto'; })]);
  }

  function attese() {
    var prima = prove.cornici(PERCORSO).length;
    window[NOME]('default');
    var diario = [];
    var promesse = dueRichieste(diario);
    window[NOME]('default');
    return inAttesa(promesse).then(function (dopoDefault) {
      return conLimite(Promise.all(promesse), 10000).then(function (tutte) {
        return {
          dopoDefault: dopoDefault,
          risolte: tutte,
          diario: diario,
          richieste: prove.cornici(PERCORSO).slice(prima).map(function (c) { return c.src; }),
          permesso: Notification.permission
        };
      });
    });
  }

  // A callback that throws keeps neither its own promise nor the next request waiting.
  function richiamataCheLancia() {
    var erroriNonGestiti = [];
    window.addEventListener('error', function (evento) {
      erroriNonGestiti.push(evento.message);
    });
    window[NOME]('default');
    var diario = [];
    var promesse = dueRichieste(diario, function () {
      diario.push('richiamata-1:lancia');
      throw new Error('richiamata della pagina');
    });
    return conLimite(Promise.all(promesse), 10000).then(function (tutte) {
      return prove.attendi(100).then(function () {
        return { risolte: tutte, diario: diario, erroriNonGestiti: erroriNonGestiti };
      });
    });
  }

  if (caso === 'pagina') {
    prove.esegui('permesso-pagina', function () {
      var esito = { globale: globale(), parole: parole() };
      return subito().then(function (s) {
        esito.subito = s;
        return attese();
      }).then(function (a) {
        esito.attese = a;
        return richiamataCheLancia();
      }).then(function (r) {
        esito.lancia = r;
        return esito;
      });
    });
  } else {
    // Asked while the page is still loading: the word that the shell pushes after the load
    // ("default" while the user has not answered) must leave both requests waiting.
    var diario = [];
    var promesse = dueRichieste(diario);
    prove.esegui('permesso-guscio-prima', function () {
      return inAttesa(promesse).then(function (stato) {
        return { stato: stato, permesso: Notification.permission, diario: diario.slice(),
                 richieste: prove.cornici(PERCORSO).map(function (c) { return c.src; }) };
      });
    });
    Promise.all(promesse).then(function () {
      return prove.riferisci('permesso-guscio-dopo', { diario: diario, permesso: Notification.permission });
    });
  }
})();
