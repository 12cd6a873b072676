// The start-up's progress writer to an outside launcher: the launcher (a "#32770" window
// with a known title) creates a named file mapping that starts with LoaderProgressBlock; the
// shell opens it and writes its steps there. Under a debugger nothing is opened or written
// (every call counts as done).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/types.h"

// The first 520 bytes of the launcher's mapping. The writer increments nCounter first, then
// writes the step and text, then flushes: a reader that sees a new counter may read the step
// a moment later.
struct LoaderProgressBlock {
  int32_t nStep;
  int32_t nCounter;
  char16_t szText[256];  // UTF-16, with its terminating zero
};
static_assert(sizeof(LoaderProgressBlock) == 520, "the launcher's block layout");

class CNotifyLoader {
 public:
  CNotifyLoader() = default;
  virtual ~CNotifyLoader();
  CNotifyLoader(const CNotifyLoader&) = delete;
  CNotifyLoader& operator=(const CNotifyLoader&) = delete;

  // Opens the progress block of the launcher titled `launcherTitle` and writes step 1 (the
  // step count); a launcher that was found but whose block cannot be used is sent WM_CLOSE.
  // Non-zero when step 1 was written (or under a debugger).
  int Init(const std::wstring& launcherTitle, const std::wstring& mappingName);
  // Writes one step and its text (a text of more than 255 characters leaves the text field
  // empty); non-zero when written and flushed.
  int WriteProgress(int step, LPCWSTR text);

 private:
  int m_nResult = 0;
  int m_nStepCount = 8;
  HANDLE m_hMapping = nullptr;
  LoaderProgressBlock* m_pView = nullptr;
  std::wstring m_strMappingName;
  std::wstring m_strLauncherTitle;
};
