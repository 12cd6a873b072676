#include "UpgradePermission.h"

#include <limits>

#include "platform/win32.h"

namespace {

// The leading decimal digits of a piece; a number too long for 64 bits stays at the maximum
// rather than wrapping round into a smaller version.
long long LeadingNumber(const std::string& piece) {
  long long value = 0;
  for (char c : piece) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    if (value > (std::numeric_limits<long long>::max() - digit) / 10) return std::numeric_limits<long long>::max();
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

bool ParseVersionNumbers(const std::string& version, long long numbers[3]) {
  // Pieces end at "."; a trailing "." adds no piece and an empty text has none.
  int count = 0;
  size_t start = 0;
  while (start < version.size()) {
    size_t end = version.find('.', start);
    if (end == std::string::npos) end = version.size();
    if (count == 3) return false;
    numbers[count++] = LeadingNumber(version.substr(start, end - start));
    start = end + 1;
  }
  return count == 3;
}

bool IsLocalVersionNewer(const std::string& local, const std::string& server) {
  long long localNumbers[3], serverNumbers[3];
  if (!ParseVersionNumbers(local, localNumbers) || !ParseVersionNumbers(server, serverNumbers)) return false;
  for (int i = 0; i < 3; ++i)
    if (localNumbers[i] != serverNumbers[i]) return localNumbers[i] > serverNumbers[i];
  return false;
}

std::wstring EncodeQueryValue(const std::wstring& value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::wstring encoded;
  for (unsigned char c : win32::WideToUtf8(value)) {
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                            c == '_' || c == '.' || c == '~';
    if (unreserved) {
      encoded += static_cast<wchar_t>(c);
    } else {
      encoded += L'%';
      encoded += static_cast<wchar_t>(kHex[c >> 4]);
      encoded += static_cast<wchar_t>(kHex[c & 15]);
    }
  }
  return encoded;
}
