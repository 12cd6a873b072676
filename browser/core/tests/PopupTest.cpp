// Popups: the DPI they are sized by.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <cstdlib>

#include "CoreTestSupport.h"
#include "MonitorDpi.h"

namespace {

TEST(PopupDpi, IsTheEffectiveDpiOfTheScreenAtTheTopLeftMeasuredOnce) {
  core_testing::EnsureApplication();
  // The offscreen screen's logical DPI is 100 unless QT_FONT_DPI sets it (a run at 144 too).
  if (const char* fontDpi = std::getenv("QT_FONT_DPI")) {
    EXPECT_EQ(GetCachedMonitorDpi(), std::atoi(fontDpi));
  }
  const int screenDpi = static_cast<int>(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
  EXPECT_EQ(GetCachedMonitorDpi(), screenDpi);
  EXPECT_EQ(GetCachedMonitorDpi(), screenDpi) << "kept for the process";
}

}  // namespace
