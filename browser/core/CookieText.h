// The texts of the global cookie calls: a value as it is stored (escaped), the names a host
// asks for (a JSON text) and the answer it gets (compact JSON).
//
//   EscapeCookieValue(L"x y&z")                       -> "x%20y%26z"
//   IsCookieName("sid") -> true, IsCookieName("a;b") -> false
//   ParseCookieNames(R"({"cookies":["sid","lang"]})", names)  -> true, names {"sid","lang"}
//   BuildCookieResultJson({"sid"}, {{"sid","1"}})    -> {"cookies":[{"key":"sid","value":"1"}]}
#pragma once

#include <map>
#include <string>
#include <vector>

#include "KWBrowserCoreExport.h"

namespace kwcore {

// The longest escaped value kept; a longer one is stored empty.
constexpr size_t kMaxEscapedCookieValue = 2083;
// The longest domain a cookie URL is built for ("http://" + domain fits 260 characters).
constexpr size_t kMaxCookieDomain = 252;
// The longest cookie line the engine parses (name, value and attributes as the store gets
// them); a longer one is dropped without a word.
constexpr size_t kMaxCookieLine = 4096;

// The value's UTF-8 bytes: letters, digits and !%'()*-./:_~ kept, every other byte as "%xx"
// in lower case; empty when the result would be longer than kMaxEscapedCookieValue.
KWBROWSERCORE_API std::string EscapeCookieValue(const std::wstring& value);
// RFC 6265's token: one or more visible US-ASCII characters, none of the separators
// ()<>@,;:\"/[]?={} (a ";" or "=" would start another cookie or attribute). Names with the
// prefixes "__Secure-" and "__Host-" (in any case) are refused too: the engine keeps them only for secure
// cookies, which the core never sets.
KWBROWSERCORE_API bool IsCookieName(const std::string& name);
// RFC 6265's cookie-octets: visible US-ASCII except the blank, '"', ',', ';' and '\'.
// Every escaped value is one (or empty).
KWBROWSERCORE_API bool IsCookieValue(const std::string& value);
// True for a domain a cookie URL can be made of: not empty, at most kMaxCookieDomain
// characters, and no character that would end the host part of a URL ("/", "?", "#", "@",
// "\"), a blank or control character, or a ";" or "=" (in the cookie's domain attribute they
// would end it and start another attribute, so the store would keep nothing).
KWBROWSERCORE_API bool IsPlainCookieDomain(const std::wstring& domain);
// Fills `names` with the string items of the "cookies" array of a JSON object; true when it
// names at least one. Other items are skipped.
KWBROWSERCORE_API bool ParseCookieNames(const std::string& json, std::vector<std::string>& names);
// {"cookies":[{"key":..,"value":..},...]}: one element per requested name found, in request
// order, a name asked twice answered twice.
KWBROWSERCORE_API std::string BuildCookieResultJson(const std::vector<std::string>& names,
                                                    const std::map<std::string, std::string>& found);
// {"cookies":[]}
KWBROWSERCORE_API std::string MakeEmptyCookieResult();

}  // namespace kwcore
