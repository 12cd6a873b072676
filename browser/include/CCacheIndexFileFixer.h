// Repair of the older browser core's disk cache (the program folder's KWWeb\Cache): when the
// header of the cache's index file is damaged, the whole cache folder is moved aside as
// KWWeb\Cache_<yyyymmddHHMM>_bak, and every such backup is deleted on a background thread.
// The loader runs it once per client process after choosing the older core:
//
//   int damaged = CCacheIndexFileFixer::GetInstance().DoFixWork(0);
#pragma once

#include <string>

#include "KWBrowserLoaderExport.h"

class KWBROWSERLOADER_API CCacheIndexFileFixer {
 public:
  virtual ~CCacheIndexFileFixer();

  // The process-wide object, made on first use.
  static CCacheIndexFileFixer& GetInstance();

  // Checks the index, moves a damaged cache aside and starts the clean-up of the backups
  // (on every call). 1 when the index was found damaged, also when the move then failed;
  // else 0. A non-zero flag looks in the "NewCefEngine" folder instead of the program folder.
  int DoFixWork(int useNewCore);

 private:
  // 1 valid (or held by a running engine), 0 damaged.
  int CheckIndexFileValidity(const wchar_t* path);
  // Moves the cache folder to its backup name; 1 on success.
  int RenameDirectory();
  // Deletes every backup folder below `backupParent` (run on the clean-up thread, which
  // keeps its own copy of the path and never touches the object).
  static void DeleteBackupDirectories(const std::wstring& backupParent);
  // Deletes everything inside a folder, depth first; links are removed, never followed.
  static void DeleteDirectoryContents(const std::wstring& folder);
  std::wstring GetModuleDir() const;
  // The folder part of a path; empty when there is none.
  std::wstring GetFilePath(const wchar_t* path) const;
  // Fetches the system's message text for the last error and discards it.
  static void TRACESystemError();
  // The size a valid index of this table length has at least: 4 x length + 368.
  static unsigned long long GetIndexSize(int tableLength);

  int m_nUseNewCore = 0;
};
