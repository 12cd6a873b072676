// The main window's remembered position, per program, in the user's WindowPos.ini.
#include <string>

#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "platform/win32.h"

namespace {

std::wstring PositionFile() { return misckit::UserStateFile(L"WindowPos.ini"); }

int ReadInt(const std::wstring& file, const std::wstring& section, const wchar_t* key, bool& ok) {
  long long value = 0;
  if (!misckit::ParseInt(misckit::IniText(file, section.c_str(), key), value) || value < INT32_MIN || value > INT32_MAX)
    ok = false;
  return static_cast<int>(value);
}

}  // namespace

namespace WINDOW_POS {

bool IsMainWindowPosRember() {
  std::wstring value;
  return !(GeneralConfigOper::GetGeneralConfig(L"WINDOW_POS", L"RememberMainWindowPos", value) && value == L"false");
}

POS_INFO GetMainWindowSavedPos() {
  POS_INFO info{};
  try {
    std::wstring file = PositionFile();
    if (file.empty()) return info;
    std::wstring section = misckit::ProgramKey();
    if (misckit::IniKeyNames(file, section).empty()) return info;
    bool ok = true;
    int saved = ReadInt(file, section, L"Saved", ok);
    int maximized = ReadInt(file, section, L"Maximized", ok);
    int dpi = ReadInt(file, section, L"DPI", ok);
    RECT rect{ReadInt(file, section, L"Left", ok), ReadInt(file, section, L"Top", ok),
              ReadInt(file, section, L"Right", ok), ReadInt(file, section, L"Bottom", ok)};
    // A maximised window may have no normal rectangle yet; any other must be a real one.
    bool rectOk = maximized || (rect.right > rect.left && rect.bottom > rect.top);
    if (!ok || dpi <= 0 || !rectOk) {
      misckit::LogLine(L"the saved window position in " + file + L" is not usable");
      return info;
    }
    info.bSaved = saved ? 1 : 0;
    info.bMaximized = maximized ? 1 : 0;
    info.nDPI = dpi;
    info.rcWindow = rect;
  } catch (...) {
    info = POS_INFO{};
  }
  return info;
}

void SaveMainWindowPos(HWND window, bool maximized, int dpi) {
  try {
    std::wstring file = PositionFile();
    if (file.empty()) return;
    RECT rect{};
    if (maximized) {
      // The maximised rectangle is the work area: the normal one saved before is kept.
      POS_INFO before = GetMainWindowSavedPos();
      rect = before.bSaved ? before.rcWindow : RECT{};
    } else if (!GetWindowRect(window, &rect)) {
      misckit::LogLine(L"no rectangle for the window whose position is to be saved");
      return;
    }
    // One write of the whole section: a window being dragged saves on every move.
    std::wstring entries;
    auto add = [&](const wchar_t* key, long value) { entries += key + (L"=" + std::to_wstring(value)) + L'\0'; };
    add(L"Saved", 1);
    add(L"Maximized", maximized ? 1 : 0);
    add(L"DPI", dpi);
    add(L"Left", rect.left);
    add(L"Top", rect.top);
    add(L"Right", rect.right);
    add(L"Bottom", rect.bottom);
    entries += L'\0';
    if (!WritePrivateProfileSectionW(misckit::ProgramKey().c_str(), entries.c_str(), file.c_str()))
      misckit::LogLine(L"cannot save the window position in " + file);
  } catch (...) {}
}

}  // namespace WINDOW_POS
