// A program that calls MiscKit as the shells do, run by the tests from a program folder of
// their own. One command per run; each answer is printed as one JSON line.
//   misckit_host files | notice | remote <0|1> | dll | start <end|wait> | right | cost |
//                qt <0|1> | tradeapp
#include <unistd.h>

#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "MiscKit.h"
#include "platform/win32.h"

namespace {

void Print(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  std::printf("%s\n", Json::writeString(builder, value).c_str());
  std::fflush(stdout);
}

std::string Utf8(const std::wstring& text) { return win32::WideToUtf8(text); }

}  // namespace

int main(int argc, char** argv) {
  std::string command = argc > 1 ? argv[1] : "";
  std::string option = argc > 2 ? argv[2] : "";
  Json::Value answer(Json::objectValue);
  if (command == "files") {
    std::wstring message;
    answer["legal"] = MiscKitFuncNamespace::CheckFileMD5Legal(false, message);
    answer["message"] = Utf8(message);
  } else if (command == "notice") {
    std::wstring message = L"left by the client-file check";
    MiscKitFuncNamespace::CheckAppIsNeedClearData(message);
    answer["message"] = Utf8(message);
  } else if (command == "remote") {
    std::wstring url = L"http://default.example/";
    MiscKitFuncNamespace::GetRemoteConfigUrl(L"BugTrapRemoteConfig", L"url", url, option == "1");
    answer["url"] = Utf8(url);
  } else if (command == "dll") {
    std::wstring path;
    answer["legal"] = MiscKitFuncNamespace::CheckDLLIsLegal(path);
    answer["path"] = Utf8(path);
  } else if (command == "start") {
    answer["crashes"] = MiscKitFuncNamespace::GetTodayCrashNum();
    if (option == "wait") {
      Print(answer);
      for (;;) pause();  // ended by the test without an end record
    }
    MiscKitFuncNamespace::ProcessEndRecord();
  } else if (command == "right") {
    answer["writable"] = UserRightComFunc::ShowRightTipIFNeed(L"青川终端");
  } else if (command == "cost") {
    int minutes = -1;
    answer["configured"] = ProcessCostInfo::CheckCostConfigExist(minutes);
    answer["minutes"] = minutes;
    ProcessCostInfo::IsExeCostInfoLegal(GetCurrentProcessId(), reinterpret_cast<HWND>(static_cast<intptr_t>(7)));
  } else if (command == "qt") {
    static int s_app = 0;  // stands for the program's application object
    QBridgeInterface::setQtModuleState(option == "1");
    answer["installed"] = QBridgeInterface::installQtApp(reinterpret_cast<CWinApp*>(&s_app));
    answer["run"] = QBridgeInterface::runQtApp(&s_app);
  } else if (command == "tradeapp") {
    answer["tradeAppType"] = ModulePath::GetTradeAppType();
  } else {
    return 2;
  }
  Print(answer);
  return 0;
}
