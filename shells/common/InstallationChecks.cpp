/*
 * Runs the start-up checks of the installation for each shell kind; every failed check writes its
 * line and hands over to RunUpdaterOrQuit. That function starts the updater through the trade
 * manager; when no updater can be started it shows the reinstall box, ends this process's
 * KWWeb.exe children and terminates the process. ReadRepairEntries and WriteFileHashList are
 * shared by IsNeedRepair here and by the crash plan's set-up and follow-up, which read the same
 * list and write the same finfo.txt.
 */
#include "InstallationChecks.h"

#include <vector>

#include <pugixml.hpp>

#include "urldialog/CUrlDlg.h"
#include "EnvKit.h"
#include "MiscKit.h"
#include "ShellHelpers.h"
#include "ShellLog.h"
#include "platform/win32.h"
#include "installation/ClientFileList.h"
#include "resource.h"

namespace {

// Every program file is resolved against the module's folder, not the current directory.
std::wstring ProgramFile(LPCWSTR name) { return CombinePath(GetModuleDir(), name); }

bool ProgramFileExists(LPCWSTR name) { return PathFileExistsW(ProgramFile(name).c_str()) != FALSE; }

void DeleteUpdateIni() { DeleteFileW(ProgramFile(L"Update.ini").c_str()); }

// A trade-only client (trade configuration without the quotes program) starts its updater
// and its trade process in the trade mode.
bool IsTradeOnlyClient() {
  return ModulePath::m_eAppConfigType == ModulePath::APP_CONFIG_TRADE && ModulePath::GetTradeAppType() == 0;
}

// One failed check: its line (when it has one), then the updater; the start ends.
bool HandOver(SHELL_KIND kind, LPCWSTR line) {
  if (line) WriteAppLine(line);
  RunUpdaterOrQuit(kind);
  // Returns false so each check can return its result directly; the hand-over may end the process
  // instead of returning.
  return false;
}

// orbapp needs the trade program unless config\appversion.xml names the international
// installation (exactly). A file that does not load, or has no version element, asks nothing.
bool NeedsTradeProgram() {
  pugi::xml_document document;
  // The relative path resolves against the current directory, unlike the program files above.
  if (!document.load_file("config/appversion.xml")) return false;
  pugi::xml_node version = document.child("app_version");
  if (!version) return false;
  // A missing version attribute reads as an empty value, which is not "international", so the
  // trade program is then required.
  return std::string(version.attribute("version").value()) != "international";
}

bool IsLiveUpdateIdReset() {
  std::wstring ini = ProgramFile(L"Config\\liveupdatecfg.ini");
  // A missing file or key gives the default -1, so only an explicit 0 counts as reset.
  return static_cast<int>(GetPrivateProfileIntW(L"LIVEUPDATE_CFG", L"LIVEUPDATE_ID", -1, ini.c_str())) == 0;
}

bool RunOrbAppChecks() {
  const SHELL_KIND kind = SHELL_ORBAPP;
  // The checks run in this order and the first failure ends the start: updater, trade program,
  // Update.ini, LIVEUPDATE_ID, then the file hashes.
  if (!ProgramFileExists(L"ferrowin.exe")) return HandOver(kind, L"ferrowin.exe isn't exist, run ferrowin to update ");
  if (NeedsTradeProgram() && !ProgramFileExists(L"dealhost.exe"))
    return HandOver(kind, L"dealhost.exe isn't exist, run ferrowin to update ");
  if (!ProgramFileExists(L"Update.ini")) return HandOver(kind, L"Update.ini isn't exist, run ferrowin to update ");
  if (IsLiveUpdateIdReset()) return HandOver(kind, L"LIVEUPDATE_ID == 0, run ferrowin to update ");

  WriteTaggedLog(L"COrbAppApp", L"begin check config file");
  std::wstring message;
  // A zero result logs MiscKit's message and asks the user; Cancel lets the start go on as if the
  // check had passed.
  if (MiscKitFuncNamespace::CheckFileMD5Legal(false, message) == 0) {
    WriteAppLine(message.c_str());
    int answer =
        MessageBoxW(nullptr, L"客户端关键文件损坏，是否修复？", L"提示", MB_OKCANCEL | MB_ICONQUESTION | MB_TOPMOST);
    if (answer == IDOK) {
      WriteAppLine(L"CheckFileMD5Legal return false, click update,del Update.ini. ");
      DeleteUpdateIni();
      return HandOver(kind, nullptr);
    }
  }
  return true;
}

// dealhost repairs without asking: Update.ini goes, so that its own check then hands over.
bool RunDealHostChecks() {
  const SHELL_KIND kind = SHELL_DEALHOST;
  // Without the updater, dealhost hands over at once with no line, and RunUpdaterOrQuit then shows
  // the reinstall box.
  if (!ProgramFileExists(L"ferrowin.exe")) return HandOver(kind, nullptr);
  std::wstring message;
  if (MiscKitFuncNamespace::CheckFileMD5Legal(true, message) == 0) {
    WriteAppLine(message.c_str());
    WriteAppLine(L"CheckFileMD5Legal return false,del Update.ini. ");
    // Deleting Update.ini makes the check below fail, so bad hashes reach the updater through the
    // same hand-over.
    DeleteUpdateIni();
  }
  if (!ProgramFileExists(L"Update.ini")) return HandOver(kind, L"Update.ini isn't exist, run ferrowin to update ");
  if (IsLiveUpdateIdReset()) return HandOver(kind, L"LIVEUPDATE_ID == 0, run ferrowin to update ");
  return true;
}

}  // namespace

