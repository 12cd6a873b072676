#include "qshellkit/QMfcApp.h"

#include <QAbstractEventDispatcher>
#include <QDialog>
#include <QFont>
#include <QLibrary>
#include <QStringList>

#include <cstring>
#include <memory>
#include <vector>

#include "MiscKit.h"
#include "platform/mfc.h"
#include "platform/win32/ui/qt_bridge.h"
#include "qshellkit/QBaseFunc.h"

CWinApp* QMfcApp::mfc_app = nullptr;
int QMfcApp::mfc_argc = 0;
char** QMfcApp::mfc_argv = nullptr;

namespace {

HHOOK s_messageHook = nullptr;
int s_modalLoopCount = 0;
bool s_inEventFilter = false;
bool s_inMessageHook = false;

// The idle state of a Qt application that carries QMfcApp's filters without being one.
struct CCarriedIdle {
  int count = 0;
  bool doIdle = false;
};
CCarriedIdle s_carried;
bool s_carriedInto = false;

// The two filters stay installed for the life of the process, once.
void InstallFilters() {
  static auto* s_mfcFilter = new QMfcAppEventFilter();
  static auto* s_showWindowFilter = new QMfcShowWindowFilter();
  static bool s_installed = false;
  if (s_installed) return;
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
    dispatcher->installNativeEventFilter(s_mfcFilter);
    dispatcher->installNativeEventFilter(s_showWindowFilter);
    s_installed = true;
  }
}

bool FilterForMfc(MSG* msg, int& idleCount, bool& doIdle);

// The Qt widget behind a Qt window's handle. The window layer's own windows are the MFC
// side's, as QWidget::find finds no MFC window on Windows.
QWidget* QtWidgetOf(HWND hwnd) {
  QWidget* widget = hwnd ? win32::WidgetFromHandle(hwnd) : nullptr;
  return widget && !win32::HandleFromWidget(widget) ? widget : nullptr;
}

// A plug-in's host runs its own loop: Qt's posted events go out as it takes its messages.
LRESULT CALLBACK QtFilterProc(int code, WPARAM wParam, LPARAM lParam) {
  // Windows messages of the layer come as Qt posted events: sending them from here again
  // would nest one delivery in the next.
  if (QCoreApplication::instance() && !s_inMessageHook) {
    s_inMessageHook = true;
    QCoreApplication::sendPostedEvents(nullptr, s_modalLoopCount == 0 ? -1 : 0);
    s_inMessageHook = false;
  }
  return CallNextHookEx(s_messageHook, code, wParam, lParam);
}

// Keeps a plug-in's module loaded for the life of the process, pinned by its handle: its file
// name, cut to 255 8-bit characters and loaded again, could name another file.
void KeepLoaded(HMODULE module) {
  std::vector<wchar_t> path(32768);
  DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return;
  HMODULE pinned = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, path.data(), &pinned);  // the loaded module only
}

char* CopyText(const QByteArray& text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.constData(), static_cast<size_t>(text.size()) + 1);
  return copy;
}

}  // namespace

QApplication* QMfcApp::instance(CWinApp* app) {
  if (QZDPI::IsSystemAware()) {
    // Qt must not scale on top of the system's own scaling.
    qputenv("QT_AUTO_SCREEN_SCALE_FACTOR", "1");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "1");
    qputenv("QT_SCALE_FACTOR", "1");
    qputenv("QT_SCREEN_SCALE_FACTORS", "1");
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps);
  } else {
    // On Windows the platform is also told "windows:dpiawareness=0" (QT_QPA_PLATFORM); that
    // names Qt's Windows platform, which would abort Qt here, so the platform is left alone.
    QZDPI::SetDPIAwareness(0);
  }
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  QCoreApplication::setAttribute(Qt::AA_NativeWindows, false);
  mfc_app = app;
  if (app) {
    // The program's name and an empty text: "orbapp" gives {"orbapp", ""}.
    const QString exeName = QString::fromWCharArray(app->m_pszExeName ? app->m_pszExeName : L"");
    const QStringList parts = (exeName + " " + QString()).split(QLatin1Char(' '), Qt::KeepEmptyParts);
    mfc_argc = parts.size();
    mfc_argv = new char*[mfc_argc + 1];
    for (int i = 0; i < mfc_argc; ++i) mfc_argv[i] = CopyText(parts[i].toUtf8());  // the 8-bit code page is UTF-8
    mfc_argv[mfc_argc] = nullptr;
  }
  return new QMfcApp(app, mfc_argc, mfc_argv);
}

QMfcApp::QMfcApp(CWinApp* app, int& argc, char** argv) : QApplication(argc, argv) {
  m_idleCount = 0;
  m_doIdle = false;
  mfc_app = app;
  InstallFilters();
  setQuitOnLastWindowClosed(false);
  if (QZDPI::IsSystemAware()) {
    // Windows' own step; the library does not exist elsewhere and the step is then skipped.
    QLibrary user32(QStringLiteral("User32"));
    using SetProcessDpiAwareFn = BOOL (*)();
    if (auto setAware = reinterpret_cast<SetProcessDpiAwareFn>(user32.resolve("SetProcessDPIAware"))) setAware();
    if (QBaseFunc::isSetFontPerferHinting()) {
      QFont font = QApplication::font();
      font.setHintingPreference(QFont::PreferFullHinting);
      QApplication::setFont(font);
    }
  }
}

