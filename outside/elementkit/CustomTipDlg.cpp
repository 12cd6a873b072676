// The modal tip: a message box with the tip's icon and an OK button.
#include "elementkit/ElementKit.h"
#include "outside/recorder/CallRecord.h"
#include "platform/win32.h"

int DoModalCustomTipDlg(const CStringW& text, const CStringW& title, HWND parent, KW_CUSTOM_TIP_ICON_TYPE icon) {
  UINT type = MB_OK;
  // Any other icon kind leaves a plain OK box with no icon.
  switch (icon) {
    case KW_CUSTOM_TIP_ICON_INFORMATION: type |= MB_ICONINFORMATION; break;
    case KW_CUSTOM_TIP_ICON_WARNING: type |= MB_ICONWARNING; break;
    case KW_CUSTOM_TIP_ICON_ERROR: type |= MB_ICONERROR; break;
    default: break;
  }
  const int answer = MessageBoxW(parent, text, title, type);
  // The call is noted only after the box has closed, so the record carries the button that closed
  // it.
  outside::CCallRecord("ElementKit", "DoModalCustomTipDlg")
      .Arg("text", text.Str())
      .Arg("title", title.Str())
      .Arg("icon", static_cast<int>(icon))
      .Arg("answer", answer)
      .Write();
  return answer;
}
