// The Qt side of the test kit: one application object per test program with a fixed font (so
// pixels do not depend on the machine's fonts), waiting while the event loop runs, and
// screenshots kept as PNG files beside the test programs.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class QImage;

namespace testsupport {

// Registers, once, a test environment that makes the test program's QApplication (with the
// test font) before the first test and deletes it after the last; call it from a static
// initializer of a test source: `const bool s_qt = testsupport::UseQtTestApplication();`.
bool UseQtTestApplication();
// The fixed font of every Qt test: WenQuanYi Micro Hei, 9 points (it holds the Chinese texts).
void SetTestFont();
// Runs the event loop until `done` holds or `limit` has passed; returns `done()`.
bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(60));
// Writes `image` as build/tests/<area>-output/<name>.png (the folder made as needed); the
// file's path, or empty when it could not be written.
std::string SavePng(const QImage& image, const std::string& area, const std::string& name);

}  // namespace testsupport
