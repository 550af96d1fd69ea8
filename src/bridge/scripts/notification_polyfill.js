// Notification replacement: the web view has no notifications of its own, so the page's
// notifications and permission requests go to the shell as hidden-frame requests on
// reserved paths of the page's own origin, and the shell pushes the permission word back.
(function () {
  'use strict';

  if (location.origin !== '__ORIGINE__' || window !== window.top) {
    return;
  }

  var permesso = '__PERMESSO__';
  var attese = [];

  // The shell cancels the frame's navigation and never answers through it; the frame
  // only carries the address. The address is built on the page's own origin: a path
  // alone would follow a <base> element of the page to wherever it points.
  function chiedi(percorso, query) {
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.setAttribute('aria-hidden', 'true');
    frame.src = location.origin + percorso + '?' + query + (query !== '' ? '&' : '') + '_=' +
      Date.now();
    (document.body || document.documentElement).appendChild(frame);
    setTimeout(function () {
      frame.remove();
    }, 2000);
  }

  // The first n characters counted as code points: a surrogate pair is never split. A
  // lone surrogate, which would make encodeURIComponent throw, becomes U+FFFD.
  function taglia(testo, n) {
    var parti = [];
    for (var c of testo) {
      if (parti.length === n) {
        break;
      }
      var unita = c.charCodeAt(0);
      parti.push(c.length === 1 && unita >= 0xD800 && unita <= 0xDFFF ? '\uFFFD' : c);
    }
    return parti.join('');
  }

  // A page callback that throws must not keep the promise, or the requests waiting after
  // it, from settling; the error is still reported as uncaught, in a task of its own.
  function richiama(callback, parola) {
    if (typeof callback !== 'function') {
      return;
    }
    try {
      callback(parola);
    } catch (errore) {
      setTimeout(function () {
        throw errore;
      }, 0);
    }
  }

  function N(title, options) {
    if (!(this instanceof N)) {
      throw new TypeError("Failed to construct 'Notification'");
    }
    var titolo = String(title);
    var testo = options && options.body ? String(options.body) : '';
    this.title = titolo;
    this.body = testo;
    this.onclick = null;
    this.onclose = null;
    this.onerror = null;
    this.onshow = null;
    chiedi('__PERCORSO_NOTIFICA__',
      'titolo=' + encodeURIComponent(taglia(titolo, __MAX_TITOLO__)) +
      '&testo=' + encodeURIComponent(taglia(testo, __MAX_TESTO__)));
  }

  N.prototype.close = function () {};
  N.prototype.addEventListener = function () {};
  N.prototype.removeEventListener = function () {};

  Object.defineProperty(N, 'permission', {
    get: function () {
      return permesso;
    }
  });

  N.requestPermission = function (callback) {
    return new Promise(function (resolve) {
      if (permesso !== 'default') {
        resolve(permesso);
        richiama(callback, permesso);
        return;
      }
      attese.push(function (parola) {
        resolve(parola);
        richiama(callback, parola);
      });
      chiedi('__PERCORSO_PERMESSO__', '');
    });
  };

  // A value-only property: the page can neither replace, delete, redefine nor list it.
  Object.defineProperty(window, '__quadriviaGuscioPermesso', {
    value: function (p) {
      if (p !== 'granted' && p !== 'denied' && p !== 'default') {
        return;
      }
      permesso = p;
      if (p === 'default') {
        return;
      }
      var prese = attese;
      attese = [];
      for (var i = 0; i < prese.length; i += 1) {
        prese[i](p);
      }
    }
  });

  window.Notification = N;
})();
