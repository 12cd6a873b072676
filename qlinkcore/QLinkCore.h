// The plain exported functions of QLinkCore. Hosts bind them by their undecorated names at
// run time; the names and signatures are the whole interface. Each runs on the host's UI
// thread, lets no exception out, and keeps no state of its own.
//
// Order of use: initQtApp once, after the MFC application object exists and before anything
// that makes widgets; setKWAppType and setAppFontType before the first palette lookup. A host
// that keeps its own MFC loop never calls runQtApp (Qt runs inside that loop); runQtApp runs
// Qt's loop in its place. The start and run messages go to Qt's debug output.
#pragma once

#include <QtGlobal>

#include "platform/win32/types.h"

class CWinApp;

#if defined(QLINKCORE_LIBRARY)
#define QLINKCORE_EXPORT Q_DECL_EXPORT
#else
#define QLINKCORE_EXPORT Q_DECL_IMPORT
#endif

extern "C" {

// Whether a requester is registered under the id.
QLINKCORE_EXPORT bool isExistRequest(unsigned int requestId);

// Delivers an answer (code, value) to the requester registered under the id and returns its
// receiveData result; false when nobody is registered.
QLINKCORE_EXPORT bool sendData(unsigned int requestId, unsigned int code, int value);

// Broadcasts a message with one value to every receiver registered for the type; a
// broadcast the bus refuses is dropped.
QLINKCORE_EXPORT void broadcastMsg(int type, int value);

// Makes the Qt application for the MFC application (a QMfcApp) unless one exists, which then
// serves and is given QMfcApp's native filters for the application: 0; -1 for a null
// application; -3 / -4 when making it threw a std::exception / anything else.
QLINKCORE_EXPORT int initQtApp(CWinApp* app);
// Runs Qt's loop and then the application's ExitInstance: the loop's result (ExitInstance's
// when the loop ended with 0); -1 for a null application; -2 / -3 when it threw a
// std::exception / anything else.
QLINKCORE_EXPORT int runQtApp(CWinApp* app);

// The configuration folder of every later path lookup: 0 "config", 1 "tradeConfig".
QLINKCORE_EXPORT void setKWAppType(int type);
// The font file of palette instances made from now on (KW_APP_FONT_TYPE).
QLINKCORE_EXPORT void setAppFontType(int type);
// The skin (CLIENT_SKIN_COLOR) of palette instance 0 (false) or 1 (true); an existing
// instance switches now.
QLINKCORE_EXPORT void setPalette(bool index, int skin);

// The dialogs of the environment's dialog factory, named by dialog type (DIALOG_TYPE) and
// host window. Without a factory (or when it throws): false, 0 and -1.
// Shows the dialog, made when missing; false for a type the factory does not make.
QLINKCORE_EXPORT bool showQDialog(int type, HWND parent);
// Hides the dialog, made (and left hidden) when missing.
QLINKCORE_EXPORT bool hideQDialog(int type, HWND parent);
// The dialog's window handle, or 0 when there is none; never makes one.
QLINKCORE_EXPORT int findQDialog(int type, HWND parent);
// Runs the dialog modally (made when missing): its result when the run ends; -1 for none.
QLINKCORE_EXPORT int doModelQDialog(int type, HWND parent);
// Hands the parameter to the dialog (made when missing), which reads it during the call: the
// dialog's answer.
QLINKCORE_EXPORT bool setQDialogParam(int type, HWND parent, const void* param);
}

// Carries nothing; exported for hosts that name the library by a class.
class QLINKCORE_EXPORT QLinkCore {
 public:
  QLinkCore();
  QLinkCore& operator=(const QLinkCore& other);
  QLinkCore& operator=(QLinkCore&& other);
};
