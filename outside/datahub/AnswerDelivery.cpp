/*
 * Fails before registering anything when QLinkCore's sendData or the environment is missing, so
 * those drops leave no handle behind. Otherwise the packager sits in the handle table only for the
 * span of the synchronous sendData call, and whatever sendData answers is returned.
 */
#include "outside/datahub/AnswerDelivery.h"

#include "CPackager.h"
#include "EnvKit.h"
#include "datahub/AnswerRecords.h"
#include "outside/datahub/DataHubSupport.h"
#include "outside/recorder/QLinkCoreBinding.h"

namespace datahub {

bool DeliverAnswer(unsigned int receiverId, int command, IUnknown* body, IUnknown* echo) {
  std::string failure;
  outside::QLinkSendDataFn sendData = outside::BindQLinkSendData(kModuleName, failure);
  if (!sendData) {
    LogLine(L"an answer to command " + std::to_wstring(command) + L" is dropped: QLinkCore's sendData: " +
            Wide(failure));
    return false;
  }
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  if (!env) {
    LogLine(L"an answer to command " + std::to_wstring(command) + L" is dropped: no environment");
    return false;
  }
  CComPtr<CPackager<_NEEDDATA_SAFE>> answer(new CPackager<_NEEDDATA_SAFE>());
  answer->m_data.spData = body;
  answer->m_data.spApply = echo;
  const UINT handle = env->RegisterObjectHandle(answer);
  // The handle travels as sendData's int: the table's handles (1...0x7FFFFFFF) stay positive.
  if (handle == 0 || handle > 0x7FFFFFFFu) {
    LogLine(L"an answer to command " + std::to_wstring(command) + L" is dropped: no handle");
    if (handle) env->RemoveObjectHandle(handle);
    return false;
  }
  const bool taken = sendData(receiverId, static_cast<unsigned int>(command), static_cast<int>(handle));
  // Removed after sendData returns, so the requester has to read the packager during the call.
  env->RemoveObjectHandle(handle);
  return taken;
}

}  // namespace datahub
