/*
 * Opens the outside launcher's shared progress block, writes start-up steps into it, and unmaps
 * and closes it when the object is destroyed. Init finds the launcher window by class and title,
 * opens the named mapping only then, rejects a view smaller than the block, and writes step 1 with
 * the step count as its text. WriteProgress then bumps the counter, sets the step and text, and
 * flushes. Under a debugger, Init and WriteProgress report success and the destructor releases
 * nothing.
 */
#include "CNotifyLoader.h"

#include <cstring>

#include "platform/win32.h"

namespace {

constexpr wchar_t kLauncherClass[] = L"#32770";

}  // namespace

CNotifyLoader::~CNotifyLoader() {
  if (IsDebuggerPresent()) return;
  if (m_pView) UnmapViewOfFile(m_pView);
  if (m_hMapping && m_hMapping != INVALID_HANDLE_VALUE) CloseHandle(m_hMapping);
}

int CNotifyLoader::Init(const std::wstring& launcherTitle, const std::wstring& mappingName) {
  // The count is fixed at 8 whatever the caller plans, so step 1 always carries the text "8".
  m_nStepCount = 8;
  m_strLauncherTitle = launcherTitle;
  m_strMappingName = mappingName;
  if (IsDebuggerPresent()) {
    m_nResult = 1;
    return m_nResult;
  }
  m_nResult = 0;
  if (FindWindowW(kLauncherClass, m_strLauncherTitle.c_str())) {
    // Not inherited: the shell's children have no business with the launcher's block.
    m_hMapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, m_strMappingName.c_str());
    void* view = m_hMapping ? MapViewOfFile(m_hMapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, 0) : nullptr;
    // A mapping shorter than the block would fault at the first write past its end.
    if (view && GetMappedViewSize(view) < sizeof(LoaderProgressBlock)) {
      UnmapViewOfFile(view);
      view = nullptr;
    }
    m_pView = static_cast<LoaderProgressBlock*>(view);
    if (m_pView) m_nResult = WriteProgress(1, std::to_wstring(m_nStepCount).c_str());
  }
  if (m_nResult == 0) {
    HWND launcher = FindWindowW(kLauncherClass, m_strLauncherTitle.c_str());
    if (launcher) PostMessageW(launcher, WM_CLOSE, 0, 0);  // a launcher that cannot be reached
  }
  return m_nResult;
}

int CNotifyLoader::WriteProgress(int step, LPCWSTR text) {
  if (IsDebuggerPresent()) return 1;
  if (!m_hMapping || !m_pView) return 0;
  m_pView->nCounter += 1;
  m_pView->nStep = step;
  std::u16string utf16 = win32::WideToUtf16(text ? text : L"");
  // The size counts UTF-16 units, so a character outside the basic plane takes two. At most 255
  // units fit, because the terminator needs the 256th.
  if (utf16.size() < 256) {
    std::memcpy(m_pView->szText, utf16.c_str(), (utf16.size() + 1) * sizeof(char16_t));
  } else {
    std::memset(m_pView->szText, 0, sizeof(m_pView->szText));
  }
  return FlushViewOfFile(m_pView, sizeof(LoaderProgressBlock));
}
