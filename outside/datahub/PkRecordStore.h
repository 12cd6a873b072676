// The saved stock comparisons of each user: config\user\<user>\StockPkRecords.json of the
// installation, oldest first:
//   {"records": [{"uuid": "0f8fad5b-d9cb-469f-a165-70867728950e", "time": "2025-11-14 15:30:00",
//                 "stocks": [{"code": "600000", "market": 1}, ...]}, ...]}
// (a record's second text and its trailing bytes are kept as "text" and "extra" when set).
// Each operation reads the file once, under its lock, and writes it back whole by an atomic
// replace, so neither a crash nor a second process leaves half a file or loses a record. The
// store holds at most the 100 records the dialog allows. A file that does not read, holds
// more records than that, or is larger than 2 MiB (100 records take some 40 KiB; such a file
// is not even read) is logged and moved aside ("StockPkRecords.json.corrupt-<time>"), never
// overwritten; the user then starts with no records.
//
// The user's folder is the user id only when it matches [A-Za-z0-9_.@-]{1,64} and is not "."
// or ".."; any other id (logged) and an empty one use "guest", so no id leads out of
// config\user.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "datahub/StockPkRecord.h"

namespace datahub {

class CPkRecordStore {
 public:
  static constexpr size_t kMaxRecords = 100;
  static constexpr long long kMaxFileBytes = 2LL << 20;

  explicit CPkRecordStore(std::wstring installFolder) : m_installFolder(std::move(installFolder)) {}

  bool GetAll(const std::string& uid, std::vector<StockPkRecord>& records);
  // Gives the record a new uuid and the time now, and appends it; false (logged) when the
  // store holds kMaxRecords already.
  bool Add(const std::string& uid, StockPkRecord& record);
  // Replaces the stocks (and texts) of the record of the same uuid, with the time now; false
  // when there is none.
  bool Update(const std::string& uid, StockPkRecord& record);
  bool Delete(const std::string& uid, const std::string& uuid);
  bool Exists(const std::string& uid, const std::string& uuid);
  int Count(const std::string& uid);

  // The folder name for a user id (see above).
  static std::string UserFolderName(const std::string& uid);
  // The record file's path for the user.
  std::wstring FilePath(const std::string& uid) const;

 private:
  // Runs `change` on the user's records under the file's lock; when it returns true the
  // records are written back. False when the file could not be read or written (logged).
  bool Edit(const std::string& uid, bool mayCreate, const std::function<bool(std::vector<StockPkRecord>&)>& change);
  bool MoveAside(const std::wstring& path);

  std::wstring m_installFolder;
};

}  // namespace datahub
