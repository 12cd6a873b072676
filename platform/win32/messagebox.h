// MessageBoxW: a real modal dialog (Qt Widgets; a QApplication is made when the process
// has none, so a program that makes its own must do so before its first box). Headless runs: when
// PLATFORM_MESSAGEBOX_SCRIPT names a file, no dialog is shown and its non-empty lines answer the boxes in order, as
// result names ("IDOK", "IDYES", ...), across every process that reads the same script (the position is kept in
// "<script>.pos" under a lock); a box left without an answer returns 0. When PLATFORM_MESSAGEBOX_TRANSCRIPT names a
// file, every box is appended to it as one JSON line
// {"caption":…,"text":…,"type":<uType>,"answer":"IDYES"} (answer null when none).
#pragma once

#include <string>

#include "platform/win32/types.h"

#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_ABORTRETRYIGNORE 0x00000002L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_RETRYCANCEL 0x00000005L
#define MB_CANCELTRYCONTINUE 0x00000006L
#define MB_ICONHAND 0x00000010L
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040L
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x00000000L
#define MB_DEFBUTTON2 0x00000100L
#define MB_DEFBUTTON3 0x00000200L
#define MB_DEFBUTTON4 0x00000300L
#define MB_APPLMODAL 0x00000000L
#define MB_SYSTEMMODAL 0x00001000L
#define MB_TASKMODAL 0x00002000L
#define MB_SETFOREGROUND 0x00010000L
#define MB_TOPMOST 0x00040000L
#define MB_TYPEMASK 0x0000000FL
#define MB_ICONMASK 0x000000F0L
#define MB_DEFMASK 0x00000F00L

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace win32 {

// Modal dialogs follow the same script (CDialog::DoModal): whether PLATFORM_MESSAGEBOX_SCRIPT
// names a file; the script's next unused answer (0 when none is left); and the dialog's line
// in the transcript, {"dialog":<template id>,"title":…,"answer":"IDOK"} (answer null when none).
bool IsMessageBoxScripted();
int NextScriptedAnswer();
void NoteScriptedDialog(UINT templateId, LPCWSTR title, int answer);
// The next unused non-empty line (trimmed) of an answer script kept like the boxes' script
// (position in "<script>.pos", shared by processes); empty when none is left.
std::string NextAnswerLine(const std::string& script);

}  // namespace win32
