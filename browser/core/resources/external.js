// The page objects "v8/external". `windowexternal`: a page's own object is kept, also one it
// sets later, and gets the seven functions; `external` is replaced by an object with two.
// Each function passes exactly its declared parameters to the host.
(function () {
  function install(target) {
    target.ExportHtmlTableToExcel = function (strFileName, strData) { return native('ExportHtmlTableToExcel', [strFileName, strData]); };
    target.GetUserID = function (strUserID) { return native('GetUserID', [strUserID]); };
    target.SetOpenTitle = function (strTitle) { return native('SetOpenTitle', [strTitle]); };
    target.SetWindow = function (strOption) { return native('SetWindow', [strOption]); };
    target.SetFontSize = function (strFontSize) { return native('SetFontSize', [strFontSize]); };
    target.SaveString = function (strSave) { return native('SaveString', [strSave]); };
    target.GetString = function (strKey) { return native('GetString', [strKey]); };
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
    OnWebCallNativeJsCommon: function (strData) { return native('OnWebCallNativeJsCommon', [strData]); },
    OnClickEvent: function (strData) { return native('OnClickEvent', [strData]); }
  };
})();
