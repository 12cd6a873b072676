// A program that starts the environment as a shell does: it links EnvKit and ModuleKit, has
// ModuleKit load EnvKit.dll from its program folder and initialises the root. Run by the
// tests from program folders of their own. Each argument is one step; each step prints one
// JSON line:
//   config:<0|1>   ModulePath::SetAppConfigType
//   root           the shell's module-loader start (manager, EnvKit.dll, root, owner, init)
//   members        what the environment holds
//   bars           the bar kinds from 1 to 8 the window-tool factory makes
//   handled:<n>    whether the business processor handles message n
//   update:<mode>  CTradeManager::CreatUpdateExe
//   kwc:<0|1>      CTradeManager::CreateKWCExe
//   uninit         CGlobalEnv::UninitGlobalEnv
//   await:<call>   stays until the call log (OUTSIDE_CALL_LOG) holds a record of that call,
//                  at most 60 s, so that a program it started sees it as its parent
#include <QApplication>

#include <json/value.h>
#include <json/writer.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "ClassIds.h"
#include "EnvKit.h"
#include "MiscKit.h"
#include "ModuleKit.h"
#include "platform/mfc.h"
#include "testsupport/Files.h"
#include "testsupport/WaitUntil.h"

namespace {

void Print(const Json::Value& line) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::printf("%s\n", Json::writeString(builder, line).c_str());
  std::fflush(stdout);
}

// The module-loader start of a shell, with its owner rule: the root keeps the manager.
Json::Value StartEnvironment() {
  Json::Value line(Json::objectValue);
  auto* manager = new (std::nothrow) CModuleLoaderManager();
  manager->AddRef();
  line["added"] = manager->AddMoudle(L"EnvKit.dll");
  IUnknown* object = nullptr;
  line["found"] = manager->GetClassObject(CLSID_ENVKIT_ROOT, reinterpret_cast<void**>(&object));
  auto* root = dynamic_cast<CEnvRoot*>(object);
  if (root) {
    CComPtr<IUnknown> owner;
    manager->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&owner));
    root->m_spOwner = owner;
    line["init"] = root->InitEnvRoot();
  }
  if (object) object->Release();
  manager->Release();
  line["environment"] = static_cast<bool>(CGlobalEnv::GetGlobalEnv());
  return line;
}

Json::Value Members() {
  Json::Value line(Json::objectValue);
  CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
  line["environment"] = static_cast<bool>(env);
  if (!env) return line;
  line["configOperator"] = dynamic_cast<CConfigOperator*>(env->m_pConfigOperator) != nullptr;
  line["hookGate"] = env->m_pInputHookGate != nullptr;
  auto* quote = dynamic_cast<CQZPalette*>(env->m_pQuotePalette);
  auto* trade = dynamic_cast<CQZPalette*>(env->m_pTradePalette);
  line["palettes"] =
      quote && trade && quote->GetKind() == CQZPalette::PALETTE_QUOTE && trade->GetKind() == CQZPalette::PALETTE_TRADE;
  line["remoteConfigLoaded"] = env->m_bRemoteConfigLoaded;
  line["skipFrameBorder"] = env->m_bSkipFrameBorder;
  line["startHidden"] = env->m_bStartHidden;
  PRODUCT_INFO info;
  auto* product = dynamic_cast<IProductInfoDef*>(env->m_pProductInfo);
  line["title"] = product && product->GetProductInfo(info) ? win32::WideToUtf8(info.strInfo[0]) : "";
  return line;
}

bool CallLogHas(const std::string& call) {
  const char* log = std::getenv("OUTSIDE_CALL_LOG");
  if (!log) return false;
  return testsupport::Contains(testsupport::ReadFile(log), "\"call\":\"" + call + "\"");
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    std::string step = argv[i];
    size_t colon = step.find(':');
    std::string name = step.substr(0, colon);
    std::string value = colon == std::string::npos ? "" : step.substr(colon + 1);
    Json::Value line(Json::objectValue);
    if (name == "config") {
      ModulePath::SetAppConfigType(std::stoi(value));
    } else if (name == "root") {
      line = StartEnvironment();
    } else if (name == "members") {
      line = Members();
    } else if (name == "bars") {
      line["kinds"] = Json::Value(Json::arrayValue);
      CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
      auto* factory = env ? dynamic_cast<IWindowToolFactory*>(env->m_pWindowToolFactory) : nullptr;
      for (int kind = 1; factory && kind <= 8; ++kind)
        if (CWnd* bar = factory->CreateBarWnd(kind)) {
          line["kinds"].append(kind);
          bar->DestroyWindow();
        }
    } else if (name == "handled") {
      CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
      auto* processor = env ? dynamic_cast<IBusinessProcessor*>(env->m_pBusinessProcessor) : nullptr;
      BOOL handled = FALSE;
      if (processor) processor->ProcessMessage(static_cast<UINT>(std::stoul(value, nullptr, 0)), 0, 0, &handled);
      line["handled"] = handled != FALSE;
    } else if (name == "update") {
      line["result"] = CTradeManager::GetInstance()->CreatUpdateExe(std::stoi(value));
    } else if (name == "kwc") {
      line["result"] = CTradeManager::GetInstance()->CreateKWCExe(value == "1");
    } else if (name == "await") {
      line["found"] = testsupport::WaitUntil([&] { return CallLogHas(value); }, std::chrono::seconds(60),
                                             std::chrono::milliseconds(10));
    } else if (name == "uninit") {
      CGlobalEnv::UninitGlobalEnv();
      line["environment"] = static_cast<bool>(CGlobalEnv::GetGlobalEnv());
    } else {
      return 2;
    }
    if (name != "config") {
      line["step"] = name;
      Print(line);
    }
  }
  CTradeManager::ReleaseInstance();
  return 0;
}
