// The page objects "v8/external". `windowexternal`: a page's own object is kept, also one it
// sets later, and gets its functions; `external` is replaced by an object with its own. The
// wrappers come from the core's table of page functions (PageFunctions.h); each passes exactly
// its declared parameters to the host.
(function () {
  function install(target) {
@@WINDOWEXTERNAL_FUNCTIONS@@
    return target;
  }
  function isObject(value) { return !!value && (typeof value === 'object' || typeof value === 'function'); }

  var current = install(isObject(window.windowexternal) ? window.windowexternal : {});
  Object.defineProperty(window, 'windowexternal', {
    configurable: true,
    enumerable: true,
    get: function () { return current; },
    set: function (value) { current = isObject(value) ? install(value) : value; }
  });

  window.external = {
@@EXTERNAL_FUNCTIONS@@
  };
})();
