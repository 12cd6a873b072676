/*
 * Generates, from the kPageFunctions table, the name lookups, the page objects' script and the
 * literal of functions answered at once; each walk follows the table's row order, so what it
 * writes follows that order too.
 */
#include "PageFunctions.h"

namespace kwcore {
namespace {

// Widens byte by byte, which holds for the ASCII parameter lists of the table.
std::wstring Widened(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// "function (a,b) { return native('name', [a,b]); }": exactly the declared parameters go.
std::wstring Wrapper(const CPageFunction& function) {
  const std::wstring parameters = Widened(function.parameters);
  return L"function (" + parameters + L") { return native('" + function.name + L"', [" + parameters + L"]); }";
}

void Replace(std::wstring& text, const std::wstring& placeholder, const std::wstring& by) {
  const size_t at = text.find(placeholder);
  // Only the first occurrence is replaced; a missing placeholder leaves the text as it was.
  if (at != std::wstring::npos) text.replace(at, placeholder.size(), by);
}

}  // namespace

const CPageFunction* FindPageFunction(std::wstring_view name) {
  for (const CPageFunction& function : kPageFunctions)
    if (name == function.name) return &function;
  return nullptr;
}

std::set<std::wstring> PageFunctionNames() {
  std::set<std::wstring> names;
  for (const CPageFunction& function : kPageFunctions) names.insert(function.name);
  return names;
}

std::wstring PageObjectsScript(std::wstring text) {
  std::wstring windowexternal, external;
  for (const CPageFunction& function : kPageFunctions) {
    // A windowexternal row becomes an assignment line, and an external row becomes a property line
    // ending in a comma.
    if (function.object == PageObject::kWindowExternal)
      windowexternal += L"    target." + std::wstring(function.name) + L" = " + Wrapper(function) + L";\n";
    else external += L"    " + std::wstring(function.name) + L": " + Wrapper(function) + L",\n";
  }
  Replace(text, L"@@WINDOWEXTERNAL_FUNCTIONS@@\n", windowexternal);
  Replace(text, L"@@EXTERNAL_FUNCTIONS@@\n", external);
  return text;
}

std::wstring AnsweredAtOnceLiteral() {
  std::wstring literal;
  for (const CPageFunction& function : kPageFunctions) {
    if (function.route != PageCallRoute::kAnsweredAtOnce) continue;
    // The separator goes before every entry but the first: two rows give {'SaveString': true,
    // 'GetString': true}.
    literal += (literal.empty() ? L"" : L", ") + (L"'" + std::wstring(function.name) + L"': true");
  }
  return L"{" + literal + L"}";
}

}  // namespace kwcore
