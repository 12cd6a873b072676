// The bare Qt programs of the shell start benchmark: shows a QMainWindow and says so.
//   shell_start_bare                  a bare window
//   shell_start_bare --engine FOLDER  first what any program with an embedded Chromium does:
//                                     Qt WebEngine's profile started with a disk cache and
//                                     storage in FOLDER (the sandbox off as root, as the
//                                     shell's engine does), then the window
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTimer>
#include <QWebEngineProfile>

#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  const bool engine = argc > 2 && std::strcmp(argv[1], "--engine") == 0;
  if (engine) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (geteuid() == 0) qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox");
  }
  QApplication app(argc, argv);
  QWebEngineProfile* profile = nullptr;
  if (engine) {
    const QString folder = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(folder + "/cache");
    QDir().mkpath(folder + "/storage");
    profile = new QWebEngineProfile("bench", &app);
    profile->setPersistentStoragePath(folder + "/storage");
    profile->setCachePath(folder + "/cache");
    profile->setHttpCacheType(QWebEngineProfile::DiskHttpCache);
  }
  QMainWindow window;
  window.setWindowTitle("bare");
  window.resize(1000, 700);
  window.show();
  QTimer::singleShot(0, [] {
    std::printf("shown\n");
    std::fflush(stdout);
  });
  return app.exec();
}
