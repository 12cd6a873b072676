/*
 * Creates QApplication objects with the fixed test font, either once per program through a
 * registered GoogleTest environment or per scope, pumps the event loop for waits, and saves images
 * under the test binary folder.
 */
#include "testsupport/qt/QtTestApplication.h"

#include <errno.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFont>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace testsupport {

namespace {

class CQtTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Static, since QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "suite_tests";
    static char* argv[] = {name, nullptr};
    m_app = std::make_unique<QApplication>(argc, argv);
    SetTestFont();
  }
  void TearDown() override { m_app.reset(); }

 private:
  std::unique_ptr<QApplication> m_app;
};

}  // namespace

bool UseQtTestApplication() {
  // The static makes the registration happen once; GoogleTest owns the environment object.
  static const bool s_added = ::testing::AddGlobalTestEnvironment(new CQtTestEnvironment) != nullptr;
  return s_added;
}

CQtApplication::CQtApplication() {
  static int argc = 1;
  static char* argv[] = {program_invocation_short_name, nullptr};
  m_app = std::make_unique<QApplication>(argc, argv);
  SetTestFont();
}

CQtApplication::~CQtApplication() = default;

void SetTestFont() { QApplication::setFont(QFont("WenQuanYi Micro Hei", 9)); }

bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // At the deadline done() is asked once more, so a condition met during the last pump still
    // counts.
    if (clock.elapsed() > limit.count()) return done();
    QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Each round processes events for up to 20 ms, then sleeps 2 ms so polling does not spin.
    usleep(2000);
  }
  return true;
}

void PumpFor(std::chrono::milliseconds period) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < period.count()) QApplication::processEvents(QEventLoop::AllEvents, 10);
}

QString OutputFolder(const std::string& area) {
  const QString folder = QString::fromStdString(std::string(SUITE_TEST_BIN_DIR) + "/" + area + "-output");
  QDir().mkpath(folder);
  return folder;
}

std::string SavePng(const QImage& image, const std::string& area, const std::string& name) {
  const QString path = OutputFolder(area) + "/" + QString::fromStdString(name) + ".png";
  if (!image.save(path, "PNG")) return std::string();
  return path.toStdString();
}

}  // namespace testsupport
