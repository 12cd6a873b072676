/*
 * Runs the steps pkhost and the end-to-end test share, in order: Start, then Open, then any of
 * Highlight, SaveRecord or Report, then Run, then Stop. Start loads QLinkCore.dll from the program
 * folder and keeps five of its exports as function pointers. It then starts Qt, makes a frame
 * window, and sets up the global environment. That environment gets the DataHub centre and
 * QDlgForge's factory. Every later step reaches the dialog through Dialog, which asks findQDialog
 * again on each call. Stop clears the environment's members before it releases the environment and
 * the centre, and it deletes the Qt application last.
 */
#include "testbed/pkhost/PkHostSession.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <cstdio>
#include <cstring>

#include "CPackager.h"
#include "ClassIds.h"
#include "IQDlgForge.h"
#include "ModuleKit.h"
#include "datahub/DataHubControl.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/mfc.h"
#include "platform/win32.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKDelegate.h"
#include "qdlgforge/pklist/StockPKModel.h"

namespace pkhost {

namespace {

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn& fn) {
  // The export is cast through void (*)() on its way to the pointer's own function type; a missing
  // name leaves fn null and puts one line on stderr.
  fn = reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  if (!fn) std::fprintf(stderr, "pkhost: QLinkCore.dll has no %s\n", name);
  return fn != nullptr;
}

// The settings' "@SERVER@" becomes the server's address.
bool FillServer(const QString& folder, const QString& server) {
  // Every "@SERVER@" is replaced. The file comes back without the placeholder, so a later run
  // finds none and keeps the first address. False only when the file cannot be read or the write
  // comes up short.
  QFile file(folder + "/config/datahub/datahub.ini");
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray text = file.readAll();
  file.close();
  if (!text.contains("@SERVER@")) return true;
  text.replace("@SERVER@", server.toUtf8());
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

}  // namespace

bool ParseStock(const QString& text, STOCK_DEFINE& stock) {
  // "600036.SH" splits into "600036" and "SH" and gives market 1. "000001.sz" is upper-cased to SZ
  // and gives market 0. "1.2.SH" has three parts and is refused, as is a code longer than 15
  // characters.
  const QStringList parts = text.trimmed().split('.');
  if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 15) return false;
  const QString market = parts[1].toUpper();
  if (market == "SH") stock.market = 1;
  else if (market == "SZ" || market == "BJ") stock.market = 0;
  else return false;
  // The code buffer is zeroed first, so the bytes past the copied code are zero.
  std::memset(stock.code, 0, sizeof(stock.code));
  const QByteArray code = parts[0].toLatin1();
  std::memcpy(stock.code, code.constData(), static_cast<size_t>(code.size()));
  return true;
}

bool PumpUntil(const std::function<bool()>& done, int seconds) {
  QElapsedTimer timer;
  timer.start();
  // Each pass lets Qt handle events for up to 50 ms and then empties the thread's window messages;
  // the default of 30 seconds gives a 30000 ms limit.
  while (!done() && timer.elapsed() < seconds * 1000) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // done is asked once more, so the result reflects the state after the final pass even on a
  // timeout.
  return done();
}

QJsonArray TableTexts(CStocksPKDlg* dialog) {
  QJsonArray rows;
  QAbstractItemModel* model = dialog->ui.widgetPkList->model();
  // A null model gives an empty array; each cell is its DisplayRole data as a string.
  for (int row = 0; model && row < model->rowCount(); ++row) {
    QJsonArray cells;
    for (int column = 0; column < model->columnCount(); ++column)
      cells.append(model->index(row, column).data(Qt::DisplayRole).toString());
    rows.append(cells);
  }
  return rows;
}

bool CSession::Start(CWinApp* app, const QString& server) {
  const QString folder = QString::fromStdWString(outside::ProgramFolder());
  HMODULE bridge = LoadLibraryW((folder + "/QLinkCore.dll").toStdWString().c_str());
  if (!bridge) {
    std::fprintf(stderr, "pkhost: QLinkCore.dll did not load\n");
    return false;
  }
  // The single & makes every Bind run, so stderr names every missing export and not only the
  // first.
  if (!(Bind(bridge, "initQtApp", m_initQtApp) & Bind(bridge, "runQtApp", m_runQtApp) &
        Bind(bridge, "showQDialog", m_showQDialog) & Bind(bridge, "findQDialog", m_findQDialog) &
        Bind(bridge, "setQDialogParam", m_setQDialogParam)))
    return false;
  // A nonzero answer counts as failure, and no widget may be made before Qt has started.
  if (m_initQtApp(app) != 0) return false;

  // "#32770" is the system dialog class, so no class registration is needed; this window is the
  // parent handle for every QLinkCore dialog call.
  m_frame = CreateWindowExW(0, L"#32770", L"pkhost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 640, 480, nullptr,
                            nullptr, nullptr, nullptr);
  m_env = CGlobalEnv::InitGlobalEnv();
  if (!m_frame || !m_env) return false;
  m_env->m_hMainFrameWnd = m_frame;
  m_env->m_hWorkspaceHostWnd = m_frame;

  // The settings are filled before CreateDataMgr, so the centre reads the server's address.
  if (!server.isEmpty() && !FillServer(folder, server)) {
    std::fprintf(stderr, "pkhost: config/datahub/datahub.ini could not take the server's address\n");
    return false;
  }
  m_centre = CDataHubControl::CreateDataMgr(folder.toStdWString());
  if (!m_centre) return false;
  CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);

  m_loader = new CModuleLoaderManager();
  // Stop's Release balances this reference.
  m_loader->AddRef();
  void* factory = nullptr;
  if (!m_loader->AddMoudle(L"QDlgForge.dll") || !m_loader->GetClassObject(CLSID_QDLGFORGE, &factory) || !factory) {
    std::fprintf(stderr, "pkhost: QDlgForge.dll gave no factory\n");
    return false;
  }
  CGlobalEnv::SetMember(m_env->m_pQDlgForgeFactory, static_cast<IUnknown*>(factory));
  static_cast<IUnknown*>(factory)->Release();  // the environment holds it now
  return true;
}

