// A page that notifies steadily, a little slower than the shell's one notification a
// second, and reports how many it made.
ponte.esegui('ponte-ogni-secondo', function () {
  var volte = Number(new URLSearchParams(location.search).get('volte') || '10');
  var fatte = 0;
  return new Promise(function (fatto) {
    var timer = setInterval(function () {
      fatte += 1;
      new Notification('Promemoria ' + fatte, { body: 'una al secondo' });
      if (fatte >= volte) {
        clearInterval(timer);
        fatto({ notifiche: fatte });
      }
    }, 1100);
  });
});
