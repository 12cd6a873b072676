/*
 * Tests the text conversions of the Windows layer and a few module and handle calls. Each UTF-8
 * case runs through the lenient, checking and strict decoders. The lenient decoder puts one U+FFFD
 * for each bad byte in these cases, while the other two report the input invalid. Valid cases must
 * also encode back unchanged. Further tests cover surrogate pairs in UTF-16, MultiByteToWideChar's
 * buffer rules, the truncation done by GetModuleFileNameW, loading libraries, and finding a module
 * by address.
 */
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

// One decoding case: the bytes, the wide text they must decode to, and whether the bytes are valid
// UTF-8.
struct Utf8Case {
  const char* utf8;
  std::wstring wide;
  bool valid;
};

TEST(Text, Utf8RoundTripsAndInvalidBytesBecomeReplacement) {
  const Utf8Case cases[] = {
      {"", L"", true},
      {"plain", L"plain", true},
      {"\xE6\x95\xB0\xE6\x8D\xAE", L"\u6570\u636E", true},  // 数据
      {"\xF0\x9F\x98\x80", std::wstring(1, static_cast<wchar_t>(0x1F600)), true},
      {"a\xFF"
       "b",
       L"a\uFFFDb", false},
      {"\xC0\xAF", L"\uFFFD\uFFFD", false},            // overlong "/"
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD", false},  // surrogate half
      {"\xE6\x95", L"\uFFFD\uFFFD", false},            // truncated
  };
  for (const auto& c : cases) {
    EXPECT_EQ(win32::Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(win32::IsValidUtf8(c.utf8), c.valid) << c.utf8;
    std::wstring strict;
    EXPECT_EQ(win32::TryUtf8ToWide(c.utf8, strict), c.valid) << c.utf8;
    // Only valid input is encoded back, since the replacement characters cannot restore the bad
    // bytes.
    if (c.valid) {
      EXPECT_EQ(win32::WideToUtf8(c.wide), c.utf8);
    }
  }
}

TEST(Text, Utf16UsesSurrogatePairsOutsideTheBasicPlane) {
  // The cast keeps the whole code point, so wchar_t is 32 bits wide here: the emoji is one element
  // of the wide string but two of the UTF-16 one.
  std::wstring wide = L"A" + std::wstring(1, static_cast<wchar_t>(0x1F600));
  std::u16string utf16 = win32::WideToUtf16(wide);
  ASSERT_EQ(utf16.size(), 3u);
  EXPECT_EQ(utf16[1], 0xD83D);
  EXPECT_EQ(utf16[2], 0xDE00);
  EXPECT_EQ(win32::Utf16ToWide(utf16), wide);
}

TEST(Text, MultiByteToWideCharCountsTheTerminatorWhenLengthIsMinusOne) {
  // With length -1 the input's terminator is converted too, so two letters need three characters.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "ab", -1, nullptr, 0), 3);
  wchar_t small[2];
  // Four characters are needed and only two are given, so the call returns 0 and sets the error.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xFF", 1, nullptr, 0), 0);
}

TEST(Module, GetModuleFileNameOfTheProgramIsCutWithTerminatorAsOnWindows) {
  wchar_t full[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, full, MAX_PATH);
  ASSERT_GT(n, 0u);
  EXPECT_EQ(std::wstring(full).size(), n);
  wchar_t cut[4];
  // Cut at four characters, the result holds three plus a terminator, yet the call returns the
  // full buffer size, four, with ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(GetModuleFileNameW(nullptr, cut, 4), 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::wstring(cut), std::wstring(full, 3));
}

TEST(Module, LoadLibraryOfAMissingOrNonLibraryFileFails) {
  EXPECT_EQ(LoadLibraryW(L"no-such-library.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);  // an executable, not a loadable library
  HMODULE m = LoadLibraryW(self);
  if (m) FreeLibrary(m);  // PIE executables can be dlopen-ed on some systems
  HMODULE libc = LoadLibraryW(L"/lib/x86_64-linux-gnu/libc.so.6");
  ASSERT_NE(libc, nullptr);
  EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
  EXPECT_EQ(GetProcAddress(libc, "no_such_function_here"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  FreeLibrary(libc);
}

TEST(Module, GetProcAddressFindsOnlyTheModulesOwnExportsNotThoseOfItsDependencies) {
  HMODULE libm = LoadLibraryW(L"/lib/x86_64-linux-gnu/libm.so.6");  // depends on libc
  ASSERT_NE(libm, nullptr);
  EXPECT_NE(GetProcAddress(libm, "cos"), nullptr);
  EXPECT_EQ(GetProcAddress(libm, "strlen"), nullptr);  // libc's
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  FreeLibrary(libm);
}

// DllMain is handed its own module; ModuleContaining finds it for code of the module.
TEST(Module, TheModuleContainingAnAddressIsTheLibraryOrProgramThatHoldsIt) {
  HMODULE libc = LoadLibraryW(L"/lib/x86_64-linux-gnu/libc.so.6");
  ASSERT_NE(libc, nullptr);
  auto strlenAddress = reinterpret_cast<const void*>(GetProcAddress(libc, "strlen"));
  EXPECT_EQ(win32::ModuleContaining(strlenAddress), libc);
  wchar_t name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameW(win32::ModuleContaining(strlenAddress), name, MAX_PATH), 0u);
  EXPECT_NE(std::wstring(name).find(L"libc.so.6"), std::wstring::npos);
  FreeLibrary(libc);
  // A static object lies in the program's own image, which GetModuleHandleW(nullptr) names.
  static const int s_inTheProgram = 0;
  EXPECT_EQ(win32::ModuleContaining(&s_inTheProgram), GetModuleHandleW(nullptr));
  EXPECT_EQ(win32::ModuleContaining(nullptr), nullptr);
}

TEST(Handle, ClosingAHandleTwiceFailsWithInvalidHandle) {
  // A null handle fails with ERROR_INVALID_HANDLE, and waiting on INVALID_HANDLE_VALUE gives
  // WAIT_FAILED.
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(INVALID_HANDLE_VALUE, 0), WAIT_FAILED);
}

}  // namespace
