// The system's message texts: FormatMessageW allocates the text for the caller, who frees it
// with LocalFree; an unknown code has no text.
#include <gtest/gtest.h>

#include "platform/win32.h"

namespace {

TEST(SystemMessage, FormatMessageAllocatesTheTextOfACodeEndingInCrLfAndLocalFreeReleasesIt) {
  LPWSTR text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer, which
  // receives the allocated text.
  DWORD length =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED,
                     MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wstring(text), L"Access is denied.\r\n");
  // The returned count leaves out the terminator.
  EXPECT_EQ(length, wcslen(text));
  EXPECT_EQ(LocalFree(text), nullptr);

  // Every code the file calls report has a text.
  for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION,
                     ERROR_ALREADY_EXISTS, ERROR_DIR_NOT_EMPTY, ERROR_NOT_LOCKED, ERROR_FILE_INVALID}) {
    LPWSTR message = nullptr;
    // More than two characters means some text before the ending CR LF.
    EXPECT_GT(FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0,
                             reinterpret_cast<LPWSTR>(&message), 0, nullptr),
              2u)
        << code;
    LocalFree(message);
  }
}

TEST(SystemMessage, AnUnknownCodeHasNoTextAndACallersBufferMustHoldTheWholeText) {
  LPWSTR text = nullptr;
  // A code with no system message fails, sets ERROR_MR_MID_NOT_FOUND and leaves the pointer null.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x2BADBEEF, 0,
                           reinterpret_cast<LPWSTR>(&text), 0, nullptr),
            0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
  EXPECT_EQ(text, nullptr);

  wchar_t small[8] = L"unset";
  // The text needs 19 characters plus a terminator, so a buffer of eight fails with
  // ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, 8, nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  wchar_t enough[64];
  EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, enough, 64, nullptr), 19u);
  EXPECT_STREQ(enough, L"Access is denied.\r\n");
  // LocalFree of null returns null, as a successful free does.
  EXPECT_EQ(LocalFree(nullptr), nullptr);
}

}  // namespace
