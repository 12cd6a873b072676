// The start-up's progress writer to an outside launcher (the launcher's window and its
// progress block in a named file mapping). The block's writing comes with the launcher work;
// until then no launcher is looked for and every write answers 0 (not reported).
#pragma once

#include <string>

#include "platform/win32/types.h"

class CNotifyLoader {
 public:
  CNotifyLoader() = default;
  virtual ~CNotifyLoader() = default;
  CNotifyLoader(const CNotifyLoader&) = delete;
  CNotifyLoader& operator=(const CNotifyLoader&) = delete;

  // Opens the progress block of the launcher titled `launcherTitle` and writes step 1;
  // non-zero when the step was written.
  int Init(const std::wstring& launcherTitle, const std::wstring& mappingName);
  // Writes one step and its text; non-zero when written.
  int WriteProgress(int step, LPCWSTR text);
};
