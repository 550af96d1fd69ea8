// Runs inside a frame of a suite page. An "offline" event here would show the connection
// notice if the shell's overlay had been set up in this frame.
(function () {
  'use strict';
  var s = document.createElement('script');
  s.src = '/prove/ispezione.js';
  s.onload = function () {
    var esito = window.ispeziona(window);
    window.dispatchEvent(new Event('offline'));
    setTimeout(function () {
      esito.avviso = document.querySelector('[data-quadrivia-guscio]') !== null;
      parent.postMessage({ dentro: esito }, location.origin);
    }, 300);
  };
  document.head.appendChild(s);
})();
