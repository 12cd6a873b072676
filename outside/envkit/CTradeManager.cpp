// Starting the updater and the trade program beside the client: always by the full path in
// the program folder (never a search), the arguments apart from the program, no shell.
#include <mutex>
#include <string>

#include "EnvKit.h"
#include "outside/envkit/EnvKitSupport.h"
#include "outside/recorder/CallRecord.h"
#include "outside/recorder/ProgramFolder.h"
#include "platform/win32.h"

namespace {

std::mutex s_instanceLock;
CTradeManager* s_instance = nullptr;

// One argument of a Windows command line: quoted when it holds blanks or quotes, with the
// backslashes before a quote doubled, so the program receives it as it is here.
std::wstring QuoteArgument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, L'\\');
  return quoted + L"\"";
}

std::wstring FileNameOf(const std::wstring& path) {
  size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// Starts `program` (a full path) with one argument or none, in `folder`; its process id, or
// 0 with the reason logged.
DWORD Start(const std::wstring& program, const std::wstring& argument, const std::wstring& folder) {
  if (GetFileAttributesW(program.c_str()) == INVALID_FILE_ATTRIBUTES) {
    envkit::LogLine(L"not started, no such program: " + program);
    return 0;
  }
  std::wstring commandLine = QuoteArgument(program);
  if (!argument.empty()) commandLine += L" " + QuoteArgument(argument);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(),
                      &startup, &process)) {
    envkit::LogLine(L"cannot start " + program + L", error " + std::to_wstring(GetLastError()));
    return 0;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return process.dwProcessId;
}

}  // namespace

CTradeManager* CTradeManager::GetInstance() {
  std::lock_guard<std::mutex> guard(s_instanceLock);
  if (!s_instance) s_instance = new CTradeManager();
  return s_instance;
}

void CTradeManager::ReleaseInstance() {
  std::lock_guard<std::mutex> guard(s_instanceLock);
  delete s_instance;
  s_instance = nullptr;
}

int CTradeManager::CreatUpdateExe(int mode) {
  try {
    std::wstring folder = outside::ProgramFolder();
    std::wstring program = folder + L"/ferrowin.exe";
    std::wstring argument = L"/parentpid:" + std::to_wstring(GetCurrentProcessId()) + L";/parentexename:" +
                            FileNameOf(outside::ProgramPath()) + L";";
    DWORD pid = Start(program, argument, folder);
    outside::CCallRecord("EnvKit", "CTradeManager::CreatUpdateExe")
        .Arg("mode", mode)
        .Arg("program", program)
        .Arg("argument", argument)
        .Arg("started", pid != 0)
        .Arg("pid", static_cast<int64_t>(pid))
        .Write();
    return pid != 0;
  } catch (...) {
    return FALSE;
  }
}

int CTradeManager::CreateKWCExe(bool flag) {
  try {
    std::wstring folder = outside::ProgramFolder() + L"/KwTrade";
    std::wstring program = folder + L"/KwTrade.exe";
    bool present = GetFileAttributesW(program.c_str()) != INVALID_FILE_ATTRIBUTES;
    DWORD pid = present ? Start(program, std::wstring(), folder) : 0;
    outside::CCallRecord("EnvKit", "CTradeManager::CreateKWCExe")
        .Arg("flag", flag)
        .Arg("program", program)
        .Arg("present", present)
        .Arg("started", pid != 0)
        .Arg("pid", static_cast<int64_t>(pid))
        .Write();
    return pid != 0;
  } catch (...) {
    return FALSE;
  }
}
