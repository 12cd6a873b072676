/*
 * Keeps one non-modal dialog per parent widget and type: getDialog looks in the two-level cache
 * and otherwise calls the static createDialogByType. The handle-based calls first turn a native
 * window into its QBaseWidget host through hostWidgetFor, then use the widget-based ones. Entries
 * fall away when findDialog meets a null QPointer, or when a parent's destroyed signal removes its
 * whole entry.
 */
#include "qdlgforge/CQDlgForge.h"

#include <QDialog>

#include "EnvKit.h"
#include "platform/win32/ui/qt_bridge.h"
#include "platform/win32/window.h"
#include "qdlgforge/QDlgTest.h"
#include "qdlgforge/pkdialogs/CAddPKStocksDlg.h"
#include "qdlgforge/pkdialogs/CStockPKOptionDlg.h"
#include "qdlgforge/pkdialogs/CStocksPKDlg.h"
#include "qshellkit/QBaseWidget.h"
#include "qshellkit/QKWDialog.h"

CQDlgForge::~CQDlgForge() {
  // The dialogs made on a host are its Qt children and go with it.
  for (auto it = m_hostWidgets.begin(); it != m_hostWidgets.end(); ++it) {
    // A host already deleted leaves a null QPointer and is skipped.
    if (QBaseWidget* host = it.value()) {
      host->close();
      delete host;
    }
  }
  m_hostWidgets.clear();
  // Deleting a host fires its watch connection, whose context m_watcher is still alive in this
  // body, and that removes the host's entry; the clear takes whatever remains.
  m_dialogCache.clear();
}

QDialog* CQDlgForge::createDialogByType(int type, QWidget* parent, bool modal) {
  if (!parent) return nullptr;
  QDialog* dialog = nullptr;
  switch (type) {
    case DIALOG_TYPE_TEST: dialog = new QDlgTest(parent); break;
    // The process's one data manager goes to the PK dialogs here and down to their elements.
    case DIALOG_TYPE_STOCKS_PK: dialog = new CStocksPKDlg(*CStockPKDataManager::getInstance(), parent); break;
    case DIALOG_TYPE_ADD_PK_STOCKS: dialog = new CAddPKStocksDlg(parent); break;
    case DIALOG_TYPE_STOCK_PK_OPTION:
      dialog = new CStockPKOptionDlg(*CStockPKDataManager::getInstance(), parent);
      break;
    default: return nullptr;
  }
  // Asking for the handle makes the native window the property is set on.
  SetPropW(win32::WindowHandleOf(dialog), L"DoModalLessWndEnableFlag", reinterpret_cast<HANDLE>(1));
  dialog->setModal(modal);
  return dialog;
}

void CQDlgForge::watchParent(QWidget* parent) {
  QObject::connect(parent, &QObject::destroyed, &m_watcher, [this, parent] { m_dialogCache.remove(parent); });
}

QDialog* CQDlgForge::findDialog(int type, QWidget* parent) {
  auto byParent = m_dialogCache.find(parent);
  if (byParent == m_dialogCache.end()) return nullptr;
  auto byType = byParent->find(type);
  if (byType == byParent->end()) return nullptr;
  if (QDialog* dialog = byType.value()) return dialog;
  byParent->erase(byType);  // the dialog went before its parent
  return nullptr;
}

QDialog* CQDlgForge::getDialog(int type, QWidget* parent) {
  if (QDialog* cached = findDialog(type, parent)) return cached;
  QDialog* dialog = createDialogByType(type, parent, false);
  if (!dialog) return nullptr;
  // Only a parent new to the cache is watched, so it gets one connection however many types it
  // holds; its entry stays, possibly empty, until the parent goes.
  if (!m_dialogCache.contains(parent)) watchParent(parent);
  m_dialogCache[parent][type] = dialog;
  return dialog;
}

QBaseWidget* CQDlgForge::hostWidgetFor(HWND window) {
  if (!window) {
    if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) window = env->m_hMainFrameWnd;
  }
  // operator[] adds the key on first use, and the reference lets a deleted host, whose QPointer is
  // now null, be replaced in place.
  QPointer<QBaseWidget>& host = m_hostWidgets[window];
  if (!host) {
    host = new QBaseWidget(window, nullptr, Qt::WindowFlags());
    host->showCentered();
  }
  return host;
}

QDialog* CQDlgForge::getDialogByHwnd(int type, HWND parent) { return getDialog(type, hostWidgetFor(parent)); }

HWND CQDlgForge::findDialogWnd(int type, HWND parent) {
  // Even this lookup makes and shows the host when the window has none yet.
  QDialog* dialog = findDialog(type, hostWidgetFor(parent));
  return dialog ? win32::WindowHandleOf(dialog) : nullptr;
}

bool CQDlgForge::setDialogParam(int type, QWidget* parent, const void* param) {
  // getDialog makes the dialog if it is missing; a type that is no QKWDialog, such as the test
  // dialog, gives false.
  auto* dialog = dynamic_cast<QKWDialog*>(getDialog(type, parent));
  return dialog && dialog->setDlgParam(param);
}

bool CQDlgForge::setDialogParamByHwnd(int type, HWND parent, const void* param) {
  auto* dialog = dynamic_cast<QKWDialog*>(getDialogByHwnd(type, parent));
  return dialog && dialog->setDlgParam(param);
}
