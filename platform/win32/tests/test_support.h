// Shared pieces of the process tests: the helper program, waiting for a file that another
// process writes, names no other test uses.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32.h"
#include "testsupport/TempFolder.h"
#include "testsupport/Files.h"
#include "testsupport/WaitUntil.h"

namespace testing_support {

inline std::string HelperPath() { return std::string(SUITE_TEST_BIN_DIR) + "/platform_test_helper"; }

using testsupport::ReadFile;

// Waits for a file another process writes (they write it whole, by rename); its content, or
// empty when it did not come.
inline std::string WaitForFile(const std::string& path, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const bool came =
      testsupport::WaitUntil([&] { return access(path.c_str(), F_OK) == 0; }, limit, std::chrono::milliseconds(5));
  return came ? ReadFile(path) : std::string();
}

// A mutex or mapping name no other test (or test run) uses.
inline std::wstring UniqueName(const std::wstring& what) {
  static int s_counter = 0;
  return L"platform-test " + what + L" " + std::to_wstring(getpid()) + L"-" + std::to_wstring(++s_counter);
}

// Starts the helper with the given arguments (a Windows command line after the program).
inline PROCESS_INFORMATION StartHelper(const std::wstring& arguments) {
  std::wstring line = L"\"" + win32::Utf8ToWide(HelperPath()) + L"\" " + arguments;
  STARTUPINFOW si{};
  si.cb = sizeof(si);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return pi;
  return pi;
}

inline void EndAndClose(PROCESS_INFORMATION& pi) {
  if (!pi.hProcess) return;
  TerminateProcess(pi.hProcess, 1);
  WaitForSingleObject(pi.hProcess, 60000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  pi = PROCESS_INFORMATION{};
}

inline std::wstring Quoted(const std::string& s) { return L"\"" + win32::Utf8ToWide(s) + L"\""; }

}  // namespace testing_support