bool CSession::Open(const QStringList& stocks) {
  QVector<STOCK_DEFINE> keys;
  for (const QString& text : stocks) {
    STOCK_DEFINE stock;
    if (!ParseStock(text, stock)) {
      std::fprintf(stderr, "pkhost: not a stock: %s\n", text.toUtf8().constData());
      return false;
    }
    keys.append(stock);
  }
  if (keys.isEmpty()) return false;
  // Left at a count of 0, as the client leaves it: the dialog's Release frees it.
  auto* packager = new CPackager<_STOCK_DEFINE>(keys[0]);
  // Dialog kind 1 and m_frame are passed the same way to setQDialogParam, showQDialog and
  // findQDialog, so Dialog finds the dialog opened here.
  if (!m_setQDialogParam(1, m_frame, static_cast<IUnknown*>(packager))) return false;
  if (!m_showQDialog(1, m_frame)) return false;
  // With one stock the table keeps what the dialog built from the packager; with more, setStocks
  // gets every key, the first included.
  if (keys.size() > 1) {
    CStocksPKDlg* dialog = Dialog();
    if (!dialog) return false;
    dialog->ui.widgetPkList->setStocks(keys, false);
  }
  return true;
}

CStocksPKDlg* CSession::Dialog() const {
  const int handle = m_findQDialog ? m_findQDialog(1, m_frame) : 0;
  // findQDialog answers the window handle as an int, which is widened through intptr_t. The
  // dynamic_cast gives null when no dialog is found or the widget is not a CStocksPKDlg.
  return dynamic_cast<CStocksPKDlg*>(win32::WidgetFromHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(handle))));
}

void CSession::Highlight() {
  if (CStocksPKDlg* dialog = Dialog()) emit dialog->ui.widgetPkList->delegate()->signalToggleHighlight();
}

void CSession::SaveRecord() {
  // Clicking the button runs the dialog's own slot rather than a copy of its work.
  if (CStocksPKDlg* dialog = Dialog()) dialog->ui.btnSaveRecord->click();
}

void CSession::Report(const QString& folder, bool saveRecord) {
  CStocksPKDlg* dialog = Dialog();
  if (!dialog) return;
  QJsonObject line;
  line["step"] = "report";
  // Pending events are handled before the grab so the picture shows laid-out, painted content; the
  // saved picture's bool result goes into the JSON.
  QApplication::processEvents();
  line["detailPng"] = dialog->grab().save(folder + "/pk-detail.png");
  line["size"] = QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height());
  line["table"] = TableTexts(dialog);
  // The record is saved after the table texts are read and before the page changes.
  if (saveRecord) SaveRecord();
  dialog->ui.btnPKHistory->click();
  QApplication::processEvents();
  line["historyPng"] = dialog->grab().save(folder + "/pk-history.png");
  // The detail page is shown again, leaving the dialog as Report found it.
  dialog->ui.btnPKDetail->click();
  std::printf("%s\n", QJsonDocument(line).toJson(QJsonDocument::Compact).constData());
  // The output is flushed so that a process reading stdout gets the line before the quit message
  // ends the program.
  std::fflush(stdout);
}

// -1 when runQtApp was never bound.
int CSession::Run(CWinApp* app) { return m_runQtApp ? m_runQtApp(app) : -1; }

void CSession::Stop() {
  if (m_env) {
    // The environment lets go of the factory and the centre before their own references are
    // released below.
    CGlobalEnv::SetMember(m_env->m_pQDlgForgeFactory, nullptr);  // the factory ends with its dialogs
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
  }
  m_centre.Release();
  m_env.Release();
  CGlobalEnv::UninitGlobalEnv();
  if (m_loader) m_loader->Release();
  m_loader = nullptr;
  if (m_frame) DestroyWindow(m_frame);
  m_frame = nullptr;
  // With no application, instance() is null and the delete does nothing.
  delete QCoreApplication::instance();
}

}  // namespace pkhost
