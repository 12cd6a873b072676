// The saved stock comparisons of each user: config\user\<user>\StockPkRecords.json of the
// installation, oldest first, as compact JSON:
//   {"records":[{"uuid":"0f8fad5b-d9cb-469f-a165-70867728950e","time":"2025-11-14 15:30:00",
//                "stocks":[{"code":"600000","market":1},...]},...]}
// (a record's second text and its trailing bytes are kept as "text" and "extra" when set).
// Each change first looks at the file as a read does, then reads it again under its lock and
// writes it back whole by an atomic replace, so neither a crash nor a second process leaves
// half a file or loses a record; reading alone takes no lock (a writer only ever renames a
// whole file into place). The store
// holds at most the 100 records the dialog allows, each of at most the five stocks a
// comparison holds. A file that does not read, holds more than that, is larger than 2 MiB
// (100 records take some 25 KiB; such a file is not even read) or is no regular file (a link
// to a device, a FIFO, a folder: never opened to be read) is logged and moved aside
// ("StockPkRecords.json.corrupt-<time>"; a link is moved itself, its target stays untouched),
// never overwritten; the user then starts with no records. The store never writes what it
// would refuse to read: a change whose file would pass the bound, or would not read back, is
// refused (logged) and the file stays as it was.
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
  static constexpr size_t kMaxStocks = 5;  // a comparison's columns
  static constexpr long long kMaxFileBytes = 2LL << 20;

  explicit CPkRecordStore(std::wstring installFolder) : m_installFolder(std::move(installFolder)) {}

  bool GetAll(const std::string& uid, std::vector<StockPkRecord>& records);
  // Gives the record a new uuid and the time now, and appends it; false (logged) when the
  // store holds kMaxRecords already.
  bool Add(const std::string& uid, StockPkRecord& record);
  // Replaces the stocks (and texts) of the record of the same uuid, with the time now; false
  // when there is none. Add and Update are refused (false, logged) when the file would no
  // longer read, for the bound or for the record.
  bool Update(const std::string& uid, StockPkRecord& record);
  bool Delete(const std::string& uid, const std::string& uuid);
  bool Exists(const std::string& uid, const std::string& uuid);
  int Count(const std::string& uid);

  // The folder name for a user id (see above).
  static std::string UserFolderName(const std::string& uid);
  // The record file's path for the user.
  std::wstring FilePath(const std::string& uid) const;

 private:
  // The user's records as the file at `path` holds them now (none without a file, nor after
  // a file that does not read was moved aside). False when it could not be read (logged).
  bool Load(const std::wstring& path, std::vector<StockPkRecord>& records);
  // Runs `change` on the user's records under the file's lock; when it returns true the
  // records are written back. False when the file could not be read or written (logged).
  bool Edit(const std::string& uid, bool mayCreate, const std::function<bool(std::vector<StockPkRecord>&)>& change);
  bool MoveAside(const std::wstring& path);

  std::wstring m_installFolder;
};

}  // namespace datahub
