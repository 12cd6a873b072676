// A market-data centre for the comparison's widget tests: the securities it knows (names in
// GB18030 at the record's start, as the centre keeps them) and the saved comparisons, in
// memory, with counts of the calls the tests look at and switches that make operations fail.
#pragma once

#include <QString>
#include <QTextCodec>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "datahub/CDataMgr.h"

class CPkTestCentre : public CDataMgr {
 public:
  // Adds a security the centre knows.
  void AddStock(unsigned char market, const std::string& code, const QString& name) {
    STK_PER& info = m_stocks[{market, code}];
    const QByteArray bytes = QTextCodec::codecForName("GB18030")->fromUnicode(name).left(31);
    std::memcpy(info.szName, bytes.constData(), static_cast<size_t>(bytes.size()));
    info.stock = Stock(market, code);
    info.nKind = STK_KIND_A_SHARE;
  }
  static _STOCK_DEFINE Stock(unsigned char market, const std::string& code) {
    _STOCK_DEFINE stock;
    stock.market = market;
    std::memcpy(stock.code, code.data(), std::min(code.size(), sizeof(stock.code)));
    return stock;
  }
  // A saved comparison as the centre returns it.
  void AddRecord(const std::string& uuid, const std::string& time, const std::vector<_STOCK_DEFINE>& stocks) {
    StockPkRecord record;
    record.strUuid = uuid;
    record.strTime = time;
    record.vecStock = stocks;
    m_records.push_back(record);
  }

  STK_PER* GetOneStkInfo(const char* code, unsigned char market) override {
    auto found = m_stocks.find({market, code ? code : ""});
    return found == m_stocks.end() ? nullptr : &found->second;
  }
  bool GetAllStockPkRecords(std::vector<StockPkRecord>& records) override {
    ++m_listings;
    records = m_records;
    return true;
  }
  bool AddStockPkRecord(StockPkRecord& record) override {
    ++m_adds;
    if (m_failWrites) return false;
    record.strUuid = "uuid-" + std::to_string(++m_lastUuid);
    record.strTime = "2025-11-14 15:3" + std::to_string(m_lastUuid % 10);
    m_records.push_back(record);
    return true;
  }
  bool UpdateStockPkRecord(StockPkRecord& record) override {
    ++m_updates;
    if (m_failWrites) return false;
    for (StockPkRecord& stored : m_records)
      if (stored.strUuid == record.strUuid) {
        stored.vecStock = record.vecStock;
        return true;
      }
    return false;
  }
  bool DeleteStockPkRecord(const std::string& uuid) override {
    ++m_deletes;
    if (m_failWrites) return false;
    for (auto it = m_records.begin(); it != m_records.end(); ++it)
      if (it->strUuid == uuid) {
        m_records.erase(it);
        return true;
      }
    return false;
  }
  bool IsExistStockPkRecord(const std::string& uuid) override {
    for (const StockPkRecord& stored : m_records)
      if (stored.strUuid == uuid) return true;
    return false;
  }
  int GetStockPkRecordCount() override { return static_cast<int>(m_records.size()) + m_extraCount; }
  CWnd* GetReceiverWnd() override { return m_receiver; }

  std::map<std::pair<unsigned char, std::string>, STK_PER> m_stocks;
  std::vector<StockPkRecord> m_records;
  int m_listings = 0, m_adds = 0, m_updates = 0, m_deletes = 0;
  int m_lastUuid = 0;
  int m_extraCount = 0;  // added to the count (the record limit without 100 records)
  bool m_failWrites = false;
  CWnd* m_receiver = nullptr;
};

// An element-event processor that keeps the commands it was given.
class CPkTestEventProcessor : public IElementEventProcessor {
 public:
  struct Command {
    int source;
    std::string command, params, kind;
    int wParam, lParam;
  };
  void ProcessElementEvent(int source, const char* command, const char* params, const char* kind, int wParam,
                           int lParam) override {
    m_commands.push_back({source, command ? command : "", params ? params : "", kind ? kind : "", wParam, lParam});
  }
  std::vector<Command> m_commands;
};
