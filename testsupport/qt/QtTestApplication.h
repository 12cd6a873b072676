// The Qt side of the test kit: the application object with a fixed font (so pixels do not
// depend on the machine's fonts), one per test program or one per scope, waiting while the
// event loop runs, and screenshots kept as PNG files beside the test programs.
//
//   const bool s_qt = testsupport::UseQtTestApplication();    // or, in one test:
//   testsupport::CQtApplication app;
//   EXPECT_TRUE(testsupport::PumpUntil([&] { return dialog.isVisible(); }));
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QApplication;
class QImage;
class QString;

namespace testsupport {

// Registers, once, a test environment that makes the test program's QApplication (with the
// test font) before the first test and deletes it after the last; call it from a static
// initializer of a test source: `const bool s_qt = testsupport::UseQtTestApplication();`.
bool UseQtTestApplication();
// A Qt application with the test font for the life of the object, for a test program whose
// tests each make their own (one at a time).
class CQtApplication {
 public:
  CQtApplication();
  ~CQtApplication();
  CQtApplication(const CQtApplication&) = delete;
  CQtApplication& operator=(const CQtApplication&) = delete;

 private:
  std::unique_ptr<QApplication> m_app;
};

// The fixed font of every Qt test: WenQuanYi Micro Hei, 9 points (it holds the Chinese texts).
void SetTestFont();
// Runs the event loop until `done` holds or `limit` has passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));
// Runs the event loop for `period`, for what must not happen meanwhile (a condition to wait
// for belongs in PumpUntil).
void PumpFor(std::chrono::milliseconds period);
// build/tests/<area>-output, where a test keeps the pictures it takes for people to look at
// (made when missing).
QString OutputFolder(const std::string& area);
// Writes `image` as build/tests/<area>-output/<name>.png (the folder made as needed); the
// file's path, or empty when it could not be written.
std::string SavePng(const QImage& image, const std::string& area, const std::string& name);

}  // namespace testsupport
