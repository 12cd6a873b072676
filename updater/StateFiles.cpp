/*
 * Reads and writes the updater's INI state: the LIVEUPDATE_FLAG and upload request in
 * config\liveupdatecfg_ex.ini, the main binary's failed-start count, and today's crash count. Only
 * WriteLiveUpdateFlag and WriteIniValueFlushed force the file to disk afterwards; the other
 * writers leave that to the system.
 */
#include "StateFiles.h"

#include "InstallConfig.h"
#include "platform/win32.h"

namespace {

const wchar_t kCfgSection[] = L"LIVEUPDATE_CFG";

std::wstring Padded(unsigned value, size_t width) {
  std::wstring digits = std::to_wstring(value);
  // Digits are left-padded with zeros to the width; a wider number is kept whole. Month 3 gives
  // "03".
  if (digits.size() < width) digits.insert(0, width - digits.size(), L'0');
  return digits;
}

}  // namespace

std::wstring LiveUpdateCfgExPath(const std::wstring& folder) { return folder + L"\\config\\liveupdatecfg_ex.ini"; }

void FlushFileToDisk(const std::wstring& path) {
  // The file is opened for writing because FlushFileBuffers needs write access. The share flags
  // let it open while another handle has the file open for reading or writing.
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  FlushFileBuffers(file);
  CloseHandle(file);
}

void WriteIniValueFlushed(const std::wstring& iniPath, const std::wstring& section, const std::wstring& key,
                          const std::wstring& value) {
  WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), iniPath.c_str());
  // The flush follows the write so the value is on disk before the caller goes on.
  FlushFileToDisk(iniPath);
}

void WriteLiveUpdateFlag(const std::wstring& folder, int value) {
  WriteIniValueFlushed(LiveUpdateCfgExPath(folder), kCfgSection, L"LIVEUPDATE_FLAG", std::to_wstring(value));
}

int ReadLiveUpdateFlag(const std::wstring& folder) {
  // A missing file or key reads as 0, which is UpdateFlag_None.
  return static_cast<int>(
      GetPrivateProfileIntW(kCfgSection, L"LIVEUPDATE_FLAG", 0, LiveUpdateCfgExPath(folder).c_str()));
}

void SetUploadLogFlag(const std::wstring& folder) {
  WritePrivateProfileStringW(kCfgSection, L"UPLOAD_FERROWIN_LOG", L"1", LiveUpdateCfgExPath(folder).c_str());
}

void WriteMainbinFailStartupCount(const std::wstring& folder, int count) {
  // This file sits directly in the given folder, not under config.
  WritePrivateProfileStringW(L"MainbinFailStartupInfo", L"MainbinFailStartupCount", std::to_wstring(count).c_str(),
                             (folder + L"\\MainbinFailStartupCount.ini").c_str());
}

int ReadMainbinFailStartupCount(const std::wstring& folder) {
  return static_cast<int>(GetPrivateProfileIntW(L"MainbinFailStartupInfo", L"MainbinFailStartupCount", 0,
                                                (folder + L"\\MainbinFailStartupCount.ini").c_str()));
}

void ReadCrashRecord(CrashRecordEntry& entry) {
  SYSTEMTIME today;
  GetLocalTime(&today);
  // A year, month and day of 3 and 5 give the year's four digits followed by "0305", the key read
  // in section CrashRecord.
  entry.dateKey = Padded(today.wYear, 4) + Padded(today.wMonth, 2) + Padded(today.wDay, 2);
  // The updater's current folder is the one it was started in; it never changes it.
  entry.count = static_cast<int>(
      GetPrivateProfileIntW(L"CrashRecord", entry.dateKey.c_str(), static_cast<INT>(-1), L".\\localInfo.ini"));
}

const std::set<std::wstring>& ForceKeySet() {
  // Never freed, so a thread still reading it while the process exits is safe.
  static const std::set<std::wstring>* const s_keys = new std::set<std::wstring>{L"FORCE_RENAMEDATAKEY_REPEATCRASH"};
  return *s_keys;
}