QMfcApp::~QMfcApp() {
  if (s_messageHook) {
    UnhookWindowsHookEx(s_messageHook);
    s_messageHook = nullptr;
  }
  if (mfc_argv) {
    for (int i = 0; i < mfc_argc; ++i) delete[] mfc_argv[i];
    delete[] mfc_argv;
  }
  mfc_argc = 0;
  mfc_argv = nullptr;
  mfc_app = nullptr;
}

int QMfcApp::run(CWinApp* app) {
  // Deleted on every way out, an ExitInstance that throws included.
  std::unique_ptr<QApplication> made(QCoreApplication::instance() ? nullptr : instance(app));
  int result = QApplication::exec();
  if (app) {
    const int exitValue = app->ExitInstance();
    if (result == 0) result = exitValue;
  }
  return result;
}

bool QMfcApp::pluginInstance(void* plugin) {
  if (QCoreApplication::instance()) return false;
  s_messageHook = SetWindowsHookExW(WH_GETMESSAGE, QtFilterProc, nullptr, GetCurrentThreadId());
  static int s_argc = 0;
  new QApplication(s_argc, nullptr);
  if (plugin) KeepLoaded(static_cast<HMODULE>(plugin));
  return true;
}

void QMfcApp::enterModalLoop() { ++s_modalLoopCount; }

void QMfcApp::exitModalLoop() { --s_modalLoopCount; }

bool QMfcApp::carryInto(CWinApp* app) {
  QCoreApplication* existing = QCoreApplication::instance();
  if (!existing || dynamic_cast<QMfcApp*>(existing)) return false;
  mfc_app = app;
  s_carriedInto = true;
  InstallFilters();
  return true;
}

bool QMfcApp::winEventFilter(MSG* msg, long*) { return FilterForMfc(msg, m_idleCount, m_doIdle); }

namespace {

bool FilterForMfc(MSG* msg, int& idleCount, bool& doIdle) {
  CWinApp* app = QMfcApp::mfc_app;
  // A message this filter sends on is not filtered again.
  if (s_inEventFilter) return false;
  s_inEventFilter = true;
  struct CGuard {
    ~CGuard() { s_inEventFilter = false; }
  } guard;

  if (QWidget* widget = QtWidgetOf(msg->hwnd)) {
    // Alt and Alt combinations pressed in a Qt widget open the native menu bar. Windows here
    // have no menu bar (GetMenu gives none), so this never fires.
    HWND topLevel = nullptr;
    for (HWND parent = msg->hwnd; parent; parent = ::GetParent(parent)) topLevel = parent;
    if (topLevel && ::GetMenu(topLevel) && ::GetFocus() == msg->hwnd) {
      if (msg->message == WM_SYSKEYUP && msg->wParam == VK_MENU) {
        ::SetFocus(topLevel);
        ::SendMessageW(topLevel, msg->message, msg->wParam, msg->lParam);
        widget->setFocus(Qt::OtherFocusReason);
        return true;
      }
      if (msg->message == WM_SYSKEYDOWN && msg->wParam != VK_MENU) {
        ::SendMessageW(topLevel, msg->message, msg->wParam, msg->lParam);
        ::SendMessageW(topLevel, WM_SYSKEYUP, VK_MENU, msg->lParam);
        return true;
      }
    }
  } else if (app) {
    // MFC's idle time: while the queue is empty after an idle message, OnIdle(0, 1, ...)
    // until it asks for no more.
    MSG next{};
    while (doIdle && !::PeekMessageW(&next, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!app->OnIdle(idleCount++)) {
        doIdle = false;
        break;
      }
    }
    if (app->IsIdleMessage(msg)) {
      doIdle = true;
      idleCount = 0;
    }
  }
  if (app != AfxGetModuleState()->m_pCurrentWinApp) return false;
  // MFC's accelerators and dialog navigation.
  return app && app->PreTranslateMessage(msg);
}

}  // namespace

bool QMfcAppEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, long* result) {
  // Another platform's event is no MSG.
  if (eventType != "windows_generic_MSG") return false;
  QCoreApplication* instance = QCoreApplication::instance();
  if (auto* app = dynamic_cast<QMfcApp*>(instance)) return app->winEventFilter(static_cast<MSG*>(message), result);
  // The host's own application, given the filters by carryInto.
  return instance && s_carriedInto && FilterForMfc(static_cast<MSG*>(message), s_carried.count, s_carried.doIdle);
}

bool QMfcShowWindowFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*) {
  if (eventType != "windows_generic_MSG") return false;
  const MSG* msg = static_cast<const MSG*>(message);
  if (msg->message != WM_SHOWWINDOW) return false;
  // The top-level Qt dialog whose window is both the active window and the message's.
  QWidget* dialog = QtWidgetOf(msg->hwnd);
  if (!dialog || !dialog->isWindow() || !dialog->inherits("QDialog") || ::GetActiveWindow() != msg->hwnd) return false;
  if (msg->wParam) dialog->show();
  else dialog->hide();
  return true;
}
