// Opening a dialog through the loaded bridge: showQDialog for a window handle never seen
// before (the factory, its host widget, the dialog's construction, stylesheet, show and
// paint), against constructing the same dialog class over a plain parent widget and showing
// it. Both in one process, many rounds, each with a fresh frame; prints both medians and the
// ratio (bridge / plain).
//
//   qlinkcore_dialog_bench [rounds]     (default 101; run with QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "EnvKit.h"
#include "TestDlgForge.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"

namespace {

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

HWND MakeFrame() {
  return CreateWindowExW(0, L"#32770", L"bench frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 480, nullptr,
                         nullptr, nullptr, nullptr);
}

// Shown and painted: the queued show and paint events have run.
void Settle(QWidget* widget) {
  QApplication::processEvents();
  widget->repaint();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 101;
  HMODULE module = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QLinkCore.dll").c_str());
  auto initQtApp = Bind<int (*)(CWinApp*)>(module, "initQtApp");
  auto showQDialog = Bind<bool (*)(int, HWND)>(module, "showQDialog");
  auto findQDialog = Bind<int (*)(int, HWND)>(module, "findQDialog");
  if (!initQtApp || !showQDialog || !findQDialog) {
    std::fprintf(stderr, "QLinkCore.dll or its exports are missing\n");
    return 2;
  }
  CWinApp app(L"qlinkcore_dialog_bench");
  initQtApp(&app);
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
  auto* factory = new CTestDlgForge();
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, factory);

  std::vector<double> bridged, plain;
  std::vector<QWidget*> parents;
  for (int round = 0; round < rounds; ++round) {
    HWND frame = MakeFrame();
    env->m_hMainFrameWnd = frame;
    QApplication::processEvents();  // the frame's own show and paint stay out of the time
    QElapsedTimer clock;
    clock.start();
    showQDialog(1, frame);
    QWidget* dialog = win32::WidgetFromHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(findQDialog(1, frame))));
    if (!dialog) {
      std::fprintf(stderr, "the bridge showed no dialog\n");
      return 1;
    }
    Settle(dialog);
    bridged.push_back(clock.nsecsElapsed() / 1e6);
    dialog->hide();

    auto* parent = new QWidget;
    parents.push_back(parent);
    clock.restart();
    auto* direct = new CTestKWDialog(1, parent);
    direct->show();
    Settle(direct);
    plain.push_back(clock.nsecsElapsed() / 1e6);
    direct->hide();
  }
  const double bridgedMedian = Median(bridged), plainMedian = Median(plain);
  std::printf("rounds %d: bridge %.3f ms, plain %.3f ms, ratio %.2f\n", rounds, bridgedMedian, plainMedian,
              bridgedMedian / plainMedian);
  qDeleteAll(parents);
  env = nullptr;
  CGlobalEnv::UninitGlobalEnv();
  delete QCoreApplication::instance();
  return 0;
}
