// The page side of the script bridge, run at document creation in the main frame before the
// page objects. `native(name, args)` carries one call of a page object to the host:
// SaveString and GetString answer at once, through the engine's prompt marked for the
// bridge (the host answers "s:<text>" or "i:<number>", or nothing for no value); every other
// call goes over the page's web channel, queued until the channel is up. Arguments that are
// not strings travel as empty texts. A call whose texts are longer than the limit stays in
// the page: the host hears once that it was refused.
//
// The host hands the channel's transport (qt.webChannelTransport) to documents of trusted
// origins only, and may hand it, take it back or hand a new one while a document lives (as it
// learns where the page is): `qt` is watched, and each transport gets a channel of its own.
var native = (function () {
  var MARKER = '@@MARKER@@';
  var ANSWERED_AT_ONCE = @@ANSWERED_AT_ONCE@@;
  var LIMIT = @@CALL_LIMIT@@;
  // Kept from the start: a page that replaces window.prompt does not cut the bridge off.
  var prompt = window.prompt;
  var transport = null;
  var bridge = null;
  var waiting = [];
  var refusedTold = false;

  function send(call) {
    if (call[0] === null) bridge.refused(call[1], call[2]);
    else bridge.invoke(call[0], call[1]);
  }
  function use(next) {
    transport = next && typeof next === 'object' ? next : null;
    bridge = null;
    if (!transport) return;
    var mine = transport;
    new QWebChannel(mine, function (channel) {
      if (transport !== mine) return;
      bridge = channel.objects.kwbridge;
      var queued = waiting;
      waiting = [];
      for (var i = 0; i < queued.length; ++i) send(queued[i]);
    });
  }
  var qtObject = window.qt && typeof window.qt === 'object' ? window.qt : {};
  var given = qtObject.webChannelTransport;
  delete qtObject.webChannelTransport;
  window.qt = new Proxy(qtObject, {
    get: function (target, key) { return key === 'webChannelTransport' ? transport : target[key]; },
    set: function (target, key, value) {
      if (key === 'webChannelTransport') use(value);
      else target[key] = value;
      return true;
    },
    deleteProperty: function (target, key) {
      if (key === 'webChannelTransport') use(null);
      else delete target[key];
      return true;
    }
  });
  use(given);

  function queue(call) {
    if (bridge) send(call);
    else waiting.push(call);
  }

  return function (name, args) {
    var texts = [];
    var length = 0;
    for (var i = 0; i < args.length; ++i) {
      texts.push(typeof args[i] === 'string' ? args[i] : '');
      length += texts[i].length;
    }
    if (length > LIMIT) {
      if (!refusedTold) queue([null, name, length]);
      refusedTold = true;
      return undefined;
    }
    if (ANSWERED_AT_ONCE[name]) {
      var answer = prompt.call(window, MARKER + name, texts.length ? texts[0] : '');
      if (typeof answer !== 'string' || answer.length < 2) return undefined;
      return answer.charAt(0) === 'i' ? Number(answer.slice(2)) : answer.slice(2);
    }
    queue([name, texts]);
    return undefined;
  };
})();
