// The dialog factory that QDlgForge's GetClassObject hands out: one non-modal dialog per
// (parent, type), made on first request and handed out again afterwards; a native parent window
// is wrapped once in a QBaseWidget host, handle 0 standing for the main frame. Destroying the
// factory (its last Release) closes and deletes the hosts and so every dialog made on them;
// dialogs made for a caller's own widget belong to that widget.
//
// The caches hold QPointers, and an entry goes when its parent widget is destroyed: a widget
// later made at the same address never receives a deleted dialog.
#pragma once

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>

#include "IQDlgForge.h"
#include "qdlgforge/QDlgForgeGlobal.h"

class QBaseWidget;

class QDLGFORGE_EXPORT CQDlgForge : public IQDlgForge {
 public:
  CQDlgForge() = default;
  ~CQDlgForge() override;

  QDialog* getDialog(int type, QWidget* parent) override;
  QDialog* getDialogByHwnd(int type, HWND parent) override;
  QDialog* findDialog(int type, QWidget* parent) override;
  HWND findDialogWnd(int type, HWND parent) override;
  bool setDialogParam(int type, QWidget* parent, const void* param) override;
  bool setDialogParamByHwnd(int type, HWND parent, const void* param) override;

  // A new dialog of the type with the parent as its Qt parent, marked for the outside frame
  // ("DoModalLessWndEnableFlag") and non-modal; null for a null parent or a type outside
  // DIALOG_TYPE.
  static QDialog* createDialogByType(int type, QWidget* parent, bool modal = false);
  // The host widget of a native window (handle 0: the environment's main frame), made and
  // shown centred over it on first use.
  QBaseWidget* hostWidgetFor(HWND window);

  QHash<QWidget*, QMap<int, QPointer<QDialog>>> m_dialogCache;
  QMap<HWND, QPointer<QBaseWidget>> m_hostWidgets;

 private:
  // Drops a parent's entry when the parent goes.
  void watchParent(QWidget* parent);
  // The context of those connections: they end with the factory, which a parent may outlive.
  QObject m_watcher;
};
