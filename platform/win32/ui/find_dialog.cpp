// The common Find dialog over the window layer: a "#32770" window whose controls are Qt
// widgets; its procedure does what the buttons ask and reports to the owner.
#include "platform/win32/find_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <algorithm>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/file_dialog.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/window.h"

namespace {

// The property under which the dialog window keeps the caller's FINDREPLACEW pointer. Only the
// pointer is stored, so the record must outlive the dialog.
const wchar_t kRecordProp[] = L"FindDialog.Record";

// Returns null before FindTextW sets the property and after WM_DESTROY removes it; the procedure
// then only forwards to DefWindowProcW.
LPFINDREPLACEW RecordOf(HWND hwnd) { return static_cast<LPFINDREPLACEW>(GetPropW(hwnd, kRecordProp)); }

// Finds a child by the object name BuildControls gave it. If a name there changes, the lookup
// returns null and the matching choice is silently dropped.
template <class T>
T* Control(HWND hwnd, const char* name) {
  QWidget* widget = win32::WidgetFromHandle(hwnd);
  return widget ? widget->findChild<T*>(name) : nullptr;
}

void Notify(LPFINDREPLACEW record) {
  // The registered message number is looked up once and reused. SendMessageW waits for the owner,
  // so the owner reads the record before the dialog changes it again.
  static const UINT s_findMsg = RegisterWindowMessageW(FINDMSGSTRINGW);
  SendMessageW(record->hwndOwner, s_findMsg, 0, reinterpret_cast<LPARAM>(record));
}

// Find Next: the text into the record's buffer (cut to it), the choices into its flags.
void FindNext(HWND hwnd, LPFINDREPLACEW record) {
  auto* text = Control<QLineEdit>(hwnd, "text");
  if (!text || text->text().isEmpty()) return;
  // wFindWhatLen counts the terminator, so a length of 5 keeps at most 4 characters. FindTextW
  // refuses 0, so the subtraction cannot wrap.
  std::wstring what = text->text().toStdWString().substr(0, record->wFindWhatLen - 1u);
  what.copy(record->lpstrFindWhat, what.size());
  record->lpstrFindWhat[what.size()] = L'\0';
  // Only the bits the dialog owns are reset here; any other flags the caller set pass through
  // unchanged.
  DWORD flags = record->Flags & ~(FR_DOWN | FR_WHOLEWORD | FR_MATCHCASE | FR_FINDNEXT | FR_DIALOGTERM);
  auto* down = Control<QRadioButton>(hwnd, "down");
  auto* matchCase = Control<QCheckBox>(hwnd, "matchCase");
  auto* wholeWord = Control<QCheckBox>(hwnd, "wholeWord");
  if (down && down->isChecked()) flags |= FR_DOWN;
  if (matchCase && matchCase->isChecked()) flags |= FR_MATCHCASE;
  if (wholeWord && wholeWord->isChecked()) flags |= FR_WHOLEWORD;
  record->Flags = flags | FR_FINDNEXT;
  Notify(record);
}

LRESULT CALLBACK FindDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LPFINDREPLACEW record = RecordOf(hwnd);
  // IDOK arrives from the Find Next button's click handler set up in BuildControls.
  if (record && msg == WM_COMMAND && LOWORD(wParam) == IDOK) {
    FindNext(hwnd, record);
    return 0;
  }
  if (record && msg == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    DestroyWindow(hwnd);
    return 0;
  }
  // The property is removed first, so later messages no longer reach the record. The owner then
  // sees FR_DIALOGTERM without FR_FINDNEXT.
  if (record && msg == WM_DESTROY) {
    RemovePropW(hwnd, kRecordProp);
    record->Flags = (record->Flags & ~FR_FINDNEXT) | FR_DIALOGTERM;
    Notify(record);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The controls in a grid that follows the font's metrics; the window grows to hold them.
void BuildControls(HWND hwnd, LPFINDREPLACEW record) {
  QWidget* dialog = win32::WidgetFromHandle(hwnd);
  if (!dialog) return;
  DWORD flags = record->Flags;
  auto* label = new QLabel(QStringLiteral("Find what:"), dialog);
  auto* text = new QLineEdit(QString::fromWCharArray(record->lpstrFindWhat), dialog);
  text->setObjectName("text");
  text->setMinimumWidth(160);
  label->setBuddy(text);
  auto* findNext = new QPushButton(QStringLiteral("Find Next"), dialog);
  findNext->setObjectName("findNext");
  // Find Next starts disabled for empty text and follows later edits through the textChanged
  // connection. FindNext still checks for empty text itself.
  findNext->setEnabled(!text->text().isEmpty());
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
  cancel->setObjectName("cancel");
  auto* wholeWord = new QCheckBox(QStringLiteral("Match whole word only"), dialog);
  wholeWord->setObjectName("wholeWord");
  wholeWord->setChecked(flags & FR_WHOLEWORD);
  wholeWord->setEnabled(!(flags & FR_NOWHOLEWORD));
  wholeWord->setVisible(!(flags & FR_HIDEWHOLEWORD));
  auto* matchCase = new QCheckBox(QStringLiteral("Match case"), dialog);
  matchCase->setObjectName("matchCase");
  matchCase->setChecked(flags & FR_MATCHCASE);
  matchCase->setEnabled(!(flags & FR_NOMATCHCASE));
  matchCase->setVisible(!(flags & FR_HIDEMATCHCASE));
  auto* up = new QRadioButton(QStringLiteral("Up"), dialog);
  up->setObjectName("up");
  auto* down = new QRadioButton(QStringLiteral("Down"), dialog);
  down->setObjectName("down");
  (flags & FR_DOWN ? down : up)->setChecked(true);
  for (QRadioButton* button : {up, down}) {
    button->setEnabled(!(flags & FR_NOUPDOWN));
    button->setVisible(!(flags & FR_HIDEUPDOWN));
  }

  auto* grid = new QGridLayout(dialog);
  grid->setContentsMargins(10, 10, 10, 10);
  grid->addWidget(label, 0, 0);
  grid->addWidget(text, 0, 1, 1, 2);
  grid->addWidget(findNext, 0, 3);
  grid->addWidget(wholeWord, 1, 0, 1, 2);
  grid->addWidget(cancel, 1, 3);
  grid->addWidget(matchCase, 2, 0, 1, 2);
  auto* direction = new QHBoxLayout();
  direction->addWidget(up);
  direction->addWidget(down);
  grid->addLayout(direction, 2, 2, 1, 2);
  grid->setColumnStretch(1, 1);
  const QSize needed = grid->sizeHint();
  // The window is never made smaller than the 360 by 130 it was created with. Its position,
  // z-order and activation are left as they were.
  SetWindowPos(hwnd, nullptr, 0, 0, std::max(360, needed.width()), std::max(130, needed.height()),
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);

  QObject::connect(text, &QLineEdit::textChanged, findNext,
                   [findNext](const QString& now) { findNext->setEnabled(!now.isEmpty()); });
  // Clicks are sent as WM_COMMAND, so they take the same path through FindDialogProc as commands
  // sent by other code.
  QObject::connect(findNext, &QPushButton::clicked, [hwnd] { SendMessageW(hwnd, WM_COMMAND, IDOK, 0); });
  QObject::connect(cancel, &QPushButton::clicked, [hwnd] { SendMessageW(hwnd, WM_COMMAND, IDCANCEL, 0); });
  text->setFocus();
}

}  // namespace

HWND FindTextW(LPFINDREPLACEW record) {
  // Cleared first so that a successful call leaves no error from an earlier one.
  win32::SetCommDlgError(0);
  if (!record || record->lStructSize != sizeof(FINDREPLACEW)) {
    win32::SetCommDlgError(CDERR_STRUCTSIZE);
    return nullptr;
  }
  if (!record->hwndOwner || !IsWindow(record->hwndOwner)) {
    win32::SetCommDlgError(CDERR_DIALOGFAILURE);
    return nullptr;
  }
  if (!record->lpstrFindWhat || record->wFindWhatLen == 0) {
    win32::SetCommDlgError(FRERR_BUFFERLENGTHZERO);
    return nullptr;
  }
  HWND hwnd = CreateWindowExW(0, L"#32770", L"Find", WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                              360, 130, record->hwndOwner, nullptr, nullptr, nullptr);
  if (!hwnd) {
    win32::SetCommDlgError(CDERR_DIALOGFAILURE);
    return nullptr;
  }
  // The property must exist before the procedure is swapped in, because FindDialogProc reads it on
  // every message. The controls are built afterwards, once both are in place.
  SetPropW(hwnd, kRecordProp, record);
  SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FindDialogProc));
  BuildControls(hwnd, record);
  ShowWindow(hwnd, SW_SHOW);
  // The dialog is modeless: this returns at once, and results reach the owner through the
  // registered message.
  return hwnd;
}
