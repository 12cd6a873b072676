/*
 * Implements the common save dialog. GetSaveFileNameW checks the structure, reads the offered path
 * from lpstrFile, and asks either the answer script or a Qt file dialog. It then writes the chosen
 * path, its name and extension offsets, and its file title back into the caller's buffers.
 * Failures record a code in the thread-local t_dialogError; CommDlgExtendedError reports it, and
 * SetCommDlgError lets other dialogs set it.
 */
#include "platform/win32/file_dialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/win32/find_dialog.h"
#include "platform/win32/messagebox.h"
#include "platform/win32/paths.h"
#include "platform/win32/text.h"

namespace {

thread_local DWORD t_dialogError = 0;

const char* ScriptPath() {
  const char* script = std::getenv("PLATFORM_FILEDIALOG_SCRIPT");
  // An empty variable counts as unset.
  return script && *script ? script : nullptr;
}

// The answer of the next script line: the offered path, a chosen one, or cancelled (false).
bool ScriptedChoice(const std::string& script, const std::wstring& offered, std::wstring* chosen) {
  std::string line = win32::NextAnswerLine(script);
  if (line.empty() || line == "IDCANCEL") return false;
  *chosen = line == "IDOK" ? offered : win32::Utf8ToWide(line);
  return true;
}

bool DialogChoice(const OPENFILENAMEW& ofn, const std::wstring& offered, std::wstring* chosen) {
  if (!QCoreApplication::instance()) {
    static int s_argc = 1;
    static char s_name[] = "filedialog";
    static char* s_argv[] = {s_name, nullptr};
    new QApplication(s_argc, s_argv);  // kept for the process, as the program's own would be
  }
  // A process that already runs a QCoreApplication without widgets cannot show the dialog, so the
  // choice is refused.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
    std::fprintf(stderr, "GetSaveFileNameW: the process runs a non-widget Qt application\n");
    return false;
  }
  QString start = QString::fromStdString(win32::ToNativePath(offered));
  // A bare file name is placed in the initial folder: offered out.txt with initial folder D starts
  // at D/out.txt. A path that has a folder keeps its own.
  if (ofn.lpstrInitialDir && *ofn.lpstrInitialDir && QFileInfo(start).fileName() == start)
    start = QString::fromStdString(win32::ToNativePath(std::wstring(ofn.lpstrInitialDir))) + "/" + start;
  QFileDialog dialog(nullptr, ofn.lpstrTitle ? QString::fromWCharArray(ofn.lpstrTitle) : QString(), start);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile(start);
  if (!(ofn.Flags & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  *chosen = win32::FromNativePath(dialog.selectedFiles().first().toUtf8().toStdString());
  return true;
}

WORD NameOffset(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  return static_cast<WORD>(slash == std::wstring::npos ? 0 : slash + 1);
}

WORD ExtensionOffset(const std::wstring& path) {
  size_t dot = path.find_last_of(L'.');
  // For dir/x.txt the name starts at 4, and the dot at 5 gives 6. For a.b/c the dot lies in the
  // folder part, so the result is 0.
  return static_cast<WORD>(dot == std::wstring::npos || dot < NameOffset(path) ? 0 : dot + 1);
}

}  // namespace

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn) {
  // Cleared first, so a cancelled dialog reports 0.
  t_dialogError = 0;
  if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEW)) {
    t_dialogError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) {
    t_dialogError = CDERR_INITIALIZATION;
    return FALSE;
  }
  // wcsnlen keeps the read within nMaxFile when the buffer holds no terminator.
  std::wstring offered(ofn->lpstrFile, wcsnlen(ofn->lpstrFile, ofn->nMaxFile));
  std::wstring chosen;
  const char* script = ScriptPath();
  if (!(script ? ScriptedChoice(script, offered, &chosen) : DialogChoice(*ofn, offered, &chosen))) return FALSE;
  // The path and its terminator must both fit. With nMaxFile 10, a 12-character path fails with a
  // needed length of 13.
  if (chosen.size() >= ofn->nMaxFile) {
    // Windows puts the needed length in the buffer's first two bytes.
    WORD needed = static_cast<WORD>(chosen.size() + 1);
    std::memcpy(ofn->lpstrFile, &needed, sizeof(needed));
    t_dialogError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  chosen.copy(ofn->lpstrFile, chosen.size());
  ofn->lpstrFile[chosen.size()] = L'\0';
  ofn->nFileOffset = NameOffset(chosen);
  ofn->nFileExtension = ExtensionOffset(chosen);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    // The title is cut to nMaxFileTitle - 1 characters to leave room for the terminator.
    std::wstring name = chosen.substr(ofn->nFileOffset).substr(0, ofn->nMaxFileTitle - 1);
    name.copy(ofn->lpstrFileTitle, name.size());
    ofn->lpstrFileTitle[name.size()] = L'\0';
  }
  return TRUE;
}

DWORD CommDlgExtendedError() { return t_dialogError; }

namespace win32 {
void SetCommDlgError(DWORD error) { t_dialogError = error; }
}  // namespace win32
