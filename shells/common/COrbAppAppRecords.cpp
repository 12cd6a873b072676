// Step 28 of orbapp's start-up: the start records (abnormal exits, write right, channel,
// remote configuration, machine and network), then the system line of the performance log.
// Texts that come from outside (files, the machine) reach the logs only as arguments.
#include <vector>

#include "COrbAppApp.h"
#include "EnvKit.h"
#include "MiscKit.h"
#include "MonitorKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "platform/win32.h"

void COrbAppApp::WriteStartRecords() {
  MiscKitFuncNamespace::CreatTradeDllMD5();
  int starts = MiscKitFuncNamespace::GetTodayCrashNum();
  if (starts > 1) {
    RecStatisticsDataFuncType(14, L"未正常退出客户端");
    WriteTaggedLog(L"COrbAppApp", L"未正常退出客户端:%d.", starts - 1);
  }
  if (!m_bHasWriteRight) {
    RecStatisticsDataFuncType(14, L"写文件无权限");
    WriteTaggedLog(L"COrbAppApp", L"写文件无权限");
  }
  RecordChannel();
  WriteTaggedLog(L"COrbAppAppVMDetect", L"%s", KWHWInfo::GetVMDetetorLog().c_str());
  {
    CComPtr<CGlobalEnv> env = CGlobalEnv::GetGlobalEnv();
    bool loaded = env && env->m_bRemoteConfigLoaded;
    MonitorFuncNamespace::MonitorConfigRecord("DownLoadRemoteConfigStatus", loaded ? "success" : "fail", 0);
  }
  MonitorFuncNamespace::MonitorConfigRecord("ClientHaveWriteRight", m_bHasWriteRight ? "true" : "false", 0);
  RecordNetAdapters();
  WriteSystemLine();
}

// The installation's channel, config\channel, as a record. A file that cannot be read skips
// this record only: the other records and the trade process still follow.
void COrbAppApp::RecordChannel() {
  CFile file;
  if (!file.Open(CombinePath(GetModuleDir(), L"config\\channel").c_str(), CFile::modeRead)) return;
  try {
    ULONGLONG length = file.GetLength();
    std::vector<char> content(static_cast<size_t>(length) + 1, 0);
    UINT read = file.Read(content.data(), static_cast<UINT>(length));
    content[read] = 0;
    MonitorFuncNamespace::MonitorConfigRecord("SoftChannel", content.data(), 0);
  } catch (CException* e) {
    WriteAppLine(L"config\\channel cannot be read; the channel record is left out");
    e->Delete();
  }
  file.Abort();
}

void COrbAppApp::RecordNetAdapters() {
  if (PathFileExistsW(CombinePath(GetModuleDir(), L"ForbidUpdate.txt").c_str()))
    WriteTaggedLog(L"COrbappNetAdapter", L"%s", KWHWInfo::GenNetAdapterLog().c_str());
  std::string joined;
  for (const auto& [key, value] : KWHWInfo::GenNetAdpterMonitor()) {
    MonitorFuncNamespace::MonitorConfigRecord(key.c_str(), value.c_str(), 0);
    joined += key + ":" + value + ",";
  }
  WriteTaggedLog(L"COrbappNetMonitor", L"%s", CBaseFunc::AtoW(joined).c_str());
}

void COrbAppApp::WriteSystemLine() {
  SYSTEM_INFO system{};
  GetSystemInfo(&system);
  std::wstring line = win32::FormatW(L"windows os:%s, cpu name:%s, cpu thread num:%d", GetOSVersion(-1, true).c_str(),
                                     GetCPUNameFormat().c_str(), static_cast<int>(system.dwNumberOfProcessors));
  WritePerfLine(line.c_str());
}
