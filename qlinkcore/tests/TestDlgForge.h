// A dialog factory for the bridge's tests: just what QLinkCore relies on of the real one. One
// dialog per (type, host window), made on first request; one QBaseWidget host per window
// handle, shown centred; types 0 to 3 (0 a plain QDialog, the others QKWDialogs that note the
// parameter they were given); findDialogWnd never makes a dialog. It counts the references
// it is given and given back, and can be told to throw, as a failing dialog would.
#pragma once

#include <QDialog>
#include <QHash>
#include <QMap>

#include "IQDlgForge.h"
#include "qshellkit/QKWDialog.h"

class QBaseWidget;

// Types 1 to 3: a QKWDialog whose setDlgParam notes the parameter and accepts any but null.
class CTestKWDialog : public QKWDialog {
  Q_OBJECT

 public:
  CTestKWDialog(int type, QWidget* parent);
  bool setDlgParam(const void* param) override;
  const void* seenParam() const { return m_seenParam; }

 private:
  const void* m_seenParam = nullptr;
};

class CTestDlgForge : public IQDlgForge {
 public:
  CTestDlgForge() = default;
  ~CTestDlgForge() override;

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;

  QDialog* getDialog(int type, QWidget* parent) override;
  QDialog* getDialogByHwnd(int type, HWND parent) override;
  QDialog* findDialog(int type, QWidget* parent) override;
  HWND findDialogWnd(int type, HWND parent) override;
  bool setDialogParam(int type, QWidget* parent, const void* param) override;
  bool setDialogParamByHwnd(int type, HWND parent, const void* param) override;

  // Calls of AddRef and Release so far, and the dialogs made.
  static int s_addRefs;
  static int s_releases;
  static int s_dialogsMade;
  // When set, every dialog operation throws this text (a std::runtime_error), or an int when
  // throwOther is set too.
  const char* throwText = nullptr;
  bool throwOther = false;

 private:
  QBaseWidget* hostFor(HWND window);
  QDialog* makeDialog(int type, QWidget* parent);
  void throwWhenTold();

  QHash<QWidget*, QMap<int, QDialog*>> m_dialogs;
  QMap<HWND, QBaseWidget*> m_hosts;
};
