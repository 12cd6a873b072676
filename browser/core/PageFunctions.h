// The functions a page may call on its page objects `windowexternal` and `external`, in one
// table: their names, declared parameters and who answers them. Everything else is made from
// it or checked against it when it is compiled:
//   - the page objects' script (resources/external.js) gets its wrappers from it;
//   - the bridge's page side learns which calls the core answers at once;
//   - CV8Handler and CKWClientHandler each name the functions they carry out, and a
//     static_assert (CoversRoute) fails the build when one of them misses a function of its
//     route or names one of another;
//   - the bridge runs only functions of the table.
// A new page function is one row here and its handling where its route says.
#pragma once

#include <cstddef>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "KWBrowserCoreExport.h"

enum class PageObject { kWindowExternal, kExternal };

// Who answers a call.
enum class PageCallRoute {
  kAnsweredAtOnce,  // the core, inside the call: the page gets the value (CV8Handler)
  kIgnored,         // nobody: no value, nothing sent
  kPostedToHost,    // a process message to the page's client, which posts to the host (CKWClientHandler)
};

enum class PageFunctionId {
  kExportHtmlTableToExcel,
  kGetUserID,
  kSetOpenTitle,
  kSetWindow,
  kSetFontSize,
  kSaveString,
  kGetString,
  kOnWebCallNativeJsCommon,
  kOnClickEvent,
};

struct CPageFunction {
  PageFunctionId id;
  PageObject object;
  const wchar_t* name;
  // The declared parameters, comma-separated, as the page sees them ("strFileName,strData").
  const char* parameters;
  PageCallRoute route;
};

// clang-format off
inline constexpr CPageFunction kPageFunctions[] = {
  {PageFunctionId::kExportHtmlTableToExcel,  PageObject::kWindowExternal, L"ExportHtmlTableToExcel",  "strFileName,strData", PageCallRoute::kPostedToHost},
  {PageFunctionId::kGetUserID,               PageObject::kWindowExternal, L"GetUserID",               "strUserID",           PageCallRoute::kIgnored},
  {PageFunctionId::kSetOpenTitle,            PageObject::kWindowExternal, L"SetOpenTitle",            "strTitle",            PageCallRoute::kPostedToHost},
  {PageFunctionId::kSetWindow,               PageObject::kWindowExternal, L"SetWindow",               "strOption",           PageCallRoute::kIgnored},
  {PageFunctionId::kSetFontSize,             PageObject::kWindowExternal, L"SetFontSize",             "strFontSize",         PageCallRoute::kIgnored},
  {PageFunctionId::kSaveString,              PageObject::kWindowExternal, L"SaveString",              "strSave",             PageCallRoute::kAnsweredAtOnce},
  {PageFunctionId::kGetString,               PageObject::kWindowExternal, L"GetString",               "strKey",              PageCallRoute::kAnsweredAtOnce},
  {PageFunctionId::kOnWebCallNativeJsCommon, PageObject::kExternal,       L"OnWebCallNativeJsCommon", "strData",             PageCallRoute::kPostedToHost},
  {PageFunctionId::kOnClickEvent,            PageObject::kExternal,       L"OnClickEvent",            "strData",             PageCallRoute::kPostedToHost},
};
// clang-format on

namespace kwcore {

// The table's row of a function, or null for a name that is none.
KWBROWSERCORE_API const CPageFunction* FindPageFunction(std::wstring_view name);
// Every function's name.
KWBROWSERCORE_API std::set<std::wstring> PageFunctionNames();
// The number of declared parameters.
constexpr int ParameterCountOf(const CPageFunction& function) {
  int count = function.parameters[0] ? 1 : 0;
  for (const char* c = function.parameters; *c; ++c) count += *c == ',';
  return count;
}

// The page objects' script: `text` with "@@WINDOWEXTERNAL_FUNCTIONS@@" and
// "@@EXTERNAL_FUNCTIONS@@" replaced by one wrapper per function of that object, each passing
// exactly its declared parameters to `native`.
KWBROWSERCORE_API std::wstring PageObjectsScript(std::wstring text);
// A script object literal naming the functions answered at once: {"SaveString":true,...}.
KWBROWSERCORE_API std::wstring AnsweredAtOnceLiteral();

// True when `handlers` (entries with an `id`) names each function of `route` exactly once and
// no other function.
template <typename Entry, size_t N>
constexpr bool CoversRoute(const Entry (&handlers)[N], PageCallRoute route) {
  for (const CPageFunction& function : kPageFunctions) {
    int named = 0;
    for (const Entry& handler : handlers) named += handler.id == function.id ? 1 : 0;
    if (named != (function.route == route ? 1 : 0)) return false;
  }
  for (const Entry& handler : handlers) {
    bool known = false;
    for (const CPageFunction& function : kPageFunctions) known = known || function.id == handler.id;
    if (!known) return false;
  }
  return true;
}

constexpr bool RowsFollowTheIds() {
  for (size_t i = 0; i < std::size(kPageFunctions); ++i)
    if (static_cast<size_t>(kPageFunctions[i].id) != i) return false;
  return true;
}
static_assert(RowsFollowTheIds(), "kPageFunctions lists each PageFunctionId once, in the enumeration's order");

}  // namespace kwcore
