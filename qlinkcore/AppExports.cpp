// The Qt application inside the MFC process, and the configuration folder, font file and
// skins: forwarded to QShellKit.
#include <QCoreApplication>
#include <QDebug>

#include <exception>

#include "qlinkcore/QLinkCore.h"
#include "qshellkit/AppPaths.h"
#include "qshellkit/CKWPaletteLoad.h"
#include "qshellkit/QMfcApp.h"

extern "C" {

QLINKCORE_EXPORT int initQtApp(CWinApp* app) {
  if (!app) {
    qDebug() << "Error: MFC application pointer is null";
    return -1;
  }
  try {
    if (QCoreApplication::instance()) {
      qDebug() << "Qt application already exists";
      // The host's own application (the shells make one before any window) gets QMfcApp's
      // filters, so MFC's idle time and pre-translation reach the Qt windows as they would.
      QMfcApp::carryInto(app);
      return 0;
    }
    QMfcApp::instance(app);
    qDebug() << "QMfcApp initialized successfully";
    return 0;
  } catch (const std::exception& e) {
    qDebug() << "Exception in initialize:" << e.what();
    return -3;
  } catch (...) {
    qDebug() << "Unknown exception in initialize";
    return -4;
  }
}

QLINKCORE_EXPORT int runQtApp(CWinApp* app) {
  if (!app) {
    qDebug() << "Error: MFC application pointer is null in runEventLoop";
    return -1;
  }
  try {
    const int result = QMfcApp::run(app);
    qDebug() << "Qt event loop finished with result:" << result;
    return result;
  } catch (const std::exception& e) {
    qDebug() << "Exception in runEventLoop:" << e.what();
    return -2;
  } catch (...) {
    qDebug() << "Unknown exception in runEventLoop";
    return -3;
  }
}

QLINKCORE_EXPORT void setKWAppType(int type) { setAppType(static_cast<eAppConfigDefine>(type)); }

QLINKCORE_EXPORT void setAppFontType(int type) { CKWPaletteLoad::setAppFontType(static_cast<KW_APP_FONT_TYPE>(type)); }

QLINKCORE_EXPORT void setPalette(bool index, int skin) {
  CKWPaletteLoad::setPaletteStyle(index, static_cast<CLIENT_SKIN_COLOR>(skin));
}
}

QLinkCore::QLinkCore() = default;

QLinkCore& QLinkCore::operator=(const QLinkCore&) = default;

QLinkCore& QLinkCore::operator=(QLinkCore&&) = default;
