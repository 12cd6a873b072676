// Texts the browser window builds for the page and for its log.
//   ScriptCall(L"app.echo", L"a'b")  ->  app.echo('a\'b');
//   UrlForLog(L"http://h/p?token=1#x")  ->  http://h/p
//   UrlForLog(L"http://h/" + 5000 x L"p")  ->  the first 1024 characters + L"…"
//   DialogText(5000 x L"l")  ->  3000 x L"l" + L"…"
#pragma once

#include <string>

#include "KWBrowserCoreExport.h"

namespace kwcore {

// A function name the page may be asked to call: identifiers joined by dots ("echo",
// "app.ui.show"); nothing else, so the name cannot carry a statement of its own.
KWBROWSERCORE_API bool IsDottedIdentifier(const std::wstring& name);
// The argument as a single-quoted script string the page reads back unchanged: backslash,
// quotes, CR, LF, U+2028 and U+2029 escaped, and "</" written "<\/" so the text cannot end a
// script element.
KWBROWSERCORE_API std::wstring ScriptStringLiteral(const std::wstring& text);
// "function('argument');", or empty when the name is not a dotted identifier.
KWBROWSERCORE_API std::wstring ScriptCall(const std::wstring& function, const std::wstring& argument);
// What a script dialog (alert, confirm, prompt) shows of the page's text: at most
// kDialogTextLimit characters, then "…" when there was more. Browsers cut what a box shows; a
// page's text of any length would stall the box.
constexpr size_t kDialogTextLimit = 3000;
KWBROWSERCORE_API std::wstring DialogText(const std::wstring& message);
// A URL without its query and fragment, which may hold log-on tokens, and cut after
// kLoggedUrlLimit characters, then "…": a page may make its address as long as the engine
// allows (2 MB), as often as it likes, and each log line would carry it whole.
constexpr size_t kLoggedUrlLimit = 1024;
KWBROWSERCORE_API std::wstring UrlForLog(const std::wstring& url);

}  // namespace kwcore
