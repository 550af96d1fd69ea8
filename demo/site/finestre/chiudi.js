// Closes its own window a moment after it has loaded (and reported it).
(function () {
  'use strict';
  window.addEventListener('load', function () {
    setTimeout(function () { window.close(); }, 1000);
  });
})();
