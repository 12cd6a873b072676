// The Find dialog: a "#32770" window owned by its owner, whose Find Next reports the text and
// the choices to the owner with the registered message, and whose end reports FR_DIALOGTERM.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "testsupport/ui/TestWindows.h"

namespace {

// One FINDMSGSTRING notice as the owner got it: the flags, the find text copied at that moment
// (the record's buffer changes later), and the lParam so a test can compare it with the caller's
// record.
struct SNotice {
  DWORD flags;
  std::wstring text;
  LPARAM record;
};
// OwnerProc appends to this in arrival order; each test clears it first.
std::vector<SNotice> g_notices;

// The registered number is looked up by name on each call; the same string gives the same number
// within a session, so it matches the number the dialog posts. Every other message goes to
// DefWindowProcW.
LRESULT CALLBACK OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == RegisterWindowMessageW(FINDMSGSTRINGW)) {
    auto* record = reinterpret_cast<LPFINDREPLACEW>(lParam);
    // The text is read from the caller's buffer up to its terminating null.
    g_notices.push_back({record->Flags, record->lpstrFindWhat, lParam});
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The class name is made once per process, so a second call reuses the class already registered
// (the repeated RegisterClassExW fails and its result is ignored).
HWND MakeOwner() {
  static const std::wstring s_cls = testsupport::UniqueName(L"FindOwner");
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = OwnerProc;
  wc.lpszClassName = s_cls.c_str();
  RegisterClassExW(&wc);
  return CreateWindowExW(0, s_cls.c_str(), L"owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
}

// Looks a control up by object name under the widget behind the dialog handle; nullptr when no
// child of that type has that name. The handle is expected to have a widget.
template <class T>
T* ControlOf(HWND dialog, const char* name) {
  return win32::WidgetFromHandle(dialog)->findChild<T*>(name);
}

TEST(FindDialog, FindNextReportsTextAndChoicesAndTheEndIsReportedOnce) {
  g_notices.clear();
  HWND owner = MakeOwner();
  WCHAR what[80] = L"old";
  FINDREPLACEW record{};
  record.lStructSize = sizeof(record);
  record.hwndOwner = owner;
  record.lpstrFindWhat = what;
  record.wFindWhatLen = 6;  // room for five characters
  // FR_HIDEWHOLEWORD hides the whole-word box and comes back in every reported flags value;
  // FR_DOWN picks the Down radio button.
  record.Flags = FR_DOWN | FR_HIDEWHOLEWORD;
  // The dialog is modeless: the handle comes back at once and notices reach the owner later.
  HWND dialog = FindTextW(&record);
  ASSERT_TRUE(dialog);
  WCHAR cls[16];
  // Sixteen characters hold "#32770" and its null.
  GetClassNameW(dialog, cls, 16);
  EXPECT_STREQ(cls, L"#32770");
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
  EXPECT_TRUE(IsWindowVisible(dialog));
  auto* text = ControlOf<QLineEdit>(dialog, "text");
  ASSERT_TRUE(text);
  EXPECT_EQ(text->text(), "old") << "the buffer's text is offered again";
  // isVisibleTo asks whether the box would show when the dialog does, so the answer does not hang
  // on the dialog being on screen.
  EXPECT_FALSE(ControlOf<QCheckBox>(dialog, "wholeWord")->isVisibleTo(win32::WidgetFromHandle(dialog)));
  EXPECT_TRUE(ControlOf<QRadioButton>(dialog, "down")->isChecked());
  // Every shown text fits its control (the window's font decides the room).
  QWidget* window = win32::WidgetFromHandle(dialog);
  // Lets pending layout run before sizes are read.
  QApplication::processEvents();
  for (QWidget* control : window->findChildren<QWidget*>())
    if (control->isVisibleTo(window) && !qobject_cast<QLineEdit*>(control)) {
      EXPECT_GE(control->width(), control->sizeHint().width()) << control->metaObject()->className();
      // Each shown control also lies wholly inside the dialog's rectangle.
      EXPECT_TRUE(window->rect().contains(control->geometry())) << control->metaObject()->className();
    }

  // Nine characters, of which only the five that fit wFindWhatLen 6 (less the null) reach the
  // owner.
  text->setText(QStringLiteral("价格 table"));
  // First notice: FR_FINDNEXT added to the starting flags; match case is still off.
  ControlOf<QPushButton>(dialog, "findNext")->click();
  ControlOf<QCheckBox>(dialog, "matchCase")->setChecked(true);
  ControlOf<QRadioButton>(dialog, "up")->setChecked(true);
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // what a subclass or hook sends for Enter
  text->clear();
  // With empty text Find Next is disabled, and the IDOK that follows must be ignored too, so only
  // two notices exist.
  EXPECT_FALSE(ControlOf<QPushButton>(dialog, "findNext")->isEnabled());
  SendMessageW(dialog, WM_COMMAND, IDOK, 0);  // nothing to find: no notice
  ASSERT_EQ(g_notices.size(), 2u);
  EXPECT_EQ(g_notices[0].flags, static_cast<DWORD>(FR_FINDNEXT | FR_DOWN | FR_HIDEWHOLEWORD));
  EXPECT_EQ(g_notices[0].text, L"价格 ta") << "cut to the buffer";
  EXPECT_EQ(g_notices[0].record, reinterpret_cast<LPARAM>(&record));
  // Up instead of Down drops FR_DOWN; the checked box adds FR_MATCHCASE.
  EXPECT_EQ(g_notices[1].flags, static_cast<DWORD>(FR_FINDNEXT | FR_MATCHCASE | FR_HIDEWHOLEWORD));

  // Cancel destroys the dialog and sends exactly one more notice, marked as the end and not as a
  // search.
  ControlOf<QPushButton>(dialog, "cancel")->click();
  EXPECT_FALSE(IsWindow(dialog));
  ASSERT_EQ(g_notices.size(), 3u);
  EXPECT_TRUE(g_notices[2].flags & FR_DIALOGTERM);
  EXPECT_FALSE(g_notices[2].flags & FR_FINDNEXT);

  // Closing from the caption goes the same way (IDCANCEL, then the end).
  HWND second = FindTextW(&record);
  // The same record serves a second dialog.
  ASSERT_TRUE(second);
  SendMessageW(second, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(second));
  ASSERT_EQ(g_notices.size(), 4u);
  EXPECT_TRUE(g_notices[3].flags & FR_DIALOGTERM);
  DestroyWindow(owner);
}

// Each step breaks one field and restores the previous one, so every failure has a single cause,
// named by CommDlgExtendedError.
TEST(FindDialog, ARecordWithoutSizeOwnerOrBufferIsRefused) {
  HWND owner = MakeOwner();
  WCHAR what[8] = L"";
  FINDREPLACEW record{};
  // One byte short of the record.
  record.lStructSize = sizeof(record) - 1;
  record.hwndOwner = owner;
  record.lpstrFindWhat = what;
  record.wFindWhatLen = 8;
  EXPECT_FALSE(FindTextW(&record));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  record.lStructSize = sizeof(record);
  record.hwndOwner = nullptr;
  EXPECT_FALSE(FindTextW(&record));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_DIALOGFAILURE));
  record.hwndOwner = owner;
  // A zero length is refused even though the buffer pointer is valid.
  record.wFindWhatLen = 0;
  EXPECT_FALSE(FindTextW(&record));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FRERR_BUFFERLENGTHZERO));
  DestroyWindow(owner);
}

}  // namespace
