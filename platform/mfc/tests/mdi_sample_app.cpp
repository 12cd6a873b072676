// A sample MDI program: one document in one maximised document window of a frameless main
// frame, as the client shells show their workspace.
//   mdi_sample run <code>: shows the frame, renames the document, prints "ready <hwnd>" and
//       "title <text>" once the idle time has brought the title up to date, and runs until
//       its main window ends;
//       ExitInstance prints what was deleted and ends the program with <code>.
//   mdi_sample maximized: shows the frame maximised, prints "maximized <window rect> work
//       <work area>" once the window is there, and closes itself.
//   mdi_sample nomain <code>: InitInstance answers TRUE without a main window.
//   mdi_sample badframe: the main frame's creation fails; the start ends (FALSE).
#include <cstdio>

#include <QElapsedTimer>
#include <QCoreApplication>

#include "mdi_sample_frames.h"

using namespace mdisample;

namespace {

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

class CMdiSampleApp : public CWinApp {
 public:
  int m_exitCode = 0;
  CString m_mode;

  BOOL InitInstance() override {
    CWinApp::InitInstance();
    RegisterResources();
    SetRegistryKey(L"MDI Sample");
    LoadStdProfileSettings(4);
    int start = 0;
    CString cmd = m_lpCmdLine;
    m_mode = cmd.Tokenize(L" ", start);
    m_exitCode = _wtoi(cmd.Tokenize(L" ", start));
    if (m_mode == L"nomain") return TRUE;
    if (m_mode == L"badframe") g_mdiSample.failMainCreate = true;

    AddDocTemplate(new CMultiDocTemplate(kDocResource, RUNTIME_CLASS(CSampleDoc), RUNTIME_CLASS(CSampleChildFrame),
                                         RUNTIME_CLASS(CSampleView)));
    auto* frame = new CSampleMainFrame;
    m_pMainWnd = frame;
    if (!frame->LoadFrame(kMainFrameResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE)) {
      delete frame;
      Print("badframe main-window %s\n", m_pMainWnd ? "kept" : "cleared");
      return FALSE;
    }
    POSITION position = GetFirstDocTemplatePosition();
    CDocTemplate* docTemplate = GetNextDocTemplate(position);
    CDocument* doc = docTemplate->CreateNewDocument();
    CFrameWnd* child = doc ? docTemplate->CreateNewFrame(doc, nullptr) : nullptr;
    if (!child) return FALSE;
    docTemplate->InitialUpdateFrame(child, doc, TRUE);
    doc->SetTitle(L"工作区");  // the frame's title follows when the program is idle
    frame->ShowWindow(m_mode == L"maximized" ? SW_SHOWMAXIMIZED : SW_SHOW);
    Print("ready %d\n", win32::HandleToInt(frame->m_hWnd));
    if (m_mode == L"maximized") ReportMaximized(frame);
    return TRUE;
  }

  // The window reaches its place asynchronously on a display server.
  void ReportMaximized(CWnd* frame) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    CRect window;
    QElapsedTimer clock;
    clock.start();
    do {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      frame->GetWindowRect(&window);
    } while (window != work && clock.elapsed() < 10000);
    Print("maximized %d %d %d %d zoomed %d work %d %d %d %d\n", static_cast<int>(window.left),
          static_cast<int>(window.top), static_cast<int>(window.right), static_cast<int>(window.bottom),
          ::IsZoomed(frame->m_hWnd), static_cast<int>(work.left), static_cast<int>(work.top),
          static_cast<int>(work.right), static_cast<int>(work.bottom));
    frame->PostMessage(WM_CLOSE);
  }

  BOOL OnIdle(LONG count) override {
    BOOL more = CWinApp::OnIdle(count);
    if (m_pMainWnd && m_mode == L"run" && !m_titleShown) {
      CString title;
      m_pMainWnd->GetWindowText(title);
      Print("title %s\n", win32::WideToUtf8(title.GetString()).c_str());
      m_titleShown = true;
    }
    return more;
  }

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override {
    return AppCommand(this, id, code) || CWinApp::OnCmdMsg(id, code, extra, handlerInfo);
  }

  int ExitInstance() override {
    Print("exit main-window %s frames %d/%d children %d/%d docs %d/%d views %d/%d\n", m_pMainWnd ? "kept" : "cleared",
          g_mdiSample.framesDeleted, g_mdiSample.frames, g_mdiSample.childrenDeleted, g_mdiSample.children,
          g_mdiSample.docsDeleted, g_mdiSample.docs, g_mdiSample.viewsDeleted, g_mdiSample.views);
    CWinApp::ExitInstance();
    return m_exitCode;
  }

 private:
  bool m_titleShown = false;
};

CMdiSampleApp theApp;

}  // namespace
