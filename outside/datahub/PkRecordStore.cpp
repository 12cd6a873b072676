/*
 * Keeps each user's saved stock comparisons in one JSON file under the installation and changes
 * them only by whole-file rewrites. Read and Write convert between the file's bytes and
 * StockPkRecord lists, and Read refuses anything beyond the record, stock and byte bounds. Load
 * reads through ReadRegularFile and moves aside any file that is not a readable regular file. Edit
 * runs Load first, then a locked read-modify-write through UpdateFileLocked, and checks that what
 * it would write reads back. Add, Update and Delete are callbacks over Edit; GetAll, Exists and
 * Count only call Load.
 */
#include "outside/datahub/PkRecordStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

#include <algorithm>
#include <cstring>

#include "files/RegularFile.h"
#include "outside/datahub/DataHubSupport.h"
#include "outside/datahub/StockTable.h"
#include "platform/win32.h"
#include "platform/win32/file_update.h"

namespace datahub {
namespace {

bool IsFolderNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '@' || c == '-';
}

// Local time at second precision; Add and Update stamp records with it.
QString Now() { return QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"); }

QString ExtraText(const unsigned char (&extra)[12]) {
  return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(extra), sizeof extra).toHex());
}

// An empty text is left out, and Read reads a missing "text" as empty. The extra bytes are
// written, as 24 hex digits, only when any of them is nonzero.
QByteArray Write(const std::vector<StockPkRecord>& records) {
  QJsonArray list;
  for (const StockPkRecord& record : records) {
    QJsonObject entry;
    entry["uuid"] = QString::fromStdString(record.strUuid);
    entry["time"] = QString::fromStdString(record.strTime);
    QJsonArray stocks;
    for (const _STOCK_DEFINE& stock : record.vecStock)
      stocks.append(
          QJsonObject{{"code", QString::fromStdString(CStockTable::CodeOf(stock))}, {"market", stock.market}});
    entry["stocks"] = stocks;
    if (!record.strReserved.empty()) entry["text"] = QString::fromStdString(record.strReserved);
    static const unsigned char kZero[12] = {};
    if (std::memcmp(record.reserved, kZero, sizeof kZero) != 0) entry["extra"] = ExtraText(record.reserved);
    list.append(entry);
  }
  // Compact: the indented form takes several times the bytes, and the file is read only
  // while it stays under the bound.
  return QJsonDocument(QJsonObject{{"records", list}}).toJson(QJsonDocument::Compact);
}

// The records of the file's bytes; false when they do not read as records or are more than
// the store holds, in records or in stocks of one (an empty file holds none).
bool Read(const std::string& bytes, std::vector<StockPkRecord>& records) {
  records.clear();
  if (bytes.empty()) return true;
  // Checked before parsing, so an oversized input is never handed to the JSON parser.
  if (static_cast<long long>(bytes.size()) > CPkRecordStore::kMaxFileBytes) return false;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray(bytes.data(), static_cast<int>(bytes.size())));
  if (!document.isObject() || !document.object().value("records").isArray()) return false;
  for (const QJsonValue& value : document.object().value("records").toArray()) {
    const QJsonObject entry = value.toObject();
    StockPkRecord record;
    if (!entry.value("uuid").isString() || entry.value("uuid").toString().isEmpty() ||
        !entry.value("time").isString() || !entry.value("stocks").isArray())
      return false;
    record.strUuid = entry.value("uuid").toString().toStdString();
    record.strTime = entry.value("time").toString().toStdString();
    record.strReserved = entry.value("text").toString().toStdString();
    for (const QJsonValue& stockValue : entry.value("stocks").toArray()) {
      const QJsonObject stock = stockValue.toObject();
      _STOCK_DEFINE key;
      if (!stock.value("code").isString() || !stock.value("market").isDouble() ||
          !CStockTable::MakeKey(stock.value("code").toString().toStdString(), stock.value("market").toInt(-1), key))
        return false;
      record.vecStock.push_back(key);
      // Checked after each push, so a sixth stock fails the read; the 101st record below fails the
      // same way.
      if (record.vecStock.size() > CPkRecordStore::kMaxStocks) return false;
    }
    // A missing or malformed "extra" decodes to some other length and leaves reserved as the
    // record was constructed.
    const QByteArray extra = QByteArray::fromHex(entry.value("extra").toString().toLatin1());
    if (extra.size() == static_cast<int>(sizeof record.reserved))
      std::memcpy(record.reserved, extra.constData(), sizeof record.reserved);
    records.push_back(std::move(record));
    if (records.size() > CPkRecordStore::kMaxRecords) return false;
  }
  return true;
}

