/*
 * Runs the application and thread objects on top of a Qt event loop. AfxWinMain creates the Qt
 * application, fills in the program name and a quoted command line, and installs the thread's
 * message pre-translator. It then calls InitInstance, and after that either Run or ExitInstance,
 * before deleting the Qt application. Run drives QApplication::exec and queues one idle pass
 * whenever the dispatcher is about to block and AfxNoteThreadMessage has counted a message since
 * the last pass. AfxGetThread chooses between the worker object in t_thread and the application in
 * s_app, and AfxBeginThread starts detached threads that wait on their CStart until they are
 * resumed.
 */
#include "platform/mfc/win_app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/mfc/doc_template.h"
#include "platform/mfc/exception.h"
#include "platform/mfc/frame_wnd.h"
#include "platform/mfc/module_state.h"
#include "platform/win32/text.h"

namespace {

// Set by the CWinApp constructor and cleared only by the destructor of that same object, so it
// names the most recently constructed application.
CWinApp* s_app = nullptr;
// Set around the procedure of a thread started by AfxBeginThread, so each thread sees only its own
// object; it stays null on the main thread.
thread_local CWinThread* t_thread = nullptr;

bool ThreadPreTranslate(MSG* msg);

// An argument is returned unchanged when it is non-empty and has no space, tab or quote; otherwise
// it is wrapped in quotes with a backslash before each embedded quote, so say "hi" becomes "say
// \"hi\"" and an empty argument becomes two quotes.
std::wstring QuoteArgument(const std::wstring& arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  for (wchar_t c : arg) {
    if (c == L'"') out += L'\\';
    out += c;
  }
  return out + L"\"";
}

}  // namespace

// Every queued message passes here: it may start a new idle time, then it is pre-translated.
bool AfxNoteThreadMessage(MSG* msg) {
  // With neither a worker object nor the application on this thread, the message only gets the
  // window chain's pre-translation.
  CWinThread* thread = AfxGetThread();
  if (!thread) return AfxPreTranslateMessage(msg);
  // The aboutToBlock handler in Run reads this flag to decide whether an idle pass is due.
  if (thread->IsIdleMessage(msg)) thread->m_idlePending = true;
  return thread->PreTranslateMessage(msg) != FALSE;
}

namespace {
// Run and AfxWinMain install this as the thread's pre-translator, so every queued message of the
// thread reaches AfxNoteThreadMessage.
bool ThreadPreTranslate(MSG* msg) { return AfxNoteThreadMessage(msg); }
}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

struct CWinThread::CStart {
  AFX_THREADPROC proc;
  LPVOID param;
  win32::CThreadObject* object;
  std::mutex mutex;
  std::condition_variable resumed;
  bool suspended;
};

CWinThread::~CWinThread() {
  if (m_hThread) CloseHandle(m_hThread);
  delete m_start;
}

BOOL CWinThread::InitInstance() { return FALSE; }

// The previous pre-translator is kept and put back after exec returns, so the caller's setting
// survives this loop.
int CWinThread::Run() {
  win32::MessagePreTranslator previous = win32::SetThreadMessagePreTranslator(&ThreadPreTranslate);
  m_running = true;
  m_idlePending = true;  // the first idle time comes before any message
  // Idle time is when the loop is about to wait; the idle work runs as the next event, so
  // the loop never waits with it undone.
  QMetaObject::Connection idle;
  // Without a dispatcher nothing is connected and no idle work runs.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
    idle = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [this] {
      // aboutToBlock can fire several times before the zero timer runs; m_idleScheduled keeps at
      // most one idle pass queued.
      if (!m_idlePending || m_idleScheduled) return;
      m_idleScheduled = true;
      // A zero timeout posts the idle work as the next event on the application object, so it runs
      // after the loop wakes rather than inside the aboutToBlock signal.
      QTimer::singleShot(0, QCoreApplication::instance(), [this] {
        m_idleScheduled = false;
        RunIdle();
      });
    });
  // Without a Qt application no loop runs, and the exit code is 0.
  m_nExitCode = QCoreApplication::instance() ? QApplication::exec() : 0;
  QObject::disconnect(idle);
  m_running = false;
  win32::SetThreadMessagePreTranslator(previous);
  return ExitInstance();
}

// The m_running check drops an idle timer that fires after Run has left; the pending flag is
// cleared before OnIdle, so a message that arrives during OnIdle queues another pass.
void CWinThread::RunIdle() {
  if (!m_running || !m_idlePending) return;
  m_idlePending = false;
  // OnIdle is called with 0, 1, 2, and so on while it answers TRUE, at most 100 times.
  for (LONG count = 0; count < 100 && OnIdle(count); ++count) {}
}

int CWinThread::ExitInstance() { return 0; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg) ? TRUE : FALSE; }

