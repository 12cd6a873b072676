#include "platform/win32/shell_execute.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>
#include <cstdio>
#include <string>

namespace {

HINSTANCE Result(UINT_PTR code) { return reinterpret_cast<HINSTANCE>(code); }

bool IsOpenVerb(LPCWSTR operation) { return !operation || std::wstring(operation) == L"open"; }

}  // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR, LPCWSTR, INT) {
  if (!file) return Result(SE_ERR_FNF);
  const QUrl url(QString::fromWCharArray(file), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!IsOpenVerb(operation) || !url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto"))) {
    // Only addresses go to the desktop: a file or program named here is never started.
    std::fprintf(stderr, "ShellExecuteW: refused %s\n", url.scheme().toUtf8().constData());
    return Result(SE_ERR_ACCESSDENIED);
  }
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || !QDesktopServices::openUrl(url))
    return Result(SE_ERR_NOASSOC);
  return Result(42);
}
