/*
 * Control calls over a centre held as CDataMgr; each works only when that centre is a CDataHubMgr.
 * The date, uid and system-integer setters change the settings and then broadcast a message type
 * through QLinkCore; pinning the server time broadcasts nothing.
 */
#include "datahub/DataHubControl.h"

#include "outside/datahub/CDataHubMgr.h"
#include "outside/datahub/DataHubSupport.h"
#include "outside/recorder/QLinkCoreBinding.h"

namespace {

// Null for a null pointer or any other kind of centre.
datahub::CDataHubMgr* Centre(const CComPtr<CDataMgr>& centre) { return dynamic_cast<datahub::CDataHubMgr*>(centre.p); }

// What the frame broadcasts when the setting changes.
void Broadcast(int type) {
  std::string failure;
  // Bound again at each broadcast. When binding fails it is only logged: the setting has already
  // changed and the setter still returns true.
  outside::QLinkBroadcastMsgFn broadcastMsg = outside::BindQLinkBroadcastMsg(datahub::kModuleName, failure);
  if (broadcastMsg) broadcastMsg(type, 0);
  else
    datahub::LogLine(L"broadcast " + std::to_wstring(type) + L" not sent: QLinkCore's broadcastMsg: " +
                     datahub::Wide(failure));
}

}  // namespace

CComPtr<CDataMgr> CDataHubControl::CreateDataMgr(const std::wstring& installFolder) {
  return CComPtr<CDataMgr>(new datahub::CDataHubMgr(installFolder));
}

// Null when `centre` is not a CDataMgr; every call then answers false or empty.
CDataHubControl::CDataHubControl(IUnknown* centre) : m_centre(dynamic_cast<CDataMgr*>(centre)) {}

CDataHubControl::~CDataHubControl() = default;

bool CDataHubControl::IsDataHub() const { return Centre(m_centre) != nullptr; }

bool CDataHubControl::SetMarketDate(int date) {
  datahub::CDataHubMgr* centre = Centre(m_centre);
  if (!centre) return false;
  centre->Settings().SetMarketDate(date);
  Broadcast(13);
  return true;
}

bool CDataHubControl::SetLogonUid(const std::string& uid) {
  datahub::CDataHubMgr* centre = Centre(m_centre);
  if (!centre) return false;
  centre->Settings().SetLogonUid(uid);
  Broadcast(183);
  return true;
}

bool CDataHubControl::SetSysIntValue(const std::wstring& key, int value) {
  datahub::CDataHubMgr* centre = Centre(m_centre);
  if (!centre) return false;
  centre->Settings().SetSysInt(key, value);
  Broadcast(214);
  return true;
}

bool CDataHubControl::PinServerTime(long long seconds) {
  datahub::CDataHubMgr* centre = Centre(m_centre);
  if (!centre) return false;
  centre->Settings().PinServerTime(seconds);
  return true;
}

bool CDataHubControl::InjectQuote(const std::string& line) {
  datahub::CDataHubMgr* centre = Centre(m_centre);
  return centre && centre->InjectQuote(line);
}

std::vector<std::string> CDataHubControl::RequestLines() const {
  datahub::CDataHubMgr* centre = Centre(m_centre);
  return centre ? centre->RequestLines() : std::vector<std::string>();
}
