// The quotes client's splash screen (template 131): the product's picture at the screen's
// DPI, centred, without a task-bar button. Qt's widgets live on the UI thread only, so the
// splash is made, shown and painted at once on the UI thread instead of pumping on a thread of
// its own; the start-up, which keeps that thread busy, gives it its turn between its steps
// (Pump). Its rules stay:
//   - its window handle is in *phReadyDlg exactly while its window lives;
//   - it ends on WM_CLOSE, when it is hidden, or when another window of this process comes
//     to the front (a window of another program does not end it);
//   - Enter and Esc do nothing.
// Once shown, the object ends itself with its window.
#pragma once

#include <string>

#include "platform/mfc.h"

class CReadyDlg : public CDialog {
  DECLARE_DYNAMIC(CReadyDlg)

 public:
  // `phReadyDlg` receives the window handle (the application's m_hReadyDlg); `appDir` is the
  // program folder, below which the pictures are looked for.
  CReadyDlg(HWND* phReadyDlg, HICON icon, const std::wstring& appDir, int dpi = 96);

  // Creates the window on the desktop, shows it, brings it to the front and paints it. On
  // FALSE the object stays the caller's.
  BOOL CreateAndShow();
  // What the splash's own thread loop would do now: the messages queued for the splash window
  // are dispatched, then what the window system asks of it (its exposure, its repaints) is
  // painted. The messages of every other window stay queued.
  static void Pump(HWND splash);

  // The picture file for a DPI: "\res\liveupdate\splash_file.bmp" up to 96,
  // "splash_file@125.bmp" up to 120, "splash_file@150.bmp" above, below the program folder.
  static std::wstring SplashFileFor(const std::wstring& appDir, int dpi);

  BOOL OnInitDialog() override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

  int GetDPI() const { return m_nDPI; }

 private:
  // Another window of this process is at the front.
  bool AnotherOwnWindowIsActive() const;
  void End();

  HICON m_hIcon;
  CBitmap m_bmpSplash;
  std::wstring m_strAppDir;
  HWND* m_phReadyDlg;
  int m_nDPI;
  bool m_ending = false;
  bool m_bAutoDelete = false;  // the window is up: the object goes with it
};
