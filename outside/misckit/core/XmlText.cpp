// XML settings read by element path.
#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "platform/win32.h"

// Answers true only when the whole file parsed. On a null path, a parse error or an exception, the
// document is left empty, so later queries give empty text.
bool LoadXMLDocument(pugi::xml_document& document, LPCWSTR path) {
  try {
    document.reset();
    if (!path) return false;
    pugi::xml_parse_result result = document.load_file(win32::ToNativePath(std::wstring(path)).c_str());
    if (result) return true;
    // pugixml keeps what it parsed before the error: a half-read file must not answer queries.
    document.reset();
    misckit::LogLine(win32::FormatW(L"cannot read the XML file %s: %S (at byte %lld)", path, result.description(),
                                    static_cast<long long>(result.offset)));
    return false;
  } catch (...) {
    document.reset();
    return false;
  }
}

// path names elements separated by '/', such as L"Config/Server/Host", starting from the document.
// The answer is the text of the first matching element, and it is empty when the path is null or
// empty or any step is missing.
std::wstring QueryXMLText(const pugi::xml_document& document, LPCWSTR path) {
  try {
    if (!path || !*path) return std::wstring();
    std::string elementPath = win32::WideToUtf8(path);
    pugi::xml_node element = document.first_element_by_path(elementPath.c_str(), '/');
    if (!element) return std::wstring();
    return win32::Utf8ToWide(element.child_value());
  } catch (...) {
    return std::wstring();
  }
}
