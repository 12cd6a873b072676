// The environment in process, on the offscreen platform, with the defaults of a client
// without EnvKit.ini: its members and services, the handle table, the command centre's
// log-on window and the bars.
#include <gtest/gtest.h>

#include <QWidget>

#include <atomic>
#include <optional>
#include <thread>

#include "CPackager.h"
#include "EnvKit.h"
#include "MiscKit.h"
#include "WindowMessages.h"
#include "testsupport/HostProgram.h"
#include "platform/mfc.h"
#include "testsupport/ScopedEnv.h"
#include "testsupport/qt/QtTestApplication.h"

using namespace testsupport;

namespace {

// The tests make windows: the program has the Qt application.
const bool s_qt = testsupport::UseQtTestApplication();

// A counted object whose end the test sees.
class CProbe : public CPackager<int> {
 public:
  explicit CProbe(std::atomic<int>* ended) : m_ended(ended) {}
  ~CProbe() override { ++*m_ended; }
  LONG Count() const { return m_refCount; }

 private:
  std::atomic<int>* m_ended;
};

// The environment of one test, with its calls noted in a file of the test's own.
class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_callLog.emplace("OUTSIDE_CALL_LOG", m_folder.Native("calls.jsonl"));
    ASSERT_FALSE(CGlobalEnv::GetGlobalEnv());
    m_env = CGlobalEnv::InitGlobalEnv();
    ASSERT_TRUE(m_env);
  }
  void TearDown() override {
    m_env = nullptr;
    CGlobalEnv::UninitGlobalEnv();
    m_callLog.reset();
  }
  std::vector<Json::Value> Calls(const std::string& call) const {
    return CallsNamed(ReadJsonLines(m_folder.Native("calls.jsonl")), call);
  }

  CProgramFolder m_folder;
  std::optional<testsupport::CScopedEnv> m_callLog;
  CComPtr<CGlobalEnv> m_env;
};

