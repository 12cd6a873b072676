// A user's hand inside a running quotes shell, for the code a test or the demo preloads into it
// (the shells' test probe, the demo's tour): it finds the main frame, its bars and their buttons,
// presses, drags and double-clicks them with Qt mouse events as a pointer would, and reports and
// pictures what the frame shows.
//
//   shellhand::Click(shellhand::Button(ENVKIT_BUTTON_HOME));   // "首页"
//   QJsonObject seen = shellhand::State();                      // bars, MDI children, PK table
//   shellhand::FramePicture().save("frame.png");                // the frame with its dialogs
//
// Everything on the shell's UI thread, after its start (the main frame exists).
#pragma once

#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPoint>

#include <functional>

#include "platform/win32/types.h"

class QWidget;

namespace shellhand {

// The application's main frame, or null.
HWND MainFrame();
// The frame's bar of that window class ("EnvKitCaptionBar", "EnvKitToolBar", "EnvKitBottomBar").
HWND Bar(const wchar_t* className);
// A button of the caption or tool bar by its id (ENVKIT_BUTTON_*).
HWND Button(int id);
// A press and release of the left button at the point of the window (its centre by default).
bool Click(HWND window, QPoint at = QPoint(-1, -1));
// A press at `from`, a move by `by` with the button held, a release there.
bool Drag(HWND window, QPoint from, QPoint by);
bool DoubleClick(HWND window, QPoint at);
// The shown stock PK dialog (a top-level widget of class CStocksPKDlg), or null.
QWidget* PkDialog();
// The comparison table's texts: one array of cell texts a row, the heading row first; the
// table is the widest item view that shows on the dialog.
QJsonArray PkTable(QWidget* dialog);
// What the frame shows: its handle, show state as GetWindowPlacement reads it, rectangle and
// title; the bars' texts and buttons (title, enabled); the MDI children's titles; the
// workspace (the MDI client's client area on the screen); the browser views that show in it
// (screen rectangle, painted or not); whether the stock PK dialog shows, and its table.
QJsonObject State();
// The frame as it shows, with the windows that show over it: on an X display the screen's
// pixels there, otherwise the frame and the Qt windows drawn in at their places.
QImage FramePicture();
// Runs the shell's events until `done` answers true or `seconds` have passed.
bool PumpUntil(const std::function<bool()>& done, int seconds);

}  // namespace shellhand
