#include "outside/envkit/EnvServices.h"

#include <algorithm>
#include <vector>

#include "MiscKit.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/mfc.h"

namespace envkit {
namespace {

int64_t Number(WPARAM value) { return static_cast<int64_t>(value); }
int64_t Number(LPARAM value) { return static_cast<int64_t>(value); }

struct CBarKind {
  int kind;
  const wchar_t* title;
  COLORREF color;
};
const CBarKind kBarKinds[] = {{1, L"CaptionBar", RGB(0x24, 0x2E, 0x3A)},
                              {2, L"ToolBar", RGB(0x3A, 0x3A, 0x3A)},
                              {3, L"BottomBar", RGB(0x20, 0x20, 0x20)},
                              {5, L"TradeBar", RGB(0x30, 0x3A, 0x30)},
                              {7, L"TreeBar", RGB(0x2A, 0x2A, 0x3A)}};

std::vector<HWND> s_bars;  // the UI thread's bars

// A bar: a window of one colour that notes the messages a frame sends or posts it: sizes,
// moves, DPI changes, closing and the application's own messages (painting, mouse and
// non-client traffic are left out).
class CEnvBarWnd : public CWnd {
 public:
  CEnvBarWnd(int kind, COLORREF color) : m_kind(kind), m_color(color) {}

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_SIZE || message == WM_MOVE || message == WM_DPICHANGED || message == WM_CLOSE ||
        message >= WM_USER)
      outside::CCallRecord("EnvKit", "BarMessage")
          .Arg("kind", m_kind)
          .Arg("message", message)
          .Arg("wParam", Number(wParam))
          .Arg("lParam", Number(lParam))
          .Write();
    return CWnd::WindowProc(message, wParam, lParam);
  }
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnPaint() override {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, m_color);
  }
  void PostNcDestroy() override {
    s_bars.erase(std::remove(s_bars.begin(), s_bars.end(), m_hWndBeforeEnd), s_bars.end());
    delete this;
  }
  HWND m_hWndBeforeEnd = nullptr;

 private:
  int m_kind;
  COLORREF m_color;
};

}  // namespace

CWnd* CWindowToolFactory::CreateBarWnd(int kind) {
  const CBarKind* found = nullptr;
  for (const CBarKind& candidate : kBarKinds)
    if (candidate.kind == kind) found = &candidate;
  outside::CCallRecord record("EnvKit", "CreateBarWnd");
  record.Arg("kind", kind);
  if (!found || !m_kinds.count(kind)) {
    record.Arg("created", false).Write();
    return nullptr;
  }
  auto* bar = new CEnvBarWnd(kind, found->color);
  if (!bar->CreateEx(0, nullptr, found->title, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 200, 30, nullptr, nullptr)) {
    delete bar;
    LogLine(std::wstring(L"cannot make the bar ") + found->title);
    record.Arg("created", false).Write();
    return nullptr;
  }
  bar->m_hWndBeforeEnd = bar->m_hWnd;
  s_bars.push_back(bar->m_hWnd);
  record.Arg("created", true).Arg("window", static_cast<int64_t>(reinterpret_cast<intptr_t>(bar->m_hWnd))).Write();
  return bar;
}

void DestroyBars() {
  std::vector<HWND> bars = s_bars;
  for (HWND bar : bars)
    if (IsWindow(bar)) DestroyWindow(bar);
  s_bars.clear();
}

void CHotKeyManager::OnHotKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  outside::CCallRecord("EnvKit", "IHotKeyManager::OnHotKeyMessage")
      .Arg("message", message)
      .Arg("wParam", Number(wParam))
      .Arg("lParam", Number(lParam))
      .Write();
}

bool CHotKeyManager::SearchKeyboardItems(const std::wstring& query, std::vector<KeyboardItemInfo>& results,
                                         const std::vector<int>* types) {
  Json::Value kinds(Json::arrayValue);
  if (types)
    for (int type : *types) kinds.append(type);
  outside::CCallRecord("EnvKit", "IHotKeyManager::SearchKeyboardItems").Arg("query", query).Arg("types", kinds).Write();
  std::vector<KeyboardItemInfo> found =
      m_search.Search(outside::ProgramFolder() + L"/config/datahub/stocks.json", query, types);
  if (found.empty()) return false;
  results = std::move(found);
  return true;
}

}  // namespace envkit

void CRecordingElementEventProcessor::ProcessElementEvent(int source, const char* command, const char* params,
                                                          const char* kind, int wParam, int lParam) {
  outside::CCallRecord("EnvKit", "IElementEventProcessor::ProcessElementEvent")
      .Arg("source", source)
      .Arg("command", command ? command : "")
      .Arg("params", params ? params : "")
      .Arg("kind", kind ? kind : "")
      .Arg("wParam", wParam)
      .Arg("lParam", lParam)
      .Write();
}

namespace envkit {

std::wstring CHotKeyManager::GetItemTagText(const KeyboardItemInfo& item) { return CKeyboardSearch::TagText(item); }

LRESULT CBusinessProcessor::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  bool consumed = m_handled.count(message) > 0;
  if (handled) *handled = consumed ? TRUE : FALSE;
  if (consumed)
    outside::CCallRecord("EnvKit", "IBusinessProcessor::ProcessMessage")
        .Arg("message", message)
        .Arg("wParam", Number(wParam))
        .Arg("lParam", Number(lParam))
        .Arg("handled", true)
        .Write();
  return 0;
}

CProductInfo::CProductInfo() : m_title(ModulePath::GetTradeAppType() == 0 ? L"青川证券交易" : L"青川终端") {}

bool CProductInfo::GetProductInfo(PRODUCT_INFO& info) {
  info = PRODUCT_INFO{};
  info.strInfo[0] = m_title;
  return true;
}

void CDialogFactory::ExitAllDialogs() { outside::CCallRecord("EnvKit", "IDialogFactory::ExitAllDialogs").Write(); }

}  // namespace envkit