TEST_F(EnvironmentTest, DefaultServicesAndMembersAreHeldAndLetGoAtTheEnd) {
  EXPECT_EQ(CGlobalEnv::InitGlobalEnv().p, m_env.p);  // one environment
  EXPECT_EQ(CGlobalEnv::GetGlobalEnv().p, m_env.p);
  EXPECT_NE(dynamic_cast<CConfigOperator*>(m_env->m_pConfigOperator), nullptr);
  EXPECT_NE(m_env->m_pInputHookGate, nullptr);
  auto* quote = dynamic_cast<CQZPalette*>(m_env->m_pQuotePalette);
  auto* trade = dynamic_cast<CQZPalette*>(m_env->m_pTradePalette);
  ASSERT_TRUE(quote && trade);
  EXPECT_EQ(quote->GetKind(), CQZPalette::PALETTE_QUOTE);
  EXPECT_EQ(trade->GetKind(), CQZPalette::PALETTE_TRADE);
  EXPECT_NE(dynamic_cast<IWindowToolFactory*>(m_env->m_pWindowToolFactory), nullptr);
  EXPECT_NE(dynamic_cast<IDialogFactory*>(m_env->m_pDialogFactory), nullptr);
  PRODUCT_INFO info;
  auto* product = dynamic_cast<IProductInfoDef*>(m_env->m_pProductInfo);
  ASSERT_NE(product, nullptr);
  ASSERT_TRUE(product->GetProductInfo(info));
  EXPECT_EQ(info.strInfo[0], L"青川终端");
  EXPECT_EQ(m_env->m_bRemoteConfigLoaded + m_env->m_bSkipFrameBorder + m_env->m_bStartHidden, 0);
  EXPECT_EQ(m_env->m_pQDlgForgeFactory, nullptr);  // until a host sets them
  EXPECT_EQ(m_env->m_pDataMgr, nullptr);
  EXPECT_EQ(m_env->m_pElementEventProcessor, nullptr);
  EXPECT_EQ(m_env->m_hMainFrameWnd, nullptr);

  // The recording services: the hot-key manager finds nothing for now; the business
  // processor handles nothing by default.
  auto* hotKeys = dynamic_cast<IHotKeyManager*>(m_env->m_pHotKeyManager);
  ASSERT_NE(hotKeys, nullptr);
  std::vector<KeyboardItemInfo> results;
  const std::vector<int> types{11, 12, 73};
  EXPECT_FALSE(hotKeys->SearchKeyboardItems(L"6000", results, &types));
  hotKeys->OnHotKeyMessage(WM_KEYDOWN, VK_F10, 0);
  auto searches = Calls("IHotKeyManager::SearchKeyboardItems");
  ASSERT_EQ(searches.size(), 1u);
  EXPECT_EQ(searches[0]["args"]["query"].asString(), "6000");
  EXPECT_EQ(searches[0]["args"]["types"].size(), 3u);
  EXPECT_EQ(Calls("IHotKeyManager::OnHotKeyMessage")[0]["args"]["wParam"].asInt(), VK_F10);
  BOOL handled = TRUE;
  dynamic_cast<IBusinessProcessor*>(m_env->m_pBusinessProcessor)->ProcessMessage(WM_SIZE, 0, 0, &handled);
  EXPECT_FALSE(handled);

  // A member set by a host: the environment holds a reference of its own until its end.
  std::atomic<int> ended{0};
  auto* dataManager = new CProbe(&ended);
  dataManager->AddRef();
  CGlobalEnv::SetMember(m_env->m_pDataMgr, dataManager);
  CGlobalEnv::SetMember(m_env->m_pDataMgr, dataManager);  // the same object again
  EXPECT_EQ(dataManager->Count(), 2);
  dataManager->Release();

  CComPtr<CGlobalEnv> kept = m_env;
  CGlobalEnv::UninitGlobalEnv();
  EXPECT_FALSE(CGlobalEnv::GetGlobalEnv());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(kept->m_pDataMgr, nullptr);  // a reference kept past the end stays usable
  EXPECT_EQ(kept->m_pWindowToolFactory, nullptr);
  EXPECT_FALSE(kept->PostCommandCenterMessage(WM_OP_LOGON_SHOW, 0, 0));
  CComPtr<IUnknown> none;
  EXPECT_FALSE(kept->GetObjectByHandle(none, 1));
}

TEST_F(EnvironmentTest, HandlesNameCountedObjectsUntilRemovedAndAreNeverReused) {
  std::atomic<int> ended{0};
  auto* held = new CProbe(&ended);
  held->AddRef();
  auto* handedOver = new CProbe(&ended);  // left at 0 by its maker: the table decides its life
  UINT first = m_env->RegisterObjectHandle(held);
  UINT second = m_env->RegisterObjectHandle(handedOver);
  EXPECT_GE(first, 1u);
  EXPECT_LE(second, 0x7FFFFFFFu);
  EXPECT_NE(first, second);
  EXPECT_EQ(held->Count(), 2);
  EXPECT_EQ(m_env->RegisterObjectHandle(nullptr), 0u);

  CComPtr<IUnknown> out;
  ASSERT_TRUE(m_env->GetObjectByHandle(out, first));
  EXPECT_EQ(out.p, static_cast<IUnknown*>(held));
  EXPECT_EQ(held->Count(), 3);
  EXPECT_NE(dynamic_cast<CPackager<int>*>(out.p), nullptr);

  EXPECT_TRUE(m_env->RemoveObjectHandle(second));
  EXPECT_EQ(ended, 1);  // the table held its only reference
  EXPECT_FALSE(m_env->RemoveObjectHandle(second));
  EXPECT_FALSE(m_env->GetObjectByHandle(out, second));  // a removed handle: null, never the old object
  EXPECT_EQ(out.p, nullptr);
  EXPECT_EQ(held->Count(), 2);  // the out reference was given back
  for (UINT unknown : {0u, 0x7FFFFFFFu, second + 1000}) EXPECT_FALSE(m_env->GetObjectByHandle(out, unknown)) << unknown;

  UINT third = m_env->RegisterObjectHandle(held);
  EXPECT_GT(third, second);  // a new handle, not the removed one's
  EXPECT_TRUE(m_env->RemoveObjectHandle(third));

  // Any thread may use the table.
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        UINT handle = m_env->RegisterObjectHandle(held);
        CComPtr<IUnknown> found;
        if (!handle || !m_env->GetObjectByHandle(found, handle) || found.p != held) ++failures;
        found = nullptr;
        if (!m_env->RemoveObjectHandle(handle)) ++failures;
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(held->Count(), 2);    // the table and `first`
  CGlobalEnv::UninitGlobalEnv();  // empties the table
  EXPECT_EQ(held->Count(), 1);
  held->Release();
  EXPECT_EQ(ended, 2);
}

