/*
 * Picks apart update URLs and checks host texts. GetHostFromUrl takes the authority between "://"
 * and the next "/", and HostWithoutPort strips a port or IPv6 brackets. GetHostIPs resolves that
 * host to IPv4 addresses joined by commas. IsValidHostName checks label syntax only, without any
 * lookup.
 */
#include "NetHost.h"

#include "platform/win32.h"
#include "platform/win32/winsock.h"

std::wstring GetHostFromUrl(const std::wstring& url) {
  const size_t scheme = url.find(L"://");
  if (scheme == std::wstring::npos) return {};
  const size_t start = scheme + 3;
  const size_t slash = url.find(L'/', start);
  if (slash == std::wstring::npos) return {};
  return url.substr(start, slash - start);
}

std::wstring HostWithoutPort(const std::wstring& hostAndPort) {
  if (!hostAndPort.empty() && hostAndPort[0] == L'[') {
    const size_t close = hostAndPort.find(L']');
    // "[::1]:8080" gives "::1"; a bracket that is never closed leaves the text unchanged.
    return close == std::wstring::npos ? hostAndPort : hostAndPort.substr(1, close - 1);
  }
  const size_t colon = hostAndPort.find(L':');
  // More than one colon: a bare IPv6 literal, which has no port.
  if (colon == std::wstring::npos || hostAndPort.find(L':', colon + 1) != std::wstring::npos) return hostAndPort;
  // "host:8080" gives "host".
  return hostAndPort.substr(0, colon);
}

bool IsValidHostName(const std::wstring& host) {
  if (host.empty() || host.size() > 253) return false;
  size_t labelStart = 0;
  for (size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == L'.') {
      const size_t length = i - labelStart;
      // The length test runs first, so an empty label ("a..b" or a trailing dot) returns before
      // host[labelStart] is read.
      if (length == 0 || length > 63) return false;
      // At a separator, host[i - 1] is the label's last character.
      if (host[labelStart] == L'-' || host[i - 1] == L'-') return false;
      labelStart = i + 1;
      continue;
    }
    const wchar_t c = host[i];
    // Only ASCII letters, digits and "-" pass, so an underscore or a non-ASCII name is refused.
    const bool allowed = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'-';
    if (!allowed) return false;
  }
  return true;
}

std::wstring GetHostIPs(const std::wstring& url) {
  const std::string host = win32::WideToUtf8(HostWithoutPort(GetHostFromUrl(url)));
  if (host.empty()) return {};
  addrinfo hints{};
  // Only IPv4 addresses are asked for, so a host's IPv6 addresses are not listed.
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return {};
  std::wstring ips;
  for (addrinfo* a = found; a; a = a->ai_next) {
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) continue;
    if (!ips.empty()) ips += L',';
    ips += win32::Utf8ToWide(text);
  }
  // The list is freed only after a successful lookup, the only case in which getaddrinfo allocates
  // it.
  freeaddrinfo(found);
  return ips;
}

bool IsIPv4Literal(const std::wstring& text) {
  const std::string narrow = win32::WideToUtf8(text);
  in_addr address{};
  if (inet_pton(AF_INET, narrow.c_str(), &address) != 1) return false;
  if (address.s_addr == INADDR_NONE) return false;
  char back[INET_ADDRSTRLEN] = {};
  // Requiring the printed form to equal the input accepts only text already in canonical dotted
  // form, such as 10.0.0.1.
  return inet_ntop(AF_INET, &address, back, sizeof back) && narrow == back;
}
