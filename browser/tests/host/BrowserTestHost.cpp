// browser-testhost: a host program of the embedded browser, MFC-shaped as the shells are. It
// loads KWBrowserLoader.dll from its own folder, starts the browser engine, makes the loader's
// main window its frame, holds one browser window (CChromeWndManager) inside the frame and
// loads a page in it:
//   browser-testhost <url> <output folder> [script file]
// Every message the browser posts to the frame is written as a JSON line {"message", "wParam",
// "text"} to stdout and to <output folder>/messages.jsonl. After the page's first
// WM_BROWSER_LOADING_DONE the script's lines run one at a time, each after the last has
// settled (a load waits for its WM_BROWSER_LOADING_DONE):
//   load <url> | script <function> <argument> | reload | back | shot <name> | wait <ms> |
//   await <message number> | close
// "await" waits until the frame has heard that message since the script began.
// "shot" writes the page as <output folder>/<name>.png. "close" (and the end of the script, or
// the frame's own close request) closes the browser: SafeClose until TRUE; the program ends
// once the window is gone and WM_OP_READY_EXIT has come.
#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextStream>
#include <QWebEngineView>
#include <QWidget>

#include <cstdio>
#include <deque>
#include <set>
#include <string>

#include "KWBrowserLoader.h"
#include "platform/mfc.h"

