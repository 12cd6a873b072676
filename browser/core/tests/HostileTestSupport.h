// Pages of the open web that try to harm the user, under test: a browser window that shows the
// host's page and then, by the page's own doing, a page of another origin on the testbed; the
// user's clicks (real ones of the X server under Xvfb); and the kit's watch on the host's UI
// thread (testsupport/qt/UiThreadWatch.h).
#pragma once

#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWebEngineView>

#include <chrono>
#include <string>

#include "WindowTestSupport.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/qt/UiThreadWatch.h"

namespace core_testing {

class HostileTest : public BridgeTest {
 protected:
  // A browser window that shows the host's page and then, by the page's own doing, `page` of
  // another origin; null when either load fails. The host has heard both loads end (the
  // page's own signal comes before the host's posted message), so what it hears afterwards is
  // the test's doing.
  static CKWChromeWnd* OpenHostile(CEventTarget& target, const std::string& page) {
    CKWChromeWnd* window = MakeWindow(target);
    if (!window || window->LoadURL(win32::Utf8ToWide(Web("window.html")).c_str(), nullptr) != CEF_LOAD_URL_CREATING ||
        !target.WaitFor(WM_BROWSER_LOAD_END) || !Navigate(BrowserOf(window)->Page(), OtherOrigin(page)) ||
        !target.WaitFor(WM_BROWSER_LOAD_END, 2) || !target.WaitFor(WM_BROWSER_LOADING_DONE, 2)) {
      delete window;
      return nullptr;
    }
    return window;
  }

  // A click of the user's in the middle of the element with this id. On an X display (the
  // runs under Xvfb) a real one of the X server's, the mouse moved and pressed by xdotool; on
  // the offscreen platform the page's view gets the mouse's events.
  static void Click(CKWWebPage* page, const std::string& id) {
    const QVariantList at =
        RunScript(page, QString::fromStdString("(function () { var r = document.getElementById(" + Quoted(id) +
                                               ").getBoundingClientRect(); return [r.left + r.width / 2, "
                                               "r.top + r.height / 2]; })()"))
            .toList();
    ASSERT_EQ(at.size(), 2) << id;
    const QPoint point(at[0].toInt(), at[1].toInt());
    QWidget* view = page->view();
    const std::string xdotool = testsupport::FindOnPath("xdotool");
    if (QGuiApplication::platformName() != QLatin1String("xcb") || xdotool.empty()) {
      QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, point);
      return;
    }
    view->window()->raise();  // above the popups, which open over it
    PumpFor(std::chrono::milliseconds(100));
    const QPoint global = view->mapToGlobal(point);
    QProcess click;
    click.start(QString::fromStdString(xdotool),
                {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
    ASSERT_TRUE(PumpUntil([&] { return click.state() == QProcess::NotRunning; }));
    ASSERT_EQ(click.exitCode(), 0) << click.readAllStandardError().toStdString();
  }
};

// A bound the UI thread keeps even on a loaded machine; a box or a dialog waiting for the user
// would hold it for good.
constexpr std::chrono::milliseconds kUiAnswers{3000};

}  // namespace core_testing
