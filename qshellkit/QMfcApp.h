// Qt inside an MFC process. QMfcApp is the Qt application made for an MFC application object:
// inside the MFC loop, its two native filters see every queued message, hand MFC its idle
// processing and message pre-translation, and keep a Qt dialog's visibility in line with its
// window; or QMfcApp::run runs Qt's own loop in the MFC loop's place. pluginInstance makes a
// plain Qt application for a plug-in library inside a host that has none. A Qt application the
// host made itself before (the shells' AfxWinMain makes one for their windows) is given the same
// filters by carryInto, so MFC's idle time and pre-translation reach Qt's windows there too.
//
// Everything runs on the UI thread, which is both the MFC thread and the Qt GUI thread; the
// process-wide values here are plain variables.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QApplication>

#include "platform/win32/message.h"
#include "qshellkit/QShellKitGlobal.h"

class CWinApp;

class QSHELLKIT_EXPORT QMfcApp : public QApplication {
 public:
  // Prepares the process (DPI, attributes, arguments from the program's name) and makes a
  // QMfcApp for `app`.
  static QApplication* instance(CWinApp* app);
  // `argc` and `argv` must outlive the application (QApplication keeps them).
  QMfcApp(CWinApp* app, int& argc, char** argv);
  // Removes the message hook, frees the arguments and forgets the MFC application.
  ~QMfcApp() override;

  // Runs Qt's loop for the host: the application's ExitInstance answers when the loop ended
  // with 0. An application made here is deleted after; one that existed stays.
  static int run(CWinApp* app);
  // For a plug-in in a host without Qt: a plain Qt application and a message hook that sends
  // Qt's posted events as the host's loop takes messages; the plug-in's module (`plugin`, its
  // HMODULE) stays loaded from then on. False when a Qt application exists.
  static bool pluginInstance(void* plugin = nullptr);
  static void enterModalLoop();
  static void exitModalLoop();
  // Gives the existing Qt application, which is no QMfcApp, QMfcApp's two native filters for
  // `app`; once per process (a later call only changes the MFC application). False without a
  // Qt application or when it is a QMfcApp.
  static bool carryInto(CWinApp* app);

  // MFC's share of every queued message: idle processing for messages that are not a Qt
  // window's, then PreTranslateMessage; true consumes the message.
  bool winEventFilter(MSG* msg, long* result);

  static CWinApp* mfc_app;
  static int mfc_argc;
  static char** mfc_argv;

 private:
  int m_idleCount = 0;
  bool m_doIdle = false;
};

// Passes each queued message to the QMfcApp's winEventFilter.
class QSHELLKIT_EXPORT QMfcAppEventFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};

// WM_SHOWWINDOW to the active Qt dialog's window shows or hides the dialog, so its visible
// state follows what Windows does to its window (its owner minimised or restored).
class QSHELLKIT_EXPORT QMfcShowWindowFilter : public QAbstractNativeEventFilter {
 public:
  bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;
};
