/*
 * Builds the table from stocks.json with Qt's JSON classes. ReadStock checks and fills each entry
 * of "stocks": key, kind, GB18030 name, optional quote and basic parts, PE and PB. Unless its key
 * is already present, the entry is appended to m_records and indexed by key in m_index. Group
 * members are only turned into keys and are not checked against the records. Find turns a code
 * text into a key through MakeKey, so text and key lookups use the same zero-padded bytes. Load
 * adds to what is there: a second call finds each stock it loaded before listed twice.
 */
#include "outside/datahub/StockTable.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

#include <cstring>

#include "PlausibleNumber.h"
#include "outside/datahub/DataHubSupport.h"
#include "text/DisplayText.h"

namespace datahub {
namespace {

// Built on the first call; a kind text that is not among these keys leaves the entry out.
const std::map<QString, STK_KIND>& Kinds() {
  static const std::map<QString, STK_KIND> kinds = {{"a_share", STK_KIND_A_SHARE},
                                                    {"bj_a_share", STK_KIND_BJ_A_SHARE},
                                                    {"board", STK_KIND_BOARD},
                                                    {"fund", STK_KIND_FUND},
                                                    {"hk", STK_KIND_HK}};
  return kinds;
}

// The name without control and direction characters, in GB18030 within the record's 31 bytes
// (and its terminator), cut only between characters: a longer name loses its tail, never half
// a character.
void PutName(const QString& name, STK_PER& record) {
  // With no GB18030 codec, each character encodes to nothing and the name stays empty.
  QTextCodec* gb18030 = QTextCodec::codecForName("GB18030");
  QByteArray encoded;
  const QVector<uint> characters = CleanDisplayText(name, static_cast<int>(sizeof(record.szName))).toUcs4();
  for (uint c : characters) {
    QByteArray one = gb18030 ? gb18030->fromUnicode(QString::fromUcs4(&c, 1)) : QByteArray();
    // One byte is kept for the terminator: with 30 bytes taken, a two-byte character (30 + 2 > 31)
    // ends the name there.
    if (encoded.size() + one.size() > static_cast<int>(sizeof(record.szName)) - 1) {
      LogLine(L"stocks.json: the name of " + Wide(CStockTable::CodeOf(record.stock)) + L" is cut to 31 bytes");
      break;
    }
    encoded.append(one);
  }
  std::memcpy(record.szName, encoded.constData(), static_cast<size_t>(encoded.size()));
}

// A number no market value can be (PlausibleNumber.h) is left out, logged.
bool ReadDouble(const QJsonObject& object, const char* key, double& value) {
  const QJsonValue v = object.value(key);
  // A missing or non-number value returns false without a log line and leaves value as it was.
  if (!v.isDouble()) return false;
  if (!IsPlausibleNumber(v.toDouble())) {
    LogLine(L"stocks.json: a " + QString::fromLatin1(key).toStdWString() + L" that is no value is left out");
    return false;
  }
  value = v.toDouble();
  return true;
}

// One entry of "stocks"; false (logged) when it does not read.
bool ReadStock(const QJsonObject& entry, STK_PER& record) {
  const QString code = entry.value("code").toString();
  const QJsonValue market = entry.value("market");
  // The market must be an integral number (1.5 fails the comparison) from 0 to 255, and the code
  // at most 16 bytes; an empty code passes MakeKey but is caught last.
  if (!market.isDouble() || market.toDouble() != market.toInt() ||
      !CStockTable::MakeKey(code.toStdString(), market.toInt(), record.stock) || code.isEmpty()) {
    LogLine(L"stocks.json: an entry without a usable code and market is left out: " + code.toStdWString());
    return false;
  }
  auto kind = Kinds().find(entry.value("kind").toString());
  if (kind == Kinds().end()) {
    LogLine(L"stocks.json: " + code.toStdWString() + L" has no known kind");
    return false;
  }
  record.nKind = kind->second;
  PutName(entry.value("name").toString(), record);
  const QJsonObject quote = entry.value("quote").toObject();
  // When "quote" is absent or not an object, bHasQuote is not set here and the quote part is not
  // read.
  if (entry.value("quote").isObject()) {
    record.bHasQuote = true;
    ReadDouble(quote, "latest", record.quote.dLatest);
    ReadDouble(quote, "prev_close", record.quote.dPrevClose);
    // No price is negative, and every stock has closed above 0 (a latest of 0: no trade yet).
    if (record.quote.dLatest < 0 || record.quote.dPrevClose <= 0) {
      LogLine(L"stocks.json: the quote of " + code.toStdWString() + L" holds no price and is left out");
      record.bHasQuote = false;
      record.quote = STK_QUOTE_PART();
    }
  }
  const QJsonObject basic = entry.value("basic").toObject();
  // The basic values get no check beyond ReadDouble.
  if (entry.value("basic").isObject()) {
    record.bHasBasic = true;
    ReadDouble(basic, "total_shares", record.basic.dTotalShares);
    ReadDouble(basic, "circulating_shares", record.basic.dCirculatingShares);
    ReadDouble(basic, "eps", record.basic.dBasicA);
    ReadDouble(basic, "revenue", record.basic.dBasicB);
    ReadDouble(basic, "net_profit_deducted", record.basic.dBasicC);
  }
  // An absent board reads as 0.
  record.nBoard = entry.value("board").toInt(0);
  // bHasPe and bHasPb are true only when the value read and passed IsPlausibleNumber.
  record.bHasPe = ReadDouble(entry, "pe", record.dPe);
  record.bHasPb = ReadDouble(entry, "pb", record.dPb);
  return true;
}

}  // namespace

bool CStockTable::MakeKey(const std::string& code, int market, _STOCK_DEFINE& key) {
  // A code of exactly 16 bytes fits, with no terminator.
  if (market < 0 || market > 255 || code.size() > sizeof(key.code)) return false;
  // Reset first, so the bytes after the code are zero in every key made here.
  key = _STOCK_DEFINE();
  key.market = static_cast<unsigned char>(market);
  std::memcpy(key.code, code.data(), code.size());
  return true;
}

std::string CStockTable::CodeOf(const _STOCK_DEFINE& stock) {
  return std::string(stock.code, strnlen(stock.code, sizeof(stock.code)));
}

bool CStockTable::Load(const std::wstring& path) {
  QFile file(QString::fromStdWString(path));
  if (!file.open(QIODevice::ReadOnly)) {
    LogLine(L"cannot read the stock file: " + path);
    return false;
  }
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
  if (!document.isObject()) {
    LogLine(L"the stock file is no JSON object (" + error.errorString().toStdWString() + L"): " + path);
    return false;
  }
  // A missing "stocks" reads as an empty array: no records, and Load still returns true.
  for (const QJsonValue& value : document.object().value("stocks").toArray()) {
    STK_PER record;
    if (!value.isObject() || !ReadStock(value.toObject(), record)) continue;
    if (m_index.count(record.stock)) {
      LogLine(L"stocks.json: " + Wide(CodeOf(record.stock)) + L" is listed twice; the first entry stands");
      continue;
    }
    m_records.push_back(record);
    // The address of back stays valid through later push_back calls on the deque.
    m_index[record.stock] = &m_records.back();
  }
  const QJsonObject groups = document.object().value("groups").toObject();
  for (auto group = groups.begin(); group != groups.end(); ++group) {
    // operator[] creates the group before its members are read, so a group whose members all fail
    // still exists and Group returns true with an empty list.
    std::vector<_STOCK_DEFINE>& stocks = m_groups[group.key().toStdWString()];
    for (const QJsonValue& member : group.value().toArray()) {
      _STOCK_DEFINE key;
      const QJsonObject entry = member.toObject();
      // An absent market defaults to -1, which MakeKey refuses.
      if (MakeKey(entry.value("code").toString().toStdString(), entry.value("market").toInt(-1), key))
        stocks.push_back(key);
      else LogLine(L"stocks.json: a member of group " + group.key().toStdWString() + L" is no stock");
    }
  }
  return true;
}

STK_PER* CStockTable::Find(const _STOCK_DEFINE& stock) const {
  auto found = m_index.find(stock);
  return found == m_index.end() ? nullptr : found->second;
}

STK_PER* CStockTable::Find(const char* code, unsigned char market) const {
  if (!code) return nullptr;
  _STOCK_DEFINE key;
  // Within the 16 bytes only: callers pass the code field of a key, which may lack a terminator.
  if (!MakeKey(std::string(code, strnlen(code, sizeof(key.code))), market, key)) return nullptr;
  return Find(key);
}

bool CStockTable::Group(const std::wstring& name, std::vector<_STOCK_DEFINE>& stocks) const {
  auto found = m_groups.find(name);
  if (found == m_groups.end()) return false;
  // Copies the list, replacing whatever the caller's vector held.
  stocks = found->second;
  return true;
}

}  // namespace datahub