BOOL CWinThread::OnIdle(LONG count) {
  // Only count 0 does any work, and only with a live main window; the answer is always FALSE, so
  // RunIdle stops after one call.
  if (count > 0 || !m_pMainWnd || !m_pMainWnd->m_hWnd) return FALSE;
  CWnd* main = m_pMainWnd;
  if (main->IsKindOf(RUNTIME_CLASS(CFrameWnd))) static_cast<CFrameWnd*>(main)->OnIdleUpdateCmdUI();
  // OnIdleUpdateCmdUI may replace or destroy the main window, so it is checked again before
  // WM_IDLEUPDATECMDUI goes to every descendant that has a permanent object.
  if (m_pMainWnd == main && main->m_hWnd) main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
  return FALSE;
}

// Returning -1 for WM_CREATE makes the window's creation fail, and validating a WM_PAINT keeps it
// from being sent again; a null exception is not reported.
LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* msg) {
  if (msg && msg->message == WM_CREATE) return -1;
  if (msg && msg->message == WM_PAINT) {
    ::ValidateRect(msg->hwnd, nullptr);
    return 0;
  }
  if (e) e->ReportError();
  return 0;
}

// A null message is never counted.
BOOL CWinThread::IsIdleMessage(MSG* msg) {
  // Messages that come all the time would keep the idle work running for ever.
  return msg && msg->message != WM_TIMER && msg->message != WM_MOUSEMOVE && msg->message != WM_PAINT;
}

// Returns -1 for an object that AfxBeginThread did not start; otherwise it returns 1 if the thread
// was held suspended and 0 if not, because the suspend count never exceeds 1.
DWORD CWinThread::ResumeThread() {
  if (!m_start) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(m_start->mutex);
  DWORD previous = m_start->suspended ? 1 : 0;
  m_start->suspended = false;
  m_start->resumed.notify_all();
  return previous;
}

// The name is copied into m_appName so the pointer outlives the caller's string; a null name
// leaves m_pszAppName null, and AfxWinMain later sets it to the executable name.
CWinApp::CWinApp(LPCWSTR appName) {
  if (appName) m_appName = appName;
  m_pszAppName = appName ? m_appName.c_str() : nullptr;
  s_app = this;
  AfxGetAppModuleState()->m_pCurrentWinApp = this;
}

// Each global is cleared only while it still names this object, so an application constructed
// later keeps its registration.
CWinApp::~CWinApp() {
  if (s_app == this) s_app = nullptr;
  if (AfxGetAppModuleState()->m_pCurrentWinApp == this) AfxGetAppModuleState()->m_pCurrentWinApp = nullptr;
  for (CDocTemplate* docTemplate : m_templates) delete docTemplate;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run() {
  // Nothing would ever end the loop without a main window.
  if (!m_pMainWnd) return ExitInstance();
  return CWinThread::Run();
}

void CWinApp::SetRegistryKey(LPCWSTR key) {
  m_registryKey = key ? key : L"";
  m_pszRegistryKey = m_registryKey.c_str();
}

void CWinApp::LoadStdProfileSettings(UINT) {}

void CWinApp::AddDocTemplate(CDocTemplate* docTemplate) {
  if (docTemplate) m_templates.push_back(docTemplate);
}

// A POSITION holds index + 1, so nullptr can mark the end and the first position is 1.
POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_templates.empty() ? nullptr : reinterpret_cast<POSITION>(static_cast<uintptr_t>(1));
}

CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& position) const {
  // With two templates, position 1 returns template 0 and moves to 2, and position 2 returns
  // template 1 and moves to nullptr.
  size_t index = reinterpret_cast<uintptr_t>(position) - 1;
  if (!position || index >= m_templates.size()) {
    position = nullptr;
    return nullptr;
  }
  position = index + 1 < m_templates.size() ? reinterpret_cast<POSITION>(index + 2) : nullptr;
  return m_templates[index];
}