HWND LogonWindow() { return FindWindowW(L"EnvKitLogonWnd", nullptr); }

TEST_F(EnvironmentTest, LogOnCommandShowsOneModelessWindowThatNotesItsOutcome) {
  HWND frame = CreateWindowExW(0, L"#32770", L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 800, 600, nullptr,
                               nullptr, nullptr, nullptr);
  m_env->m_hMainFrameWnd = frame;
  EXPECT_TRUE(m_env->PostCommandCenterMessage(WM_OP_LOGON_SHOW, 0, 0));
  EXPECT_EQ(LogonWindow(), nullptr);  // posted: it shows when the loop runs
  ASSERT_TRUE(testsupport::PumpUntil([] { return LogonWindow() && IsWindowVisible(LogonWindow()); }));
  HWND logon = LogonWindow();
  EXPECT_EQ(GetParent(logon), frame);  // owned by the main frame, centred over it
  RECT rect{};
  GetWindowRect(logon, &rect);
  EXPECT_EQ((rect.left + rect.right) / 2, 500);
  EXPECT_EQ((rect.top + rect.bottom) / 2, 400);
  EXPECT_EQ(GetForegroundWindow(), logon);

  m_env->PostCommandCenterMessage(WM_OP_LOGON_SHOW, 0, 0);
  m_env->PostCommandCenterMessage(0x5FF, 7, 8);  // any other command is noted only
  ASSERT_TRUE(testsupport::PumpUntil([&] { return Calls("CommandCenter::Message").size() == 1; }));
  EXPECT_EQ(LogonWindow(), logon);
  auto shows = Calls("LogonWindow::Show");
  ASSERT_EQ(shows.size(), 2u);
  EXPECT_TRUE(shows[1]["args"]["again"].asBool());

  SendMessageW(logon, WM_COMMAND, IDOK, 0);  // the OK button
  EXPECT_FALSE(IsWindow(logon));
  m_env->PostCommandCenterMessage(WM_OP_LOGON_SHOW, 0, 0);
  ASSERT_TRUE(testsupport::PumpUntil([] { return LogonWindow() != nullptr; }));
  PostMessageW(LogonWindow(), WM_CLOSE, 0, 0);
  ASSERT_TRUE(testsupport::PumpUntil([] { return LogonWindow() == nullptr; }));
  auto outcomes = Calls("LogonWindow::Outcome");
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_EQ(outcomes[0]["args"]["outcome"].asString(), "logon");
  EXPECT_EQ(outcomes[1]["args"]["outcome"].asString(), "closed");
  DestroyWindow(frame);
}

