// The common Find dialog: a modeless "#32770" window owned by hwndOwner, with the text, the
// match-case and whole-word boxes, the Up/Down direction, Find Next and Cancel. Find Next
// copies the text into lpstrFindWhat and sends the owner the registered message
// FINDMSGSTRINGW with the record (Flags: FR_FINDNEXT and the choices); Cancel (or closing)
// destroys the dialog, which sends the record once more with FR_DIALOGTERM. The dialog's
// procedure answers WM_COMMAND IDOK (Find Next) and IDCANCEL, so a subclass can drive it.
#pragma once

#include "platform/win32/types.h"

#define FINDMSGSTRINGW L"commdlg_FindReplace"

#define FR_DOWN 0x00000001
#define FR_WHOLEWORD 0x00000002
#define FR_MATCHCASE 0x00000004
#define FR_FINDNEXT 0x00000008
#define FR_REPLACE 0x00000010
#define FR_REPLACEALL 0x00000020
#define FR_DIALOGTERM 0x00000040
#define FR_NOUPDOWN 0x00000400
#define FR_NOMATCHCASE 0x00000800
#define FR_NOWHOLEWORD 0x00001000
#define FR_HIDEUPDOWN 0x00004000
#define FR_HIDEMATCHCASE 0x00008000
#define FR_HIDEWHOLEWORD 0x00010000

#define CDERR_DIALOGFAILURE 0xFFFF
#define FRERR_BUFFERLENGTHZERO 0x4001

typedef UINT_PTR (*LPFRHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagFINDREPLACEW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  DWORD Flags;
  LPWSTR lpstrFindWhat;
  LPWSTR lpstrReplaceWith;
  WORD wFindWhatLen;
  WORD wReplaceWithLen;
  LPARAM lCustData;
  LPFRHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
} FINDREPLACEW, *LPFINDREPLACEW;

// The dialog's handle, shown; nullptr with CommDlgExtendedError set when the record's size is
// wrong (CDERR_STRUCTSIZE), it has no owner window (CDERR_DIALOGFAILURE) or no text buffer
// (FRERR_BUFFERLENGTHZERO). The record must live as long as the dialog.
HWND FindTextW(LPFINDREPLACEW findReplace);

namespace win32 {
// Sets what CommDlgExtendedError answers on this thread (for the dialogs of the window layer).
void SetCommDlgError(DWORD error);
}  // namespace win32
