// Shared by the comparison table's tests: a market-data centre that knows a few stocks by name
// and tells a pinned server time, put into the environment for the scope, and stock keys.
#pragma once

#include <QString>
#include <QVector>
#include <QTextCodec>

#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "EnvKit.h"
#include "StockDefine.h"
#include "datahub/CDataMgr.h"

namespace pktable {

inline STOCK_DEFINE Stock(unsigned char market, const char* code) {
  STOCK_DEFINE stock;
  stock.market = market;
  std::strncpy(stock.code, code, sizeof stock.code);
  return stock;
}

// A list of keys built one by one (GCC misreads QVector's initializer-list copy of the packed
// key as an overflow).
inline QVector<STOCK_DEFINE> Stocks(std::initializer_list<STOCK_DEFINE> list) {
  QVector<STOCK_DEFINE> stocks;
  for (const STOCK_DEFINE& stock : list) stocks.append(stock);
  return stocks;
}

// Knows the stocks given to Add; every other key is unknown.
class CTableDataMgr : public CDataMgr {
 public:
  void Add(const STOCK_DEFINE& stock, const QString& name, STK_KIND kind = STK_KIND_A_SHARE) {
    STK_PER& record = m_records[Key(stock.market, stock.code)];
    const QByteArray bytes = QTextCodec::codecForName("GB18030")->fromUnicode(name).left(31);
    std::memcpy(record.szName, bytes.constData(), bytes.size());
    record.stock = stock;
    record.nKind = kind;
  }
  STK_PER* GetOneStkInfo(const char* code, unsigned char market) override {
    auto found = m_records.find(Key(market, code));
    return found == m_records.end() ? nullptr : &found->second;
  }
  void GetServerTime(CTime& time) override { time = CTime(m_serverTime); }

  __time64_t m_serverTime = 0;

 private:
  static std::string Key(unsigned char market, const char* code) {
    return std::to_string(market) + ":" + std::string(code, strnlen(code, 16));
  }
  std::map<std::string, STK_PER> m_records;
};

// The environment with the centre as its m_pDataMgr for the scope.
class CScopedCentre {
 public:
  CScopedCentre() : m_env(CGlobalEnv::InitGlobalEnv()), m_centre(new CTableDataMgr()) {
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
  }
  ~CScopedCentre() {
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }
  CTableDataMgr* operator->() const { return m_centre; }
  CTableDataMgr* Get() const { return m_centre; }

 private:
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CTableDataMgr> m_centre;
};

}  // namespace pktable
