#include "qshellkit/QBaseFunc.h"

#include <QCryptographicHash>

#include "platform/mfc.h"

namespace {

// The version the system reports (GetVersionExW), not Qt's idea of it: Qt reports no Windows
// version at all off Windows.
bool isWindows10OrLater() {
  OSVERSIONINFOW info = {};
  info.dwOSVersionInfoSize = sizeof(info);
  return GetVersionExW(&info) && info.dwMajorVersion >= 10;
}

double screenScaleFactor() {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi / 96.0;
}

}  // namespace

namespace QBaseFunc {

QString md5(const QString& text) {
  return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

bool isSetFontPerferHinting() {
  static const bool s_windows10 = isWindows10OrLater();
  static const double s_scale = screenScaleFactor();
  return s_windows10 && s_scale > 1;
}

}  // namespace QBaseFunc
