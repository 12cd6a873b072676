/*
 * Checks the verb, then parses the address strictly, and refuses with a Windows error code
 * anything but an http or https address with a host or a mailto address; only then, with a GUI
 * application running, does QDesktopServices::openUrl get it.
 */
#include "platform/win32/shell_execute.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QString>
#include <QUrl>

#include <cstdio>
#include <cwchar>

namespace {

HINSTANCE Result(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

HINSTANCE Refused(const char* why, INT_PTR code) {
  // Only addresses go to the desktop: a file or program named here is never started.
  std::fprintf(stderr, "ShellExecuteW: refused (%s)\n", why);
  return Result(code);
}

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  if (operation && *operation && std::wcscmp(operation, L"open") != 0) return Refused("verb", SE_ERR_NOASSOC);
  if (!file || !*file) return Result(SE_ERR_FNF);
  QUrl url(QString::fromWCharArray(file), QUrl::StrictMode);
  if (!url.isValid() || url.scheme().isEmpty()) return Refused("not an address", SE_ERR_NOASSOC);
  const QString scheme = url.scheme().toLower();
  if (scheme != "http" && scheme != "https" && scheme != "mailto") return Refused("scheme", SE_ERR_ACCESSDENIED);
  // mailto addresses have no host; web addresses must have one.
  if (scheme != "mailto" && url.host().isEmpty()) return Refused("no host", SE_ERR_NOASSOC);
  // The desktop's handlers need the GUI application.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return Result(SE_ERR_NOASSOC);
  // Values above 32 mean success, so 33 reports the hand-over.
  return QDesktopServices::openUrl(url) ? Result(33) : Result(SE_ERR_FNF);
}
