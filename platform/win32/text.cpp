/*
 * Converts between UTF-8, wide strings (one wchar_t per code point) and UTF-16. DecodeUtf8 and
 * EncodeUtf8 do the per-character work. The lenient converters put U+FFFD in place of anything
 * that does not decode or is not a Unicode scalar value. The Try variants stop at the first such
 * item and leave the output untouched. MultiByteToWideChar and WideCharToMultiByte wrap these with
 * the Windows buffer rules: a zero destination length asks for the needed size, and a short buffer
 * fails with nothing written.
 */
#include "platform/win32/text.h"

#include <cstring>

#include "platform/win32/errors.h"

namespace win32 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Scalar values leave out the surrogate range, so a lone surrogate held in a wchar_t is never
// decoded or encoded as text.
bool IsScalar(char32_t c) { return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF); }

// Decodes one code point at `i`; returns false on an invalid or truncated sequence
// (then `i` moves past one byte).
bool DecodeUtf8(std::string_view s, size_t& i, char32_t& out) {
  unsigned char b0 = static_cast<unsigned char>(s[i]);
  int len;
  char32_t cp;
  if (b0 < 0x80) {
    out = b0;
    ++i;
    return true;
  } else if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    ++i;
    return false;
  }
  // A lead byte whose sequence would run past the end counts as one bad byte, and the caller
  // resumes at the next byte.
  if (i + len > s.size()) {
    ++i;
    return false;
  }
  // Worked example: for E2 82 AC the lead gives len 3 and cp 2, the first continuation makes 0x82,
  // and the second makes 0x20AC.
  for (int k = 1; k < len; ++k) {
    unsigned char b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    cp = (cp << 6) | (b & 0x3F);
  }
  // This is the smallest value each length may carry, and anything below it is an overlong form.
  // For example, C0 80 decodes to 0 with len 2 and is rejected.
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || !IsScalar(cp)) {
    ++i;
    return false;
  }
  i += len;
  out = cp;
  return true;
}

// Expects a scalar value, and both wide-to-UTF-8 callers check this first. For example, 0x20AC
// takes the three-byte branch and gives E2 82 AC.
void EncodeUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::wstring Utf8ToWide(std::string_view utf8) {
  std::wstring out;
  out.reserve(utf8.size());
  // Each failed decode moves one byte and adds one U+FFFD, so "A\xFFB" becomes A, U+FFFD, B.
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    out += static_cast<wchar_t>(DecodeUtf8(utf8, i, c) ? c : kReplacement);
  }
  return out;
}

bool TryUtf8ToWide(std::string_view utf8, std::wstring& out) {
  std::wstring result;
  result.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    if (!DecodeUtf8(utf8, i, c)) return false;
    result += static_cast<wchar_t>(c);
  }
  // The output is assigned only here, so a failure leaves the caller's string as it was.
  out = std::move(result);
  return true;
}

bool IsValidUtf8(std::string_view utf8) {
  for (size_t i = 0; i < utf8.size();) {
    char32_t c;
    if (!DecodeUtf8(utf8, i, c)) return false;
  }
  return true;
}

uint64_t StableHash(std::string_view bytes) {
  // Each byte is xored in and then multiplied by the prime, so empty input returns this starting
  // value unchanged.
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string WideToUtf8(std::wstring_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (wchar_t w : wide) {
    char32_t c = static_cast<char32_t>(w);
    EncodeUtf8(IsScalar(c) ? c : kReplacement, out);
  }
  return out;
}

bool TryWideToUtf8(std::wstring_view wide, std::string& out) {
  std::string result;
  result.reserve(wide.size());
  for (wchar_t w : wide) {
    char32_t c = static_cast<char32_t>(w);
    if (!IsScalar(c)) return false;
    EncodeUtf8(c, result);
  }
  out = std::move(result);
  return true;
}

std::u16string WideToUtf16(std::wstring_view wide) {
  std::u16string out;
  out.reserve(wide.size());
  for (wchar_t w : wide) {
    char32_t c = static_cast<char32_t>(w);
    if (!IsScalar(c)) c = kReplacement;
    // Code points above the BMP split into a surrogate pair. For U+1F600: 0x1F600 - 0x10000 =
    // 0xF600, whose top ten bits 0x3D give D83D and whose low ten bits 0x200 give DE00.
    if (c >= 0x10000) {
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

std::wstring Utf16ToWide(std::u16string_view utf16) {
  std::wstring out;
  out.reserve(utf16.size());
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    // A pair is joined only when a high surrogate is directly followed by a low one. Any other
    // unit in the surrogate range becomes U+FFFD, including a high surrogate at the very end.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

}  // namespace win32

namespace {

bool SupportedCodePage(UINT codePage) { return codePage == CP_ACP || codePage == CP_UTF8; }

// Windows rule: a length of -1 means "up to and including the terminator".
template <class Ch>
size_t SourceLength(const Ch* src, int srcLen) {
  // With -1 the terminator is counted too: "ab" gives 3, so the converted output ends in a null
  // unit and the return value counts it.
  if (srcLen >= 0) return static_cast<size_t>(srcLen);
  size_t n = 0;
  while (src[n]) ++n;
  return n + 1;
}

}  // namespace

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  // Both accepted code pages decode as UTF-8; the code page is only checked.
  if (!SupportedCodePage(codePage) || !src || srcLen == 0 || dstLen < 0 || (dstLen > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string_view in(src, SourceLength(src, srcLen));
  std::wstring out;
  if (flags & MB_ERR_INVALID_CHARS) {
    if (!win32::TryUtf8ToWide(in, out)) {
      SetLastError(1113);  // ERROR_NO_UNICODE_TRANSLATION
      return 0;
    }
  } else {
    out = win32::Utf8ToWide(in);
  }
  // A zero dstLen asks for the needed length and leaves dst untouched.
  if (dstLen == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstLen)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // No terminator is written beyond what the source length included.
  std::memcpy(dst, out.data(), out.size() * sizeof(wchar_t));
  return static_cast<int>(out.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR,
                        LPBOOL usedDefaultChar) {
  if (!SupportedCodePage(codePage) || !src || srcLen == 0 || dstLen < 0 || (dstLen > 0 && !dst)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  std::string out = win32::WideToUtf8(std::wstring_view(src, SourceLength(src, srcLen)));
  if (dstLen == 0) return static_cast<int>(out.size());
  if (out.size() > static_cast<size_t>(dstLen)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return static_cast<int>(out.size());
}