// Stops at the first template that refuses, and the templates after it are not asked.
BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* docTemplate : m_templates)
    if (!docTemplate->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (CDocTemplate* docTemplate : m_templates) docTemplate->CloseAllDocuments(endSession);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {}

void CWinApp::OnFilePrintSetup() {}

int CWinApp::ExitInstance() {
  // The code given to PostQuitMessage, as MFC returns m_msgCur.wParam.
  return m_nExitCode;
}

CWinApp* AfxGetApp() { return s_app; }

// A worker thread gets its own object; the application is returned only on the Qt application's
// thread, and any other thread gets null.
CWinThread* AfxGetThread() {
  if (t_thread) return t_thread;
  if (s_app && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
    return s_app;
  return nullptr;
}

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->m_pMainWnd : nullptr;
}

// Both the application and the calling thread's worker object are checked; PostQuitMessage posts
// to the calling thread and runs only when the window really ended and that object's loop is
// running.
void AfxForgetMainWindow(CWnd* wnd, BOOL windowEnded) {
  if (!wnd) return;
  for (CWinThread* thread : {static_cast<CWinThread*>(s_app), t_thread}) {
    if (!thread || thread->m_pMainWnd != wnd) continue;
    thread->m_pMainWnd = nullptr;
    if (windowEnded && thread->m_running) PostQuitMessage(0);
  }
}

BOOL AfxOleInit() { return TRUE; }

void AfxEnableControlContainer(COccManager*) {}

void AfxEnsureQtApplication(int argc, char** argv) {
  if (QCoreApplication::instance()) return;
  // The browser engine shares its OpenGL contexts with the application's, which Qt allows
  // only when asked before the application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  // QApplication keeps a reference to argc, so the count is held in a static that outlives it.
  static int s_argc = argc;
  new QApplication(s_argc, argv);
  // The loop then ends through the main window's end (AfxForgetMainWindow), not through Qt closing
  // its last window.
  QApplication::setQuitOnLastWindowClosed(false);
}

void AfxEndQtApplication() { delete QCoreApplication::instance(); }

int AfxWinMain(int argc, char** argv) {
  // The browser engine (Qt WebEngine) shares OpenGL contexts with the application's widgets;
  // Qt takes the attribute only before the application exists.
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  AfxEnsureQtApplication(argc, argv);
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
  // The executable name drops the directory and the last extension, so a path ending in app.v2.exe
  // gives app.v2.
  std::wstring program = argc > 0 ? win32::Utf8ToWide(argv[0]) : L"";
  size_t slash = program.find_last_of(L"/\\");
  std::wstring file = slash == std::wstring::npos ? program : program.substr(slash + 1);
  size_t dot = file.rfind(L'.');
  app->m_exeName = dot == std::wstring::npos ? file : file.substr(0, dot);
  app->m_pszExeName = app->m_exeName.c_str();
  if (!app->m_pszAppName) app->m_pszAppName = app->m_pszExeName;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) app->m_cmdLine += L' ';
    app->m_cmdLine += QuoteArgument(win32::Utf8ToWide(argv[i]));
  }
  // m_lpCmdLine points into m_cmdLine, so m_cmdLine must not change afterwards.
  app->m_lpCmdLine = app->m_cmdLine.data();
  app->m_hInstance = GetModuleHandleW(nullptr);

  // The pre-translator is installed before InitInstance, so messages handled during initialisation
  // are pre-translated too.
  win32::SetThreadMessagePreTranslator(&ThreadPreTranslate);
  int code;
  if (!app->InitInstance()) {
    // When initialisation fails, a main window that was already created is destroyed before
    // ExitInstance runs.
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  AfxEndQtApplication();
  return code;
}

// Priority, stack size and security are ignored; only CREATE_SUSPENDED is used, and it holds the
// thread until ResumeThread is called.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD flags, LPSECURITY_ATTRIBUTES) {
  if (!proc) return nullptr;
  auto* thread = new CWinThread();
  auto* object = new win32::CThreadObject();
  object->AddRef();  // one reference for the running thread
  thread->m_hThread = win32::MakeHandle(object);
  thread->m_start = new CWinThread::CStart{proc, param, object, {}, {}, (flags & CREATE_SUSPENDED) != 0};
  // These locals live on this stack, and the wait at the end keeps them alive until the new thread
  // has finished with them.
  std::mutex started;
  std::condition_variable startedCv;
  bool haveId = false;
  std::thread([thread, &started, &startedCv, &haveId] {
    CWinThread::CStart* start = thread->m_start;
    win32::CThreadObject* object = start->object;
    {
      std::lock_guard<std::mutex> lock(started);
      thread->m_nThreadID = GetCurrentThreadId();
      haveId = true;
      startedCv.notify_all();
    }
    {
      std::unique_lock<std::mutex> lock(start->mutex);
      // A thread created suspended blocks here until ResumeThread clears the flag.
      start->resumed.wait(lock, [start] { return !start->suspended; });
    }
    // While the procedure runs, AfxGetThread on this thread returns this object.
    t_thread = thread;
    UINT code = start->proc(start->param);
    t_thread = nullptr;
    // The flag is read before End signals the handle, because a waiter woken by End may delete the
    // object.
    bool autoDelete = thread->m_bAutoDelete;
    object->End(code);
    if (autoDelete) delete thread;
    // Drops the reference taken for the running thread.
    object->Release();
  }).detach();
  std::unique_lock<std::mutex> lock(started);
  // The caller gets the object only once m_nThreadID is set.
  startedCv.wait(lock, [&] { return haveId; });
  return thread;
}
