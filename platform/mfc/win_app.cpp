#include "platform/mfc/win_app.h"

#include <QApplication>
#include <QThread>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/win32/text.h"

namespace {

CWinApp* s_app = nullptr;
thread_local CWinThread* t_thread = nullptr;

bool ThreadPreTranslate(MSG* msg) {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->PreTranslateMessage(msg) != FALSE : AfxPreTranslateMessage(msg);
}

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

int CWinThread::Run() {
  win32::MessagePreTranslator previous = win32::SetThreadMessagePreTranslator(&ThreadPreTranslate);
  m_nExitCode = QCoreApplication::instance() ? QApplication::exec() : 0;
  win32::SetThreadMessagePreTranslator(previous);
  return ExitInstance();
}

int CWinThread::ExitInstance() { return 0; }

BOOL CWinThread::PreTranslateMessage(MSG* msg) { return AfxPreTranslateMessage(msg) ? TRUE : FALSE; }

BOOL CWinThread::OnIdle(LONG) { return FALSE; }

BOOL CWinThread::IsIdleMessage(MSG* msg) {
  // Messages that come all the time would keep the idle work running for ever.
  return msg && msg->message != WM_TIMER && msg->message != WM_MOUSEMOVE && msg->message != WM_PAINT;
}

DWORD CWinThread::ResumeThread() {
  if (!m_start) return static_cast<DWORD>(-1);
  std::lock_guard<std::mutex> lock(m_start->mutex);
  DWORD previous = m_start->suspended ? 1 : 0;
  m_start->suspended = false;
  m_start->resumed.notify_all();
  return previous;
}

CWinApp::CWinApp(LPCWSTR appName) {
  if (appName) m_appName = appName;
  m_pszAppName = appName ? m_appName.c_str() : nullptr;
  s_app = this;
}

CWinApp::~CWinApp() {
  if (s_app == this) s_app = nullptr;
}

int CWinApp::ExitInstance() {
  // The code given to PostQuitMessage, as MFC returns m_msgCur.wParam.
  return m_nExitCode;
}

CWinApp* AfxGetApp() { return s_app; }

CWinThread* AfxGetThread() {
  if (t_thread) return t_thread;
  if (s_app && QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()) return s_app;
  return nullptr;
}

CWnd* AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->m_pMainWnd : nullptr;
}

void AfxEnsureQtApplication(int argc, char** argv) {
  if (QCoreApplication::instance()) return;
  static int s_argc = argc;
  new QApplication(s_argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
}

int AfxWinMain(int argc, char** argv) {
  AfxEnsureQtApplication(argc, argv);
  CWinApp* app = AfxGetApp();
  if (!app) return -1;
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
  app->m_lpCmdLine = app->m_cmdLine.data();

  win32::SetThreadMessagePreTranslator(&ThreadPreTranslate);
  int code;
  if (!app->InitInstance()) {
    if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd) app->m_pMainWnd->DestroyWindow();
    code = app->ExitInstance();
  } else {
    code = app->Run();
  }
  return code;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT, DWORD flags, LPSECURITY_ATTRIBUTES) {
  if (!proc) return nullptr;
  auto* thread = new CWinThread();
  auto* object = new win32::CThreadObject();
  object->AddRef();  // one reference for the running thread
  thread->m_hThread = win32::MakeHandle(object);
  thread->m_start = new CWinThread::CStart{proc, param, object, {}, {}, (flags & CREATE_SUSPENDED) != 0};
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
      start->resumed.wait(lock, [start] { return !start->suspended; });
    }
    t_thread = thread;
    UINT code = start->proc(start->param);
    t_thread = nullptr;
    bool autoDelete = thread->m_bAutoDelete;
    object->End(code);
    if (autoDelete) delete thread;
    object->Release();
  }).detach();
  std::unique_lock<std::mutex> lock(started);
  startedCv.wait(lock, [&] { return haveId; });
  return thread;
}
