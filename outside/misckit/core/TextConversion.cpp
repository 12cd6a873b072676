// Narrow texts of the outside libraries to wide text: UTF-8, or GB18030 (the superset of
// GBK and GB2312 in which the market data names stocks), through the C library's iconv.
#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "MiscKit.h"
#include "platform/win32.h"

namespace {

// Decodes GB18030. Strict: false on any byte sequence that is not GB18030 (out untouched).
// Lenient: each such sequence becomes U+FFFD and decoding goes on.
bool DecodeGb18030(const std::string& bytes, std::wstring& out, bool lenient) {
  iconv_t converter = iconv_open("WCHAR_T", "GB18030");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  // Every GB18030 sequence (1, 2 or 4 bytes) is one character.
  std::vector<wchar_t> buffer(bytes.size() + 1);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* outStart = reinterpret_cast<char*>(buffer.data());
  char* outPos = outStart;
  size_t outLeft = buffer.size() * sizeof(wchar_t);
  bool ok = true;
  while (inLeft > 0) {
    if (iconv(converter, &in, &inLeft, &outPos, &outLeft) != static_cast<size_t>(-1)) break;
    if (!lenient || (errno != EILSEQ && errno != EINVAL)) {
      ok = false;
      break;
    }
    wchar_t replacement = 0xFFFD;
    std::memcpy(outPos, &replacement, sizeof(replacement));
    outPos += sizeof(replacement);
    outLeft -= sizeof(replacement);
    if (errno == EINVAL) break;  // cut short at the end
    ++in;
    --inLeft;
  }
  iconv_close(converter);
  if (!ok) return false;
  out.assign(buffer.data(), static_cast<size_t>(outPos - outStart) / sizeof(wchar_t));
  return true;
}

}  // namespace

std::wstring CBaseFunc::AtoW(const std::string& text) {
  try {
    std::wstring wide;
    if (win32::TryUtf8ToWide(text, wide)) return wide;
    if (DecodeGb18030(text, wide, true)) return wide;
    return win32::Utf8ToWide(text);
  } catch (...) {
    return std::wstring();
  }
}

bool GB2312ToUnicode(const char* text, wchar_t*& out) {
  out = nullptr;
  try {
    if (!text) return false;
    std::wstring wide;
    if (!DecodeGb18030(text, wide, false)) return false;
    out = new wchar_t[wide.size() + 1];
    std::wmemcpy(out, wide.c_str(), wide.size() + 1);
    return true;
  } catch (...) {
    delete[] out;
    out = nullptr;
    return false;
  }
}
