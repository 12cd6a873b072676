// The Qt side of the window layer, for the code that builds on it (the MFC classes): the
// widget behind a window handle, and device contexts (HDC) over a QPainter.
#pragma once

#include "platform/win32/message.h"

class QPainter;
class QRegion;
class QWidget;

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

// Owner-drawn controls: the parent gets WM_DRAWITEM with this record while the control paints.
#define ODT_BUTTON 4
#define ODA_DRAWENTIRE 0x0001
#define ODS_SELECTED 0x0001
#define ODS_DISABLED 0x0004
#define ODS_FOCUS 0x0010

typedef struct tagDRAWITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemAction;
  UINT itemState;
  HWND hwndItem;
  HDC hDC;
  RECT rcItem;
  ULONG_PTR itemData;
} DRAWITEMSTRUCT, *LPDRAWITEMSTRUCT;

// Valid inside WM_PAINT only (the widget is painting); the context is the paint's painter.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);

namespace win32 {

// The widget of a window made on a GUI thread, or of a Qt window's handle; nullptr for
// message-only windows and for windows made on threads without widgets.
QWidget* WidgetFromHandle(HWND hwnd);
// The handle of a window the layer made; nullptr for any other widget (Qt windows included).
HWND HandleFromWidget(const QWidget* widget);
// The handle of a top-level Qt widget (what a Qt window's native handle is on Windows): the
// layer's own window answers its handle; any other Qt window gets one at the first request,
// with Qt's class name and its title, dropped when the widget is destroyed. Messages posted
// or sent to it reach the widget's nativeEvent as "windows_generic_MSG" with a MSG. Its
// parent and style are only recorded and EnableWindow sets its flag only (see window_qt.cpp).
// nullptr for null, for a widget that is no window and off the widget's thread.
HWND WindowHandleOf(QWidget* widget);

// Called on the creating thread for every new window before its first message, so that a
// framework can take the window over (subclass it). Returns the previous hook.
typedef void (*WindowCreateHook)(HWND hwnd);
WindowCreateHook SetThreadWindowCreateHook(WindowCreateHook hook);

// An HDC names a painter that its maker keeps alive; Release frees only the handle.
HDC MakeDeviceContext(QPainter* painter);
QPainter* PainterFromDC(HDC dc);
void SetDeviceContextPainter(HDC dc, QPainter* painter);
// A number unique to each context made, so wrappers kept by handle can tell a reused address.
unsigned long long DeviceContextSerial(HDC dc);
// The area a context may never draw outside (a paint's client area), whatever clipping
// region is selected into it; DeviceContextClip answers false for a context without one.
void SetDeviceContextClip(HDC dc, const QRegion& clip);
bool DeviceContextClip(HDC dc, QRegion* clip);
void ReleaseDeviceContext(HDC dc);

}  // namespace win32
