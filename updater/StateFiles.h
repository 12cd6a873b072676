// The updater's persistent state: small INI files written the moment a value changes and
// forced to disk, so that a start after any interruption finds out what was going on.
#pragma once

#include <set>
#include <string>

// LIVEUPDATE_FLAG of config\liveupdatecfg_ex.ini.
enum UpdateFlag : int {
  UpdateFlag_None = 0,         // nothing pending
  UpdateFlag_NeedInstall = 1,  // packages downloaded, install at the next start
  UpdateFlag_FullUpdate = 2,   // a full update is required
  UpdateFlag_Installing = 3,   // installed files are being replaced
};

// The crash count of one day as found in .\localInfo.ini.
struct CrashRecordEntry {
  std::wstring dateKey;  // "%04d%02d%02d" of the local date
  int count = -1;        // -1 when the day has no record
};

// config\liveupdatecfg_ex.ini of an installation folder.
std::wstring LiveUpdateCfgExPath(const std::wstring& folder);

void WriteLiveUpdateFlag(const std::wstring& folder, int value);
int ReadLiveUpdateFlag(const std::wstring& folder);
// Asks for the updater log to be uploaded; never cleared by the updater.
void SetUploadLogFlag(const std::wstring& folder);
void WriteMainbinFailStartupCount(const std::wstring& folder, int count);
int ReadMainbinFailStartupCount(const std::wstring& folder);
void ReadCrashRecord(CrashRecordEntry& entry);

// Writes key = value into a section of an INI file and forces the file to disk.
void WriteIniValueFlushed(const std::wstring& iniPath, const std::wstring& section, const std::wstring& key,
                          const std::wstring& value);
// Forces an existing file's content to disk; a file that cannot be opened is skipped.
void FlushFileToDisk(const std::wstring& path);

// The root attributes of a forced package list that are kept in section
// "LIVEUPDATE_FORCEACTION"; built before any thread starts, read-only afterwards.
const std::set<std::wstring>& ForceKeySet();
