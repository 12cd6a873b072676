#include "DataReset.h"

#include <cwchar>

#include "ClientConfig.h"
#include "RunningClient.h"

namespace {

const wchar_t kTitle[] = L"提示";
const wchar_t kAskReset[] = L"此功能将您本地数据文件复原到最近一次安装，您确定进行数据复原吗？";
const wchar_t kAskCloseClient[] = L"需关闭客户端才能运行此工具，您确定要关闭客户端吗？";
const wchar_t kBusy[] = L"您的程序被占用，未正常退出，请稍后重试。";
const wchar_t kAskStartClient[] = L"数据复原完成，是否需要打开客户端?";

constexpr UINT kQuestion = MB_YESNO | MB_ICONQUESTION;
constexpr UINT kNotice = MB_OK | MB_ICONQUESTION;
constexpr int kEndChecks = 5;
constexpr DWORD kEndCheckPause = 200;

bool Agrees(const wchar_t* question) { return MessageBoxW(nullptr, question, kTitle, kQuestion) == IDYES; }

void ShowBusy() { MessageBoxW(nullptr, kBusy, kTitle, kNotice); }

// One part of the local time; a failed conversion gives `failed` for that part.
int LocalTimePart(__time64_t now, int tm::*field, int offset, int failed) {
  struct tm parts {};
  if (_localtime64_s(&parts, &now) != 0) return failed;
  return parts.*field + offset;
}

// Ends the client; true when it is gone. A client that the mutex reports but no process of
// its image shows is not ended here: it counts as still running (the folder it holds files
// open in could not be renamed anyway).
bool EndClient(const std::wstring& clientPath) {
  if (!FindClientProcesses(clientPath, true)) return false;
  for (int check = 1; check <= kEndChecks; ++check) {
    if (!FindClientProcesses(clientPath, false)) return true;
    if (check < kEndChecks) Sleep(kEndCheckPause);
  }
  return false;
}

// The folder keeps its place; a backup name already taken makes the rename fail.
bool RenameDataFolder() {
  std::wstring exe = GetExeDirectory();
  if (exe.empty()) return false;
  std::wstring backup = exe + L"\\" + BackupFolderName(_time64(nullptr));
  return MoveFileW((exe + L"\\data").c_str(), backup.c_str()) != FALSE;
}

// Starts the client by its path as the program: no parsing of the path, no shell.
void StartClient(const std::wstring& clientPath) {
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION started{};
  if (CreateProcessW(clientPath.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &started)) {
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
  }
}

}  // namespace

std::wstring BackupFolderName(__time64_t now) {
  wchar_t name[100] = {};
  std::swprintf(name, 100, L"databk_%04d%02d%02d%02d%02d%02d", LocalTimePart(now, &tm::tm_year, 1900, 0),
                LocalTimePart(now, &tm::tm_mon, 1, 0), LocalTimePart(now, &tm::tm_mday, 0, 0),
                LocalTimePart(now, &tm::tm_hour, 0, -1), LocalTimePart(now, &tm::tm_min, 0, -1),
                LocalTimePart(now, &tm::tm_sec, 0, -1));
  return name;
}

int wmain(int argc, wchar_t* argv[]) {
  (void)argv;
  if (argc == 1 && !Agrees(kAskReset)) return 0;

  HANDLE instanceMutex = nullptr;
  if (IsClientRunning(instanceMutex)) {
    if (!Agrees(kAskCloseClient)) return 0;
    std::wstring clientPath = ReadClientBinPath();
    if (clientPath.empty()) return 0;
    if (!EndClient(clientPath)) {
      ShowBusy();
      return 0;
    }
  }

  if (!RenameDataFolder()) {
    ShowBusy();
    return 0;
  }

  if (!Agrees(kAskStartClient)) return 0;
  std::wstring clientPath = ReadClientBinPath();
  if (clientPath.empty()) return 0;
  // The client's own single-instance test must not find this tool's mutex.
  if (instanceMutex) CloseHandle(instanceMutex);
  StartClient(clientPath);
  return 0;
}
