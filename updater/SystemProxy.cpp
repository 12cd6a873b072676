/*
 * Derives the proxy address from the first non-empty proxy variable of the environment, reduced to
 * host and port.
 */
#include "SystemProxy.h"

#include <cstdlib>

#include "platform/win32.h"

namespace {

std::string FirstProxyVariable() {
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY"}) {
    const char* value = std::getenv(name);
    // A variable that is set but empty is skipped, so the next name in the list is tried.
    if (value && *value) return value;
  }
  return {};
}

std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

std::wstring GetIEProxy() {
  std::string proxy = Trimmed(FirstProxyVariable());
  const size_t scheme = proxy.find("://");
  if (scheme != std::string::npos) proxy.erase(0, scheme + 3);
  // User information never becomes part of the address (which is logged).
  const size_t at = proxy.rfind('@', proxy.find('/'));
  if (at != std::string::npos) proxy.erase(0, at + 1);
  const size_t slash = proxy.find('/');
  if (slash != std::string::npos) proxy.erase(slash);
  return win32::Utf8ToWide(proxy);
}
