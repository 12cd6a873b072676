// What pkhost does, in steps the end-to-end test also takes: start Qt, the frame, the
// environment, the centre and the factory; open the dialog for stocks; report; run; stop.
#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <string>

#include "CUnknown.h"
#include "EnvKit.h"
#include "StockDefine.h"
#include "datahub/CDataMgr.h"

class CWinApp;
class CModuleLoaderManager;
class CStocksPKDlg;

namespace pkhost {

// "600000.SH" as a key: SH market 1, SZ and BJ market 0; false for anything else.
bool ParseStock(const QString& text, STOCK_DEFINE& stock);

// Runs Qt's events and the window layer's messages until `done` answers true or `seconds` have
// passed; what `done` answers then.
bool PumpUntil(const std::function<bool()>& done, int seconds = 30);

// The comparison table's texts: one array of cell texts a row (the heading row first).
QJsonArray TableTexts(CStocksPKDlg* dialog);

class CSession {
 public:
  // initQtApp through QLinkCore.dll of the program folder, the main frame, the environment,
  // DataHub's centre over the installation (`server` fills "@SERVER@" in its settings), and
  // QDlgForge's factory through ModuleKit. False (with a line on stderr) when a step fails.
  bool Start(CWinApp* app, const QString& server);
  // The dialog for the first stock (setQDialogParam with a stock packager, then showQDialog);
  // further stocks go to its table.
  bool Open(const QStringList& stocks);
  // The dialog opened, or null.
  CStocksPKDlg* Dialog() const;
  // Turns on the table's "高亮最优", as its check box does.
  void Highlight();
  // Saves the comparison as a PK record, as "保存PK记录" does.
  void SaveRecord();
  // Both pages as PNGs in `folder` and the table's texts as a JSON line on stdout; with
  // `saveRecord` the comparison is saved as a PK record between the two pictures.
  void Report(const QString& folder, bool saveRecord = false);
  // runQtApp: Qt's loop until a quit message.
  int Run(CWinApp* app);
  void Stop();

  HWND m_frame = nullptr;
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CDataMgr> m_centre;
  CModuleLoaderManager* m_loader = nullptr;

 private:
  int (*m_initQtApp)(CWinApp*) = nullptr;
  int (*m_runQtApp)(CWinApp*) = nullptr;
  bool (*m_showQDialog)(int, HWND) = nullptr;
  int (*m_findQDialog)(int, HWND) = nullptr;
  bool (*m_setQDialogParam)(int, HWND, const void*) = nullptr;
};

}  // namespace pkhost