namespace {

constexpr UINT_PTR kStepTimer = 1;
constexpr UINT kStepMilliseconds = 100;
constexpr int kGiveUpSteps = 600;  // a minute without the engine's last word

std::string JsonText(const std::wstring& text) {
  std::string out;
  for (unsigned char c : win32::WideToUtf8(text)) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

bool CarriesText(UINT message) {
  return message == WM_BROWSER_CLICK_EVENT || message == WM_BROWSER_COMMON_CALL || message == WM_BROWSER_LOAD_ERROR ||
         message == WM_BROWSER_LOAD_ERROR_SSL || message == WM_BROWSER_TITLE_CHANGED ||
         message == WM_BROWSER_EXPORT_DONE;
}

class CHostFrame : public CFrameWnd {
 public:
  CChromeWndManager* m_pBrowser = nullptr;
  QString m_output;
  std::deque<QString> m_script;
  int m_exitCode = 0;

  void Start(const std::wstring& url) {
    m_pBrowser = new CChromeWndManager;
    CChromeWndInterface* window = m_pBrowser->GetChromeWndInterface();
    RECT client{};
    GetClientRect(&client);
    if (!window || !window->Create(nullptr, L"", WS_CHILD | WS_VISIBLE, client, this, 1001, nullptr)) {
      Print("no browser window");
      Finish(2);
      return;
    }
    const int result = m_pBrowser->LoadURL(url.c_str(), nullptr);
    Print("LoadURL=" + std::to_string(result));
    SetTimer(kStepTimer, kStepMilliseconds);
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if ((message >= WM_BROWSER_CLICK_EVENT && message <= WM_BROWSER_COOKIE_RESULT) || message == WM_OP_READY_EXIT) {
      Heard(message, wParam, lParam);
      return 0;
    }
    if (message == WM_CLOSE) {  // the user closes the frame: the browser goes first
      m_script.clear();
      m_closing = true;
      return 0;
    }
    if (message == WM_TIMER && wParam == kStepTimer) {
      Step();
      return 0;
    }
    if (message == WM_SIZE && m_pBrowser && m_pBrowser->GetChromeWndInterface())
      m_pBrowser->GetChromeWndInterface()->MoveWindow(0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }

 private:
  void Print(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }

  void Heard(UINT message, WPARAM wParam, LPARAM lParam) {
    std::string line = "{\"message\":" + std::to_string(message) + ",\"wParam\":" + std::to_string(wParam);
    if (CarriesText(message))
      line += ",\"text\":\"" + (lParam ? JsonText(reinterpret_cast<const wchar_t*>(lParam)) : std::string()) + "\"";
    else line += ",\"lParam\":" + std::to_string(lParam);
    line += "}";
    Print(line);
    QFile file(m_output + "/messages.jsonl");
    if (file.open(QIODevice::Append)) file.write(QByteArray::fromStdString(line + "\n"));
    if (message == WM_BROWSER_LOADING_DONE) {
      m_loaded = true;
      m_waitingForLoad = false;
    }
    if (message == WM_OP_READY_EXIT) m_readyToExit = true;
    if (m_loaded) m_heardMessages.insert(message);
  }

  void Step() {
    if (++m_steps > kGiveUpSteps) {
      Print("gave up");
      Finish(3);
      return;
    }
    if (m_closing) {
      // The host's side of the close: ask until the window is gone, then wait for the
      // engine's last word.
      if (!m_windowGone && m_pBrowser->SafeClose()) {
        m_windowGone = true;
        delete m_pBrowser;
        m_pBrowser = nullptr;
        Print("closed");
      }
      if (m_windowGone && m_readyToExit) Finish(m_exitCode);
      return;
    }
    if (!m_loaded || m_waitingForLoad) return;
    if (m_waitUntil > m_steps) return;
    if (m_awaited && !m_heardMessages.count(m_awaited)) return;
    m_awaited = 0;
    if (m_script.empty()) {
      m_closing = true;
      return;
    }
    const QString command = m_script.front();
    m_script.pop_front();
    RunCommand(command);
  }

  void RunCommand(const QString& line) {
    const QString command = line.section(' ', 0, 0);
    const QString rest = line.section(' ', 1);
    Print("> " + line.toStdString());
    if (command == "load") {
      m_waitingForLoad = true;
      Print("LoadURL=" + std::to_string(m_pBrowser->LoadURL(rest.toStdWString().c_str(), nullptr)));
    } else if (command == "script") {
      m_pBrowser->CallWebJavascriptFunction(m_pBrowser->GetBrowserID(), rest.section(' ', 0, 0).toStdWString().c_str(),
                                            rest.section(' ', 1).toStdWString().c_str());
    } else if (command == "reload") {
      m_waitingForLoad = true;
      m_pBrowser->ReloadPage();
    } else if (command == "back") {
      m_waitingForLoad = true;
      m_pBrowser->GoBack();
    } else if (command == "wait") {
      m_waitUntil = m_steps + rest.toInt() / static_cast<int>(kStepMilliseconds);
    } else if (command == "await") {
      m_awaited = rest.toUInt();
    } else if (command == "shot") {
      Shot(rest);
    } else if (command == "close") {
      m_script.clear();
      m_closing = true;
    } else {
      Print("unknown command");
    }
  }

  // The page as shown, once it is painted (a grab right after painting can still be blank).
  void Shot(const QString& name) {
    QWidget* frame = win32::WidgetFromHandle(m_hWnd);
    QWebEngineView* view = frame ? frame->findChild<QWebEngineView*>() : nullptr;
    if (!view) return;
    QImage image;
    for (int tries = 0; tries < 50; ++tries) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
      image = view->grab().toImage();
      const QColor middle = image.pixelColor(image.width() / 2, image.height() / 2);
      if (!image.isNull() && middle != QColor(Qt::black) && middle != QColor(Qt::white)) break;
    }
    const QString path = m_output + "/" + name + ".png";
    Print((image.save(path) ? "shot " : "no shot ") + path.toStdString());
  }

  void Finish(int code) {
    KillTimer(kStepTimer);
    m_exitCode = code;
    DestroyWindow();
    PostQuitMessage(code);
  }

  bool m_loaded = false;
  bool m_waitingForLoad = false;
  bool m_closing = false;
  bool m_windowGone = false;
  bool m_readyToExit = false;
  int m_steps = 0;
  int m_waitUntil = 0;
  UINT m_awaited = 0;
  std::set<UINT> m_heardMessages;  // since the first page loaded
};

class CBrowserTestHostApp : public CWinApp {
 public:
  BOOL InitInstance() override {
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
      std::fprintf(stderr, "usage: browser-testhost <url> <output folder> [script file]\n");
      m_result = 64;
      return FALSE;
    }
    CKWBrowserLoader* loader = CKWBrowserLoader::GetInstance();
    const int started = loader->InitializeBrowserEngine(m_hInstance);
    std::printf("InitializeBrowserEngine=%d\n", started);
    std::fflush(stdout);
    if (!started) {
      m_result = 2;
      return FALSE;
    }
    m_frame = new CHostFrame;
    m_frame->m_output = args[2];
    QDir().mkpath(args[2]);
    if (args.size() > 3) {
      QFile script(args[3]);
      if (script.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream in(&script);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
          const QString line = in.readLine().trimmed();
          if (!line.isEmpty() && !line.startsWith('#')) m_frame->m_script.push_back(line);
        }
      }
    }
    m_frame->Create(nullptr, L"browser-testhost", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 900, 700));
    m_pMainWnd = m_frame;
    loader->SetMainWindow(m_frame->m_hWnd);
    m_frame->Start(args[1].toStdWString());
    return TRUE;
  }

  int ExitInstance() override {
    CKWBrowserLoader::GetInstance()->ShutdownBrowserEngine();
    const int code = CWinApp::ExitInstance();
    return m_result ? m_result : code;
  }

 private:
  CHostFrame* m_frame = nullptr;
  int m_result = 0;
};

CBrowserTestHostApp theApp;

}  // namespace
