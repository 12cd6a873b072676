// The page side of the script bridge, run at document creation in the main frame before the
// page objects. `native(name, args)` carries one call of a page object to the host:
// SaveString and GetString answer at once, through the engine's prompt marked for the
// bridge (the host answers "s:<text>" or "i:<number>", or nothing for no value); every other
// call goes over the page's web channel, queued until the channel is up. Arguments that are
// not strings travel as empty texts.
var native = (function () {
  var MARKER = '@@MARKER@@';
  var ANSWERED_AT_ONCE = @@ANSWERED_AT_ONCE@@;
  // Kept from the start: a page that replaces window.prompt does not cut the bridge off.
  var prompt = window.prompt;
  var bridge = null;
  var waiting = [];

  if (window.qt && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      bridge = channel.objects.kwbridge;
      var queued = waiting;
      waiting = null;
      for (var i = 0; i < queued.length; ++i) bridge.invoke(queued[i][0], queued[i][1]);
    });
  }

  return function (name, args) {
    var texts = [];
    for (var i = 0; i < args.length; ++i) texts.push(typeof args[i] === 'string' ? args[i] : '');
    if (ANSWERED_AT_ONCE[name]) {
      var answer = prompt.call(window, MARKER + name, texts.length ? texts[0] : '');
      if (typeof answer !== 'string' || answer.length < 2) return undefined;
      return answer.charAt(0) === 'i' ? Number(answer.slice(2)) : answer.slice(2);
    }
    if (bridge) bridge.invoke(name, texts);
    else waiting.push([name, texts]);
    return undefined;
  };
})();
