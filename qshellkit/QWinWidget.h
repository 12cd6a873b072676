// A Qt widget that lives as a child of a native (MFC-side) window: the Qt parent of the dialogs
// that belong to that window. It hands focus and the enabled state between the two worlds:
// it hides itself while one of its top-level children shows, keeps the native window disabled
// while a modal child shows, gives the focus back to the native window at both ends of its
// focus chain, and deletes itself after a child with Qt::WA_DeleteOnClose closes.
#pragma once

#include <QWidget>

#include "platform/win32/types.h"
#include "qshellkit/QShellKitGlobal.h"

class CWnd;

class QSHELLKIT_EXPORT QWinWidget : public QWidget {
  Q_OBJECT

 public:
  // Embeds the widget in `parentWindow`; a QObject parent, when given, owns it without
  // becoming its parent widget.
  explicit QWinWidget(HWND parentWindow, QObject* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  QWinWidget(CWnd* parentWindow, QObject* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
  // No parent window and no embedding.
  QWinWidget();
  ~QWinWidget() override;

  HWND parentWindow() const { return m_parentWindow; }
  void setParentWindow(HWND parentWindow);

  // Saves the window that has the focus, then shows the widget.
  void show();
  void showCentered();
  // Places the widget, 0 x 0, at the centre of the parent window.
  void center();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void embed();
  void saveFocus();
  void resetFocus();

  HWND m_parentWindow = nullptr;
  HWND m_previousFocus = nullptr;
  bool m_reenableParent = false;
};
