// The native side of the page objects: runs each call of a page-object function that the
// bridge lets through, as the table of page functions (PageFunctions.h) routes it: those
// answered at once (SaveString, GetString) here, ignored ones not at all, and every other
// function becomes a process message of the same name to the calling page's client.
//
// Saved texts are kept per origin of the calling frame: a text saved by one site is never
// handed to another.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CScriptValue.h"
#include "KWBrowserCoreExport.h"

class CAppRenderHandler;

class KWBROWSERCORE_API CV8Handler {
 public:
  explicit CV8Handler(std::shared_ptr<CAppRenderHandler> app);

  // True when the call was handled; `retval` then holds its value (undefined for none).
  // `exception` is never set. Runs on the engine's UI thread, inside a CScriptContext.
  bool Execute(const std::wstring& name, const CScriptValue& object, const std::vector<CScriptValue>& arguments,
               CScriptValue& retval, std::wstring& exception);

 private:
  bool SaveString(const std::vector<CScriptValue>& arguments, CScriptValue& retval);
  bool GetString(const std::vector<CScriptValue>& arguments, CScriptValue& retval);

  std::shared_ptr<CAppRenderHandler> m_pApp;
  std::map<std::wstring, std::wstring> m_strSaved;  // by origin
  const int m_nSaveResult = 0;
};
