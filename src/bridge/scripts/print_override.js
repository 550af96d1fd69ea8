// Print replacement: print() asks the shell, which prints the whole window under its own
// rate limit. A hidden frame carries the request; the shell cancels its navigation and
// prints on its own time, so print() returns at once.
(function () {
  'use strict';

  if (location.origin !== '__ORIGINE__') {
    return;
  }

  window.print = function () {
    var frame = document.createElement('iframe');
    frame.style.display = 'none';
    frame.setAttribute('aria-hidden', 'true');
    // On the page's own origin, whatever a <base> element of the page says.
    frame.src = location.origin + '__PERCORSO_STAMPA__' + '?' + Date.now();
    (document.body || document.documentElement).appendChild(frame);
    setTimeout(function () {
      frame.remove();
    }, 2000);
  };
})();
