// Run in the core's own script world at the creation of each main-frame document: it tells
// the browser process, in console lines marked for it, that a document of a navigation has
// come and then the HTTP status of the response it came from, read back from the engine's
// HTTP cache (only from the cache: the engine sends no request for it, though a service worker
// of the page's own origin may answer it in the cache's place). A status the cache does not hold
// (a response marked no-store, a POST's, a file or data page) is 0, and so is one of a page
// whose content security policy forbids it to connect to its own origin. An engine error page
// (the connection failed) says so. The page's own scripts see neither this world nor the mark.
(function (mark) {
  var log = console.log;
  var id = Math.random().toString(36).slice(2) + Date.now().toString(36);
  function report(text) { log.call(console, mark + text); }
  if (location.protocol === 'chrome-error:') {
    report('error ' + id);
    return;
  }
  report('document ' + id);
  var answered = function (status) { report('status ' + id + ' ' + status); };
  try {
    fetch(location.href, {cache: 'only-if-cached', mode: 'same-origin', credentials: 'same-origin'})
        .then(function (response) { answered(response.status); }, function () { answered(0); });
  } catch (e) {
    answered(0);
  }
})('@@MARK@@');
