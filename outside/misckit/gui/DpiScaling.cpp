// DPI answers for the shells' frames and dialogs: the screen's logical DPI on Windows' scale
// steps, and scaling of sizes given at 96 DPI.
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "MiscKit.h"
#include "outside/misckit/core/MiscKitSupport.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"

namespace {

const int kDefaultDpi = 96;

// MISCKIT_DPI when it holds a usable DPI, else 0. A value that is set but unusable is logged
// once: a test that mistypes it should not pass on the screen's DPI unnoticed.
int DpiFromEnvironment() {
  const char* text = std::getenv("MISCKIT_DPI");
  if (!text || !*text) return 0;
  long long value = 0;
  if (misckit::ParseInt(win32::Utf8ToWide(text), value) && value >= 48 && value <= 960) return static_cast<int>(value);
  static bool s_logged = false;
  if (!s_logged) {
    s_logged = true;
    misckit::LogLine(L"MISCKIT_DPI is not a DPI from 48 to 960, taking the screen's: " + win32::Utf8ToWide(text));
  }
  return 0;
}

// The scale steps Windows offers, 25 % apart from 100 % up: a screen's own DPI goes to the
// nearest (a tie to the larger), and never below 100 %. An X server that reports 100 dpi, or the
// offscreen platform's 96.5, thus draws at 100 % rather than 104 %.
//   100 -> 96, 110 -> 120 (115 % is nearer 125 %), 132 -> 144 (137.5 % is a tie), 40 -> 96
int ScaleStep(qreal dpi) {
  const int steps = qRound(dpi / (kDefaultDpi / 4.0));
  return std::max(kDefaultDpi, steps * (kDefaultDpi / 4));
}

int DpiOfScreen(const QScreen* screen) { return screen ? ScaleStep(screen->logicalDotsPerInchX()) : kDefaultDpi; }

const QScreen* PrimaryScreen() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}

}  // namespace

namespace QZDPI {

int GetMainMonitorDPI() {
  if (int dpi = DpiFromEnvironment()) return dpi;
  return DpiOfScreen(PrimaryScreen());
}

int GetDPIofMonitorFromWindow(HWND window) {
  if (int dpi = DpiFromEnvironment()) return dpi;
  const QScreen* screen = PrimaryScreen();
  if (!screen) return kDefaultDpi;
  if (QWidget* widget = window ? win32::WidgetFromHandle(window) : nullptr)
    if (widget->screen()) screen = widget->screen();
  return DpiOfScreen(screen);
}

int Scale(int dpi, int value) {
  long long product = static_cast<long long>(value) * dpi;
  long long half = product >= 0 ? kDefaultDpi / 2 : -kDefaultDpi / 2;
  long long result = (product + half) / kDefaultDpi;
  return result > INT32_MAX || result < INT32_MIN ? -1 : static_cast<int>(result);  // -1: MulDiv's overflow
}

}  // namespace QZDPI