TEST_F(EnvironmentTest, BarsArePlainColouredWindowsThatNoteTheFramesMessages) {
  auto* factory = dynamic_cast<IWindowToolFactory*>(m_env->m_pWindowToolFactory);
  ASSERT_NE(factory, nullptr);
  std::map<int, CWnd*> bars;
  for (int kind = 0; kind <= 8; ++kind)
    if (CWnd* bar = factory->CreateBarWnd(kind)) bars[kind] = bar;
  ASSERT_EQ(bars.size(), 5u);
  for (int kind : {1, 2, 3, 5, 7}) ASSERT_TRUE(bars.count(kind)) << kind;
  HWND frame = CreateWindowExW(0, L"#32770", L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  CWnd* trade = bars[5];
  EXPECT_FALSE(trade->IsWindowVisible());  // hidden until the frame takes it
  trade->SetParent(CWnd::FromHandle(frame));
  trade->MoveWindow(0, 200, 400, 100);
  trade->ShowWindow(SW_SHOW);
  PostMessageW(trade->m_hWnd, 0xEE65, 0, 0);
  SendMessageW(trade->m_hWnd, WM_DPICHANGED, MAKEWPARAM(120, 120), 0);
  std::vector<unsigned> noted;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    noted.clear();
    for (const Json::Value& call : Calls("BarMessage")) {
      EXPECT_EQ(call["args"]["kind"].asInt(), 5);
      noted.push_back(call["args"]["message"].asUInt());
    }
    return std::find(noted.begin(), noted.end(), 0xEE65u) != noted.end();
  }));
  EXPECT_NE(std::find(noted.begin(), noted.end(), WM_SIZE), noted.end());
  EXPECT_NE(std::find(noted.begin(), noted.end(), 0xEE65u), noted.end());
  EXPECT_NE(std::find(noted.begin(), noted.end(), static_cast<unsigned>(WM_DPICHANGED)), noted.end());
  EXPECT_EQ(std::find(noted.begin(), noted.end(), static_cast<unsigned>(WM_PAINT)), noted.end());

  QImage shown = win32::WidgetFromHandle(trade->m_hWnd)->grab().toImage();
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(0x30, 0x3A, 0x30));
  DestroyWindow(frame);  // takes the trade bar and its object with it
  HWND caption = bars[1]->m_hWnd;
  CGlobalEnv::UninitGlobalEnv();  // ends the bars no frame took
  EXPECT_FALSE(IsWindow(caption));
}

