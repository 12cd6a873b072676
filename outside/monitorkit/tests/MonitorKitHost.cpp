// A program that records through MonitorKit as the shells do, then prints the two system
// texts, one a line.
#include <cstdio>

#include "MonitorKit.h"
#include "platform/win32.h"

int main() {
  HWND frame = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
  MonitorFuncNamespace::MonitorActionRecord(1);
  MonitorFuncNamespace::MonitorConfigRecord("SoftChannel", "渠道A\n", 0);
  MonitorFuncNamespace::MonitorConfigRecord("Broken", "\xD6\xD0\xFF", 1);
  MonitorFuncNamespace::MonitorConfigRecord(nullptr, nullptr, 0);
  RecStatisticsDataFuncType(14, L"未正常退出客户端");
  MonitorFuncNamespace::RequestStatisticsDataMode(1, frame);
  CheckUpdatePackageStateByMsg(frame, 1, 0);
  MonitorFuncNamespace::MonitorProbeCrash();
  MonitorFuncNamespace::MonitorExit();
  std::printf("%s\n%s\n", win32::WideToUtf8(GetCPUNameFormat()).c_str(),
              win32::WideToUtf8(GetOSVersion(-1, true)).c_str());
  return 0;
}
