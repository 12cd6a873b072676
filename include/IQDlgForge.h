// The dialog factory of the stock comparison library, as hosts and the comparison's own dialogs
// reach it: the object that the environment publishes (CGlobalEnv::m_pQDlgForgeFactory),
// narrowed from IUnknown by dynamic_cast. The factory keeps one dialog per (parent, type) for
// its own lifetime; callers never delete what it returns.
#pragma once

#include "CUnknown.h"
#include "platform/win32/types.h"

class QDialog;
class QWidget;

// The dialogs the factory makes. Any other value, negative ones included, makes nothing.
enum DIALOG_TYPE {
  DIALOG_TYPE_TEST = 0,             // a plain test dialog; it takes no parameter
  DIALOG_TYPE_STOCKS_PK = 1,        // the PK host dialog; parameter CPackager<_STOCK_DEFINE>
  DIALOG_TYPE_ADD_PK_STOCKS = 2,    // the add-stocks dialog; parameter CPackager<std::vector<_STOCK_DEFINE>*>
  DIALOG_TYPE_STOCK_PK_OPTION = 3,  // the comparison-item options; any parameter is accepted
};

// After CUnknown's seven operations, these six in this order.
class __attribute__((visibility("default"))) IQDlgForge : public CUnknown {
 public:
  // The cached dialog of (type, parent) or a new one; null for a type outside DIALOG_TYPE or a
  // null parent.
  virtual QDialog* getDialog(int type, QWidget* parent) = 0;
  // As getDialog, on the host widget of a native window.
  virtual QDialog* getDialogByHwnd(int type, HWND parent) = 0;
  // The cached dialog or null; never creates one.
  virtual QDialog* findDialog(int type, QWidget* parent) = 0;
  // The cached dialog's native window (what winId() is on Windows: its window handle), or 0;
  // never creates one.
  virtual HWND findDialogWnd(int type, HWND parent) = 0;
  // Hands a parameter to the dialog of (type, parent), which reads it during the call; the
  // dialog's answer.
  virtual bool setDialogParam(int type, QWidget* parent, const void* param) = 0;
  virtual bool setDialogParamByHwnd(int type, HWND parent, const void* param) = 0;
};
