// A module of its own that hands out a monitor event the way a business module does.
#include "CPackager.h"
#include "MsgMonitorEvent.h"

extern "C" __attribute__((visibility("default"))) IUnknown* MakeMonitorEvent(int type, const char* value, bool state,
                                                                             bool onlyOnce, const char* key) {
  auto* packager = new CPackager<_MSG_MONITOR_EVENT>();
  packager->m_data.nType = type;
  packager->m_data.strValue = value;
  packager->m_data.bState = state;
  packager->m_data.bOnlyOnce = onlyOnce;
  packager->m_data.strKey = key;
  packager->SetName(L"monitor event");
  return packager;  // at a count of 0: the receiver's AddRef and Release decide its life
}
