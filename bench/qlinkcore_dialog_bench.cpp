// Opening the stock PK dialog through the loaded bridge, as a host does (setQDialogParam with a
// stock, then showQDialog for a window handle never seen before: QLinkCore, QDlgForge's
// factory and its host widget, the dialog's construction, stylesheets, elements, its first
// data requests, show and paint), against constructing the same dialog directly as a QDialog
// over a plain parent, handing it the same stock and showing it. Both in one process, many
// rounds, each with a fresh frame and fresh dialogs; prints both medians and the ratio
// (bridge / direct). Each round's dialogs go before the next round starts.
//
//   qlinkcore_dialog_bench [rounds]     (default 51; the skin and item list come from build/bin)
//
// The program measures in a copy of itself in a temporary installation with DataHub's settings
// of the PK sample (every request sent: the same-URL filter is off; the report server is
// unreachable, so no answer comes within a round).
#include <QApplication>
#include <QElapsedTimer>
#include <QDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "BenchArgs.h"
#include "CPackager.h"
#include "EnvKit.h"
#include "datahub/DataHubControl.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/CQDlgForge.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/ui/TestWindows.h"

namespace {

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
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

STOCK_DEFINE Stock() {
  STOCK_DEFINE stock;
  stock.market = 1;
  std::memcpy(stock.code, "600000", 6);
  return stock;
}

int Measure(int rounds) {
  HMODULE module = LoadLibraryW(win32::Utf8ToWide(SUITE_BIN_DIR "/QLinkCore.dll").c_str());
  auto initQtApp = Bind<int (*)(CWinApp*)>(module, "initQtApp");
  auto showQDialog = Bind<bool (*)(int, HWND)>(module, "showQDialog");
  auto findQDialog = Bind<int (*)(int, HWND)>(module, "findQDialog");
  auto setQDialogParam = Bind<bool (*)(int, HWND, const void*)>(module, "setQDialogParam");
  if (!initQtApp || !showQDialog || !findQDialog || !setQDialogParam) {
    std::fprintf(stderr, "QLinkCore.dll or its exports are missing\n");
    return 2;
  }
  CWinApp app(L"qlinkcore_dialog_bench");
  initQtApp(&app);
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
  CComPtr<CDataMgr> centre = CDataHubControl::CreateDataMgr(QDir::currentPath().toStdWString());
  CGlobalEnv::SetMember(env->m_pDataMgr, centre);
  CComPtr<CQDlgForge> factory(new CQDlgForge());
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, static_cast<IQDlgForge*>(factory));

  std::vector<double> bridged, direct;
  std::vector<HWND> frames;
  for (int round = 0; round < rounds; ++round) {
    HWND frame = testsupport::MakeFrame(L"bench frame", 40, 40, 1000, 700);
    frames.push_back(frame);
    env->m_hMainFrameWnd = frame;
    QApplication::processEvents();  // the frame's own show and paint stay out of the time
    QElapsedTimer clock;
    clock.start();
    CComPtr<CPackager<_STOCK_DEFINE>> stock(new CPackager<_STOCK_DEFINE>(Stock()));
    setQDialogParam(DIALOG_TYPE_STOCKS_PK, frame, static_cast<IUnknown*>(stock.p));
    showQDialog(DIALOG_TYPE_STOCKS_PK, frame);
    QWidget* dialog = win32::WidgetFromHandle(
        reinterpret_cast<HWND>(static_cast<intptr_t>(findQDialog(DIALOG_TYPE_STOCKS_PK, frame))));
    if (!dialog) {
      std::fprintf(stderr, "the bridge showed no dialog\n");
      return 1;
    }
    Settle(dialog);
    bridged.push_back(clock.nsecsElapsed() / 1e6);
    delete dialog;  // the factory forgets it; no round pays for the dialogs of earlier ones

    auto* parent = new QWidget;
    clock.restart();
    CComPtr<CPackager<_STOCK_DEFINE>> same(new CPackager<_STOCK_DEFINE>(Stock()));
    auto* plain = new CStocksPKDlg(*CStockPKDataManager::getInstance(), parent);
    plain->setDlgParam(static_cast<IUnknown*>(same.p));
    plain->show();
    Settle(plain);
    direct.push_back(clock.nsecsElapsed() / 1e6);
    delete parent;
    QApplication::processEvents();  // what the deletions posted runs outside the time
  }
  const double bridgedMedian = Median(bridged), directMedian = Median(direct);
  std::printf("rounds %d: bridge %.3f ms, direct %.3f ms, ratio %.2f\n", rounds, bridgedMedian, directMedian,
              bridgedMedian / directMedian);
  CGlobalEnv::SetMember(env->m_pQDlgForgeFactory, nullptr);
  factory.Release();
  for (HWND frame : frames) DestroyWindow(frame);
  CGlobalEnv::SetMember(env->m_pDataMgr, nullptr);
  centre.Release();
  env = nullptr;
  CGlobalEnv::UninitGlobalEnv();
  delete QCoreApplication::instance();
  return 0;
}

// The copy's installation: the skin and item list of build/bin, the PK sample's stock list and
// DataHub's settings.
testsupport::ProgramCopyLayout Installation() {
  testsupport::ProgramCopyLayout layout;
  const std::filesystem::path bin(SUITE_BIN_DIR);
  for (const char* part : {"config", "Qss", "res"})
    for (const auto& entry : std::filesystem::recursive_directory_iterator(bin / part))
      if (entry.is_regular_file()) layout.buildFiles.push_back(entry.path().lexically_relative(bin).string());
  layout.files["config/datahub/stocks.json"] =
      testsupport::ReadFile(SUITE_SOURCE_DIR "/testbed/data/pk/config/datahub/stocks.json");
  layout.files["config/datahub/datahub.ini"] =
      "[url]\ndatahub_domain_name=http://127.0.0.1:9/\nquote_feed=http://127.0.0.1:9/quotes/stream\n"
      "[datahub]\nmarket_date=20251114\nserver_time=1763105400\n"
      "[system]\nStockPKValidDurationOfCacheData=10\nStockPKHttpSameRequestFilterTime=0\n";
  return layout;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[rounds]",
      "Opening the stock PK dialog through the loaded bridge (setQDialogParam, showQDialog, QDlgForge's\n"
      "factory) against constructing the same dialog directly and showing it (default 51 rounds): both\n"
      "medians and their ratio (bridge / direct). Runs in a temporary installation with build/bin's skin.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int rounds = 51;
  if (!args.Known() || !args.Number(0, "number of rounds", 1, 100000, rounds)) return CBenchArgs::kBadArguments;
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, Installation());
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return Measure(rounds);
}
