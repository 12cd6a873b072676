// The environment's hot-key manager (CGlobalEnv::m_pHotKeyManager): it sees the main frame's
// keyboard and size messages and answers the keyboard search of stock search boxes.
#pragma once

#include <string>
#include <vector>

#include "CUnknown.h"
#include "OutsideExport.h"
#include "elementkit/KeyboardItemInfo.h"
#include "platform/win32/types.h"

class OUTSIDE_API IHotKeyManager : public CUnknown {
 public:
  // A keyboard message (0x100 to 0x10F) or a size notice (5, size type, size) of the frame.
  virtual void OnHotKeyMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // The securities that `query` may mean, of the kinds in `types` (all kinds when null or
  // empty); `results` is used only when the answer is true.
  virtual bool SearchKeyboardItems(const std::wstring& query, std::vector<KeyboardItemInfo>& results,
                                   const std::vector<int>* types) = 0;
  // The short tag text shown beside a result.
  virtual std::wstring GetItemTagText(const KeyboardItemInfo& item) = 0;
};
