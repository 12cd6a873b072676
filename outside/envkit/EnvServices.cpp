/*
 * Implements the environment's service objects, each noting its calls through CCallRecord on the
 * EnvKit channel. The window-tool factory makes a bar through MakeBar only for the kinds its set
 * allows. The hot-key manager searches the program folder's stock list with CKeyboardSearch. The
 * business processor reports messages from its set as handled and puts the update notice on the
 * status line through the global environment. The product info and the dialog factory answer with
 * fixed content or a note.
 */
#include "outside/envkit/EnvServices.h"

#include <algorithm>
#include <vector>

#include "MiscKit.h"
#include "WindowMessages.h"
#include "outside/envkit/EnvBars.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/mfc.h"

namespace envkit {
namespace {

const wchar_t kUpdateNotice[] = L"新版本已下载，重启客户端后完成升级";

// The overloads let WPARAM and LPARAM both be recorded as one signed 64-bit type.
int64_t Number(WPARAM value) { return static_cast<int64_t>(value); }
int64_t Number(LPARAM value) { return static_cast<int64_t>(value); }

}  // namespace

CWnd* CWindowToolFactory::CreateBarWnd(int kind) {
  outside::CCallRecord record("EnvKit", "CreateBarWnd");
  record.Arg("kind", kind);
  // A kind outside the set gets null without MakeBar being called; the handle is recorded only for
  // a bar that was made.
  CWnd* bar = m_kinds.count(kind) ? MakeBar(kind) : nullptr;
  record.Arg("created", bar != nullptr);
  if (bar) record.Arg("window", static_cast<int64_t>(reinterpret_cast<intptr_t>(bar->m_hWnd)));
  record.Write();
  return bar;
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
  // Null types are recorded as an empty array and passed on to the search as null.
  if (types)
    for (int type : *types) kinds.append(type);
  outside::CCallRecord("EnvKit", "IHotKeyManager::SearchKeyboardItems").Arg("query", query).Arg("types", kinds).Write();
  std::vector<KeyboardItemInfo> found =
      m_search.Search(outside::ProgramFolder() + L"/config/datahub/stocks.json", query, types);
  // results is left untouched when nothing matches.
  if (found.empty()) return false;
  results = std::move(found);
  return true;
}

}  // namespace envkit

void CRecordingElementEventProcessor::ProcessElementEvent(int source, const char* command, const char* params,
                                                          const char* kind, int wParam, int lParam) {
  // Null strings are recorded as empty text.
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
  // The update notice is checked before the set, so it is handled even when HandledMessages lacks
  // it; without a global environment nothing is shown, but it is still reported handled.
  if (message == WM_OP_UPDATE_NOTICE) {
    // On the status line only: the user is told without a window taking the focus.
    if (CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv()) env->SetStatusText(kUpdateNotice);
    if (handled) *handled = TRUE;
    return 0;
  }
  bool consumed = m_handled.count(message) > 0;
  // handled may be null; the return is 0 in every case, so callers go by *handled.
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
  // The whole struct is reset on each call, so only string 0 carries text; the title was fixed at
  // construction from GetTradeAppType.
  info = PRODUCT_INFO{};
  info.strInfo[0] = m_title;
  return true;
}

void CDialogFactory::ExitAllDialogs() { outside::CCallRecord("EnvKit", "IDialogFactory::ExitAllDialogs").Write(); }

}  // namespace envkit
