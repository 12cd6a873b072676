#include "platform/win32/shell_execute.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include <cwchar>

namespace {

HINSTANCE Result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  if (operation && *operation && std::wcscmp(operation, L"open") != 0) return Result(SE_ERR_NOASSOC);
  if (!file || !*file) return Result(SE_ERR_FNF);
  QUrl url(QString::fromWCharArray(file), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return Result(SE_ERR_NOASSOC);
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return Result(SE_ERR_ACCESSDENIED);
  if (scheme != "mailto" && url.host().isEmpty()) return Result(SE_ERR_NOASSOC);
  return QDesktopServices::openUrl(url) ? Result(33) : Result(SE_ERR_FNF);
}