// What a frame made with this window procedure is posted and sent.
std::vector<MSG> g_frameHeard;
LRESULT CALLBACK HearingFrameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND || message == WM_FRAME_TOOL_HEIGHT)
    g_frameHeard.push_back(MSG{hwnd, message, wParam, lParam, 0, {}});
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The caption bar's buttons ask the frame through WM_SYSCOMMAND; the tool bar gives the frame its
// height and, without a home page in the settings, has its "首页" disabled; the bottom bar shows
// the status line the environment sets (also when made after it), such as the notice of a
// downloaded version, which the business processor handles.
TEST_F(EnvironmentTest, BarsActOnTheirFrameAndTheBottomBarShowsTheStatusLine) {
  WNDCLASSEXW frameClass{};
  frameClass.cbSize = sizeof frameClass;
  frameClass.lpfnWndProc = HearingFrameProc;
  frameClass.lpszClassName = L"HearingFrame";
  RegisterClassExW(&frameClass);
  HWND frame = CreateWindowExW(0, L"HearingFrame", L"青川终端", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                               nullptr, nullptr);
  m_env->m_hMainFrameWnd = frame;
  g_frameHeard.clear();
  auto* factory = dynamic_cast<IWindowToolFactory*>(m_env->m_pWindowToolFactory);
  m_env->SetStatusText(L"就绪");
  std::map<int, CWnd*> bars;
  for (int kind : {1, 2, 3}) {
    bars[kind] = factory->CreateBarWnd(kind);
    ASSERT_NE(bars[kind], nullptr) << kind;
    bars[kind]->SetParent(CWnd::FromHandle(frame));
    bars[kind]->MoveWindow(0, 30 * kind, 800, 30);
    bars[kind]->ShowWindow(SW_SHOW);
  }
  wchar_t className[64] = {};
  GetClassNameW(bars[1]->m_hWnd, className, 64);
  EXPECT_STREQ(className, L"EnvKitCaptionBar");
  HWND home = GetDlgItem(bars[2]->m_hWnd, ENVKIT_BUTTON_HOME);
  ASSERT_TRUE(home);
  EXPECT_FALSE(IsWindowEnabled(home));
  EXPECT_TRUE(IsWindowEnabled(GetDlgItem(bars[2]->m_hWnd, ENVKIT_BUTTON_STOCK_PK)));

  wchar_t text[128] = {};
  GetWindowTextW(bars[3]->m_hWnd, text, 128);
  EXPECT_STREQ(text, L"就绪");
  BOOL handled = FALSE;
  dynamic_cast<IBusinessProcessor*>(m_env->m_pBusinessProcessor)->ProcessMessage(WM_OP_UPDATE_NOTICE, 1, 0, &handled);
  EXPECT_TRUE(handled);
  GetWindowTextW(bars[3]->m_hWnd, text, 128);
  EXPECT_STREQ(text, L"新版本已下载，重启客户端后完成升级");
  EXPECT_EQ(m_env->GetStatusText(), L"新版本已下载，重启客户端后完成升级");
  ASSERT_FALSE(Calls("BottomBar::Status").empty());
  EXPECT_EQ(Calls("BottomBar::Status").back()["args"]["text"].asString(), "新版本已下载，重启客户端后完成升级");
  const QImage bottom = win32::WidgetFromHandle(bars[3]->m_hWnd)->grab().toImage();
  EXPECT_EQ(bottom.pixelColor(2, 2), QColor(18, 20, 24));  // the skin's dark bar

  for (int id : {ENVKIT_BUTTON_MINIMIZE, ENVKIT_BUTTON_MAXIMIZE, ENVKIT_BUTTON_CLOSE})
    SendMessageW(bars[1]->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(bars[1]->m_hWnd, id)));
  std::vector<WPARAM> commands;
  ASSERT_TRUE(testsupport::PumpUntil([&] {
    commands.clear();
    for (const MSG& heard : g_frameHeard)
      if (heard.message == WM_SYSCOMMAND) commands.push_back(heard.wParam);
    return commands.size() >= 3;
  }));
  EXPECT_EQ(commands, (std::vector<WPARAM>{SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}));
  bool toolHeight = false;
  for (const MSG& heard : g_frameHeard) toolHeight |= heard.message == WM_FRAME_TOOL_HEIGHT && heard.lParam == 30;
  EXPECT_TRUE(toolHeight);
  if (IsWindow(frame)) DestroyWindow(frame);
}

TEST_F(EnvironmentTest, ElementCommandsReachTheProcessorAHostSetAndAreNoted) {
  auto* recorder = new CRecordingElementEventProcessor();
  CGlobalEnv::SetMember(m_env->m_pElementEventProcessor, recorder);
  // As the comparison's elements use it: narrowed, referenced while used, environment let go.
  auto* processor = dynamic_cast<IElementEventProcessor*>(m_env->m_pElementEventProcessor);
  ASSERT_NE(processor, nullptr);
  processor->AddRef();
  const char params[] =
      "<params><code>600000</code><market>1</market><change_style_with_cyc>1</change_style_with_cyc></params>";
  processor->ProcessElementEvent(0, "fszs", params, "COMMAND", 0, 0);
  EXPECT_EQ(processor->Release(), 1u);  // the environment's reference remains

  auto commands = Calls("IElementEventProcessor::ProcessElementEvent");
  ASSERT_EQ(commands.size(), 1u);
  const Json::Value& args = commands[0]["args"];
  EXPECT_EQ(args["source"].asInt(), 0);
  EXPECT_EQ(args["command"].asString(), "fszs");
  EXPECT_EQ(args["params"].asString(), params);
  EXPECT_EQ(args["kind"].asString(), "COMMAND");
  EXPECT_EQ(args["wParam"].asInt() + args["lParam"].asInt(), 0);
}

}  // namespace
