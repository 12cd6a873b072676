// The environment's service objects as this stand-in makes them: the bars (EnvBars.h), and a
// hot-key manager, business processor, product texts and dialog factory that note what they are
// asked.
#pragma once

#include <set>

#include "EnvKit.h"
#include "outside/envkit/KeyboardSearch.h"

namespace envkit {

class CWindowToolFactory : public IWindowToolFactory {
 public:
  explicit CWindowToolFactory(const std::set<int>& kinds) : m_kinds(kinds) {}
  CWnd* CreateBarWnd(int kind) override;

 private:
  std::set<int> m_kinds;
};

class CHotKeyManager : public IHotKeyManager {
 public:
  void OnHotKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Notes the query and the types, then searches the installation's stocks
  // (config/datahub/stocks.json, KeyboardSearch.h): true with the results when any match.
  bool SearchKeyboardItems(const std::wstring& query, std::vector<KeyboardItemInfo>& results,
                           const std::vector<int>* types) override;
  std::wstring GetItemTagText(const KeyboardItemInfo& item) override;

 private:
  CKeyboardSearch m_search;
};

// Reports the messages of its setting handled (and notes them); others pass. WM_OP_UPDATE_NOTICE
// puts the notice of a downloaded version on the status line, handled.
class CBusinessProcessor : public IBusinessProcessor {
 public:
  explicit CBusinessProcessor(const std::set<UINT>& handled) : m_handled(handled) {}
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) override;

 private:
  std::set<UINT> m_handled;
};

// String 0: "青川证券交易" in a trade-only installation, else "青川终端".
class CProductInfo : public IProductInfoDef {
 public:
  CProductInfo();
  bool GetProductInfo(PRODUCT_INFO& info) override;

 private:
  std::wstring m_title;
};

class CDialogFactory : public IDialogFactory {
 public:
  void ExitAllDialogs() override;
};

// Its presence lets the frame offer its messages to the hot-key manager and the business
// processor.
class CInputHookGate : public CUnknown {};

}  // namespace envkit
