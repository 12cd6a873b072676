/*
 * A dialog factory for tests that caches one dialog per parent widget and type, made only on the
 * first getDialog for that pair. The HWND overloads map each native handle to its own centred
 * QBaseWidget host, made on first use, and then call the QWidget overloads. Every lookup first
 * checks whether it was told to throw. Static counters record reference calls and the dialogs
 * made.
 */
#include "TestDlgForge.h"

#include <QLabel>
#include <QVBoxLayout>

#include <stdexcept>

#include "EnvKit.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/QBaseWidget.h"

// The counters are static, so they add up across every instance.
int CTestDlgForge::s_addRefs = 0;
int CTestDlgForge::s_releases = 0;
int CTestDlgForge::s_dialogsMade = 0;

CTestKWDialog::CTestKWDialog(int type, QWidget* parent) : QKWDialog(parent) {
  setObjectName(QString("TestKWDialog%1").arg(type));
  setWindowTitle(QString("Test dialog %1").arg(type));
  resize(320, 180);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString("Dialog of type %1, hosted for a native window").arg(type), this));
}

bool CTestKWDialog::setDlgParam(const void* param) {
  m_seenParam = param;
  return param != nullptr;
}

CTestDlgForge::~CTestDlgForge() {
  // The dialogs made on a host are its children and go with it.
  for (QBaseWidget* host : m_hosts) {
    host->close();
    delete host;
  }
}

ULONG CTestDlgForge::AddRef() {
  ++s_addRefs;
  return IQDlgForge::AddRef();
}

ULONG CTestDlgForge::Release() {
  ++s_releases;
  return IQDlgForge::Release();
}

void CTestDlgForge::throwWhenTold() {
  if (!throwText) return;
  if (throwOther) throw 42;
  throw std::runtime_error(throwText);
}

QBaseWidget* CTestDlgForge::hostFor(HWND window) {
  if (!window) {
    // A null handle falls back to the global environment's main frame window when there is one.
    // Otherwise null itself becomes a key with a host of its own.
    if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) window = env->m_hMainFrameWnd;
  }
  // A reference into the map, so a newly made host is stored in place without a second lookup.
  QBaseWidget*& host = m_hosts[window];
  if (!host) {
    host = new QBaseWidget(window);
    host->showCentered();
  }
  return host;
}

QDialog* CTestDlgForge::makeDialog(int type, QWidget* parent) {
  QDialog* dialog = nullptr;
  // DIALOG_TYPE_TEST gives a plain QDialog, and the range in the next branch gives CTestKWDialog.
  // Any other type gives null, and nothing is counted for it.
  if (type == DIALOG_TYPE_TEST) dialog = new QDialog(parent);
  else if (type >= DIALOG_TYPE_STOCKS_PK && type <= DIALOG_TYPE_STOCK_PK_OPTION)
    dialog = new CTestKWDialog(type, parent);
  if (!dialog) return nullptr;
  dialog->setModal(false);
  ++s_dialogsMade;
  return dialog;
}

QDialog* CTestDlgForge::getDialog(int type, QWidget* parent) {
  throwWhenTold();
  // A null parent can still be looked up, but it never makes a dialog, so it always gives null.
  if (QDialog* cached = findDialog(type, parent)) return cached;
  if (!parent) return nullptr;
  QDialog* dialog = makeDialog(type, parent);
  // A null result is not cached, so the next call with the same type tries again.
  if (dialog) m_dialogs[parent][type] = dialog;
  return dialog;
}

QDialog* CTestDlgForge::getDialogByHwnd(int type, HWND parent) { return getDialog(type, hostFor(parent)); }

QDialog* CTestDlgForge::findDialog(int type, QWidget* parent) {
  throwWhenTold();
  auto byParent = m_dialogs.constFind(parent);
  if (byParent == m_dialogs.constEnd()) return nullptr;
  return byParent->value(type, nullptr);
}

// Goes through findDialog, so it never makes a dialog, though hostFor may still make the host.
HWND CTestDlgForge::findDialogWnd(int type, HWND parent) {
  QDialog* dialog = findDialog(type, hostFor(parent));
  return dialog ? win32::WindowHandleOf(dialog) : nullptr;
}

bool CTestDlgForge::setDialogParam(int type, QWidget* parent, const void* param) {
  // Can make the dialog through getDialog. A plain QDialog fails the cast, so the result is false.
  auto* dialog = dynamic_cast<QKWDialog*>(getDialog(type, parent));
  return dialog && dialog->setDlgParam(param);
}

bool CTestDlgForge::setDialogParamByHwnd(int type, HWND parent, const void* param) {
  return setDialogParam(type, hostFor(parent), param);
}