// Creates config, config/user and the user's folder in that order, each inside the previous one.
// Failures are ignored here; Edit later reports a path that is still missing.
void MakeFolders(const std::wstring& installFolder, const std::wstring& user) {
  std::wstring path = installFolder;
  for (const wchar_t* part : {L"config", L"user", user.c_str()}) {
    path += L"/";
    path += part;
    CreateDirectoryW(path.c_str(), nullptr);  // one that exists already stays
  }
}

}  // namespace

std::string CPkRecordStore::UserFolderName(const std::string& uid) {
  bool usable = !uid.empty() && uid.size() <= 64 && uid != "." && uid != ".." &&
                std::all_of(uid.begin(), uid.end(), IsFolderNameChar);
  if (usable) return uid;
  if (!uid.empty()) LogLine(L"the user id names no folder, the records are the guest's: " + Wide(uid));
  return "guest";
}

std::wstring CPkRecordStore::FilePath(const std::string& uid) const {
  return m_installFolder + L"/config/user/" + Wide(UserFolderName(uid)) + L"/StockPkRecords.json";
}

bool CPkRecordStore::MoveAside(const std::wstring& path) {
  const std::wstring base =
      path + L".corrupt-" + QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss").toStdWString();
  // Tries up to 99 names: the plain time stamp, then "-2", "-3" and so on. It stops at the first
  // error other than an existing target.
  for (int n = 1; n < 100; ++n) {
    // MoveFileW never replaces: an earlier copy kept aside stays as it is.
    std::wstring aside = n == 1 ? base : base + L"-" + std::to_wstring(n);
    if (MoveFileW(path.c_str(), aside.c_str())) {
      LogLine(L"the saved comparisons do not read; the file is kept as " + aside);
      return true;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  LogLine(L"the saved comparisons do not read and cannot be moved aside; nothing is changed: " + path);
  return false;
}

bool CPkRecordStore::Load(const std::wstring& path, std::vector<StockPkRecord>& records) {
  records.clear();
  std::string bytes;
  int error = 0;
  // Only a regular file within the bound is read (files/RegularFile.h): a link to a device or
  // a FIFO in its place neither holds the caller nor fills its memory.
  switch (ReadRegularFile(win32::ToNativePath(path), kMaxFileBytes, bytes, error)) {
    // Returns true with no records, as for a user who has saved nothing.
    case RegularFileRead::NONE: return true;
    case RegularFileRead::READ:
      // A file that reads but does not parse, or passes a record or stock bound, is moved aside
      // like the cases below.
      if (Read(bytes, records)) return true;
      records.clear();
      break;
    case RegularFileRead::NOT_A_FILE:
      LogLine(L"the saved comparisons' name holds no regular file and is not read: " + path);
      break;
    case RegularFileRead::OVERSIZED:
      LogLine(L"the saved comparisons' file is larger than any " + std::to_wstring(kMaxRecords) +
              L" records can be and is not read: " + path);
      break;
    // A read error fails without moving the file aside, unlike the other cases.
    case RegularFileRead::FAILED:
      LogLine(L"the saved comparisons could not be read: " + path + L" (errno " + std::to_wstring(error) + L")");
      return false;
  }
  // True when the file was moved, so the caller goes on with no records; false when it stays in
  // place.
  return MoveAside(path);
}

bool CPkRecordStore::Edit(const std::string& uid, bool mayCreate,
                          const std::function<bool(std::vector<StockPkRecord>&)>& change) {
  const std::wstring path = FilePath(uid);
  if (mayCreate) MakeFolders(m_installFolder, Wide(UserFolderName(uid)));
  // Whatever does not read is moved aside before the file is opened for the change: the
  // locked read-modify-write below reads whatever it opens to the end, so it is left only a
  // regular file within the bound (or what another process put in its place meanwhile).
  std::vector<StockPkRecord> current;
  if (!Load(path, current)) return false;
  // At most two rounds. A file that turns unreadable between Load and the lock is moved aside once
  // and the change retried over no file; a second failure ends in the log line below.
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool corrupt = false;
    bool refused = false;
    // The callback sees the file's bytes as read under the lock and replaces them only when it
    // returns true.
    const DWORD error = win32::UpdateFileLocked(win32::ToNativePath(path), mayCreate, [&](std::string& bytes) {
      std::vector<StockPkRecord> records;
      if (!Read(bytes, records)) {
        corrupt = true;
        return false;
      }
      if (!change(records)) return false;
      const QByteArray text = Write(records);
      std::vector<StockPkRecord> readBack;
      // Both checks run on the exact bytes to be written, so the file never gets content that Read
      // or Load would later refuse.
      if (text.size() > kMaxFileBytes) {
        LogLine(L"the saved comparisons would take " + std::to_wstring(text.size()) + L" bytes, more than the " +
                std::to_wstring(kMaxFileBytes) + L" the store reads; nothing is written: " + path);
        refused = true;
      } else if (!Read(std::string(text.constData(), static_cast<size_t>(text.size())), readBack)) {
        LogLine(L"the saved comparisons would not read back (a record of more than " + std::to_wstring(kMaxStocks) +
                L" stocks or a stock without a code); nothing is written: " + path);
        refused = true;
      }
      if (refused) return false;
      bytes.assign(text.constData(), static_cast<size_t>(text.size()));
      return true;
    });
    // Checked before the error code: a refusal is already logged and needs no generic failure
    // line.
    if (refused) return false;
    if (corrupt) {
      if (!MoveAside(path)) return false;
      continue;  // once more, over no file
    }
    // Without mayCreate, a missing file or folder means no records: change runs on an empty list
    // and Edit succeeds, so Update and Delete return false through their own found flag. With
    // mayCreate, a path still missing after MakeFolders counts as a failure.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      if (mayCreate) break;
      std::vector<StockPkRecord> none;  // no file: no records
      change(none);
      return true;
    }
    if (error != ERROR_SUCCESS) break;
    return true;
  }
  LogLine(L"the saved comparisons could not be read or written: " + path);
  return false;
}

