// The market-data centre's stock information record holds what the sample stock file holds:
// every kind, parts and ratios that may be absent, and every name in GB18030 at the record's
// start, where the comparison reads it.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

#include <cstring>
#include <map>
#include <set>

#include "datahub/StkPer.h"

namespace {

TEST(StkPer, CarriesEveryStockOfTheSampleStockFile) {
  QFile file(SUITE_SOURCE_DIR "/testbed/data/pk/config/datahub/stocks.json");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QJsonArray stocks = QJsonDocument::fromJson(file.readAll()).object().value("stocks").toArray();
  ASSERT_FALSE(stocks.isEmpty());
  QTextCodec* gb18030 = QTextCodec::codecForName("GB18030");
  ASSERT_NE(gb18030, nullptr);
  const std::map<QString, STK_KIND> kinds = {{"a_share", STK_KIND_A_SHARE},
                                             {"bj_a_share", STK_KIND_BJ_A_SHARE},
                                             {"board", STK_KIND_BOARD},
                                             {"fund", STK_KIND_FUND},
                                             {"hk", STK_KIND_HK}};
  std::set<STK_KIND> kindsSeen;
  std::set<bool> basicPresence, pePresence;

  for (const QJsonValue& value : stocks) {
    const QJsonObject stock = value.toObject();
    const QString name = stock.value("name").toString();
    SCOPED_TRACE(name.toStdString());
    STK_PER record;
    const QByteArray encoded = gb18030->fromUnicode(name);
    ASSERT_LT(encoded.size(), static_cast<int>(sizeof(record.szName)));  // room for the terminator
    std::memcpy(record.szName, encoded.constData(), static_cast<size_t>(encoded.size()));
    const QByteArray code = stock.value("code").toString().toLatin1();
    ASSERT_LE(code.size(), static_cast<int>(sizeof(record.stock.code)));
    std::memcpy(record.stock.code, code.constData(), static_cast<size_t>(code.size()));
    record.stock.market = static_cast<unsigned char>(stock.value("market").toInt());
    ASSERT_EQ(kinds.count(stock.value("kind").toString()), 1u);
    record.nKind = kinds.at(stock.value("kind").toString());
    record.bHasBasic = stock.contains("basic");
    record.bHasPe = stock.value("pe").isDouble();
    kindsSeen.insert(record.nKind);
    basicPresence.insert(record.bHasBasic);
    pePresence.insert(record.bHasPe);

    // Read back as the comparison reads it: a zero-terminated text at the record's address.
    const char* start = reinterpret_cast<const char*>(&record);
    EXPECT_EQ(gb18030->toUnicode(start, static_cast<int>(std::strlen(start))), name);
  }
  EXPECT_EQ(kindsSeen.size(), kinds.size());
  EXPECT_EQ(basicPresence.size(), 2u);  // the file has stocks with and without each
  EXPECT_EQ(pePresence.size(), 2u);
}

}  // namespace