bool RunInstallationChecks(SHELL_KIND kind) { return kind == SHELL_ORBAPP ? RunOrbAppChecks() : RunDealHostChecks(); }

void CheckAppNeedClearData() {
  WriteTaggedLog(L"COrbAppApp", L"begin check is need clear data.");
  std::wstring message;
  MiscKitFuncNamespace::CheckAppIsNeedClearData(message);
  if (!message.empty()) WriteTaggedLog(L"IsAppNeedClearData", L"%s", message.c_str());
}

int RunUpdaterOrQuit(SHELL_KIND kind) {
  bool updaterPresent = ProgramFileExists(L"ferrowin.exe");
  CTradeManager* manager = CTradeManager::GetInstance();
  // orbapp always asks for mode 1; without a manager it returns 0 and shows no box.
  if (updaterPresent && kind == SHELL_ORBAPP) return manager ? manager->CreatUpdateExe(1) : 0;
  // dealhost asks for mode 0 for a trade-only client, else 1; dealhost with the updater but no
  // manager falls through to the box.
  if (updaterPresent && manager) return manager->CreatUpdateExe(IsTradeOnlyClient() ? 0 : 1);

  // Nothing can repair this installation: the user is sent to reinstall it.
  CUrlDlg dialog(IDC_URL_LINK);
  dialog.DoModal();
  // Before terminating itself, the process ends its own KWWeb.exe children, which would otherwise
  // outlive it.
  KillChildProcessesByName(GetCurrentProcessId(), L"KWWeb.exe");
  TerminateProcess(GetCurrentProcess(), 0);
  return 0;
}

void KillChildProcessesByName(DWORD parentProcessId, const std::wstring& name) {
  // A zero parent or an empty name matches nothing, so the snapshot is not even taken.
  if (parentProcessId == 0 || name.empty()) return;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return;
  const DWORD self = GetCurrentProcessId();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
    // Only direct children of the given parent are examined, and this process never is.
    if (entry.th32ParentProcessID != parentProcessId || entry.th32ProcessID == self) continue;
    HANDLE process =
        OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
    if (!process) continue;
    WCHAR image[MAX_PATH] = {};
    std::wstring path = GetModuleFileNameExW(process, nullptr, image, MAX_PATH) ? image : L"";
    // The image's file name after its last separator: "\" in Windows form, "/" as this
    // system reports images.
    bool named = !path.empty() &&
                 (_wcsicmp(path.c_str(), name.c_str()) == 0 ||
                  (path.size() > name.size() &&
                   (path[path.size() - name.size() - 1] == L'\\' || path[path.size() - name.size() - 1] == L'/') &&
                   _wcsicmp(path.c_str() + path.size() - name.size(), name.c_str()) == 0));
    // With the name KWWeb.exe, C:\App\kwweb.exe matches (case ignored) but C:\App\MyKWWeb.exe does
    // not, as the character before the name is no separator.
    if (named) TerminateProcess(process, 0);
    CloseHandle(process);
  }
  CloseHandle(snapshot);
}

bool ReadRepairEntries(std::vector<std::wstring>& entries) {
  std::vector<std::wstring> listed;
  if (!ReadClientFileList(L"orb7_filelist.lst", listed)) return false;
  // Each listed path is joined to the program folder with a backslash; on a failed read the
  // entries are left as they were.
  const std::wstring dir = GetModuleDir() + L"\\";
  entries.clear();
  entries.reserve(listed.size());
  for (const std::wstring& path : listed) entries.push_back(dir + path);
  return true;
}

void WriteFileHashList(const std::vector<std::wstring>& entries) {
  std::vector<std::wstring> hashes;  // MiscKit's lines; the file is what matters
  CFrameCenter::GetInstance()->MakeFileHashList(entries, 1, L"\\finfo.txt", hashes);
}

int IsNeedRepair(SHELL_KIND kind) {
  std::vector<std::wstring> entries;
  if (!ReadRepairEntries(entries)) {
    if (kind == SHELL_ORBAPP) WriteAppLine(L"出现异常需要修复:打开 orb7_filelist.lst失败!");
    // An unreadable list means repair, but only orbapp logs it.
    return 1;
  }
  WriteAppLine(win32::FormatW(L"[IsNeedRepair] Repair dir=[%s]!", (GetModuleDir() + L"\\").c_str()).c_str());
  for (const std::wstring& entry : entries) {
    if (PathFileExistsW(entry.c_str())) continue;
    // finfo.txt is rewritten on both outcomes, so the updater or the next report finds current
    // hashes; only the first missing file is logged.
    WriteFileHashList(entries);
    WriteAppLine(win32::FormatW(L"出现异常需要修复:文件%s不存在!", entry.c_str()).c_str());
    return 1;
  }
  WriteFileHashList(entries);
  return 0;
}

void RunKWCExe(SHELL_KIND kind) {
  CTradeManager* manager = CTradeManager::GetInstance();
  // orbapp always passes true; dealhost passes false only for a trade-only client.
  if (manager) manager->CreateKWCExe(kind == SHELL_ORBAPP || !IsTradeOnlyClient());
}