bool CPkRecordStore::GetAll(const std::string& uid, std::vector<StockPkRecord>& records) {
  return Load(FilePath(uid), records);
}

bool CPkRecordStore::Add(const std::string& uid, StockPkRecord& record) {
  // Works on a copy, so the caller's record gets its uuid and time only after the write succeeded.
  StockPkRecord added = record;
  added.strUuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  added.strTime = Now().toStdString();
  bool full = false;
  if (!Edit(uid, true, [&](std::vector<StockPkRecord>& stored) {
        // Returning false leaves the file unwritten; the full flag tells this case apart from a
        // failed Edit.
        full = stored.size() >= kMaxRecords;
        if (full) return false;
        stored.push_back(added);
        return true;
      }))
    return false;
  if (full) {
    LogLine(L"the saved comparisons hold " + std::to_wstring(kMaxRecords) + L" records; no more is added");
    return false;
  }
  record.strUuid = added.strUuid;
  record.strTime = added.strTime;
  return true;
}

bool CPkRecordStore::Update(const std::string& uid, StockPkRecord& record) {
  if (record.strUuid.empty()) return false;
  bool found = false;
  const std::string time = Now().toStdString();
  bool ok = Edit(uid, false, [&](std::vector<StockPkRecord>& stored) {
    for (StockPkRecord& entry : stored) {
      // Every entry with this uuid is replaced, not only the first, and all of them get the same
      // time.
      if (entry.strUuid != record.strUuid) continue;
      entry = record;
      entry.strTime = time;
      found = true;
    }
    return found;
  });
  if (!ok || !found) return false;
  record.strTime = time;
  return true;
}

bool CPkRecordStore::Delete(const std::string& uid, const std::string& uuid) {
  if (uuid.empty()) return false;
  bool found = false;
  bool ok = Edit(uid, false, [&](std::vector<StockPkRecord>& stored) {
    // Removes every entry with the uuid; found is true when at least one was removed.
    auto end = std::remove_if(stored.begin(), stored.end(), [&](const StockPkRecord& r) { return r.strUuid == uuid; });
    found = end != stored.end();
    stored.erase(end, stored.end());
    return found;
  });
  return ok && found;
}

bool CPkRecordStore::Exists(const std::string& uid, const std::string& uuid) {
  if (uuid.empty()) return false;
  std::vector<StockPkRecord> stored;
  if (!Load(FilePath(uid), stored)) return false;
  return std::any_of(stored.begin(), stored.end(), [&](const StockPkRecord& r) { return r.strUuid == uuid; });
}

int CPkRecordStore::Count(const std::string& uid) {
  std::vector<StockPkRecord> stored;
  // A file that could not be read also counts as 0, the same as having no records.
  return Load(FilePath(uid), stored) ? static_cast<int>(stored.size()) : 0;
}

}  // namespace datahub
