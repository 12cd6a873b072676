// What the PK data manager's tests share. Each test runs in a copy of the program inside an
// installation of its own (testsupport/ProgramCopy.h), where it starts a testbed-server over the PK
// sample data, lays out the market-data centre's settings with the server's address, makes
// DataHub's centre there and hands it to the environment, as the client does, before the
// manager is made (it reads the report base at construction).
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QUrl>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EnvKit.h"
#include "testsupport/ProgramCopy.h"
#include "testsupport/qt/QtTestApplication.h"
#include "platform/win32.h"
#include "datahub/DataHubControl.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkModuleDirectory.h"
#include "testbed/server/TestbedProcess.h"
#include "testsupport/Files.h"

namespace pktest {

using testsupport::ReadFile;

inline std::string SourceFile(const std::string& relative) {
  return ReadFile(std::string(SUITE_SOURCE_DIR) + "/" + relative);
}

// The installation's item list as shipped; with `allVisible` every item is shown.
inline std::string ShippedList(bool allVisible = false) {
  std::string list = SourceFile("qdlgforge/config/StockPkFormulaList.xml");
  for (size_t at; allVisible && (at = list.find("visible=\"0\"")) != std::string::npos;)
    list.replace(at, 11, "visible=\"1\"");
  return list;
}

// Installation files: the item list given and the sample stock file.
inline std::map<std::string, std::string> Installation(const std::string& list = ShippedList()) {
  return {{"config/StockPkFormulaList.xml", list},
          {"config/datahub/stocks.json", SourceFile("testbed/data/pk/config/datahub/stocks.json")}};
}

// The server's data: the sample reports only. Without the sample's ticks the stream carries just
// what a test injects, so no replayed tick changes a price under a test's feet.
inline std::string ServerData() {
  const std::string folder = moduleDirectory().toStdString() + "/serverdata";
  std::filesystem::create_directories(folder);
  std::error_code ignored;
  std::filesystem::create_directory_symlink(std::string(SUITE_SOURCE_DIR) + "/testbed/data/pk/datacentre",
                                            folder + "/datacentre", ignored);
  return folder;
}

inline STOCK_DEFINE Stock(const char* code, unsigned char market) {
  STOCK_DEFINE stock;
  stock.market = market;
  std::strncpy(stock.code, code, sizeof stock.code - 1);
  return stock;
}

inline QString BusLog() {
  QFile file(moduleDirectory() + "/Logs/BusCommon.log");
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Inside the installation: the Qt application, the server, the centre in the environment.
class CPkCentre {
 public:
  // `system`: the [system] lines of the centre's settings (the two cache settings).
  explicit CPkCentre(const std::string& system =
                         "StockPKValidDurationOfCacheData=10\n"
                         "StockPKHttpSameRequestFilterTime=200\n") {
    EXPECT_TRUE(m_server.Start());
    const std::string folder = moduleDirectory().toStdString();
    std::filesystem::create_directories(folder + "/config/datahub");
    std::ofstream(folder + "/config/datahub/datahub.ini")
        << "[url]\ndatahub_domain_name=" << m_server.Url() << "/\nquote_feed=" << m_server.Url()
        << "/quotes/stream\n[datahub]\npush_interval_ms=0\nmarket_date=20251114\nhttp_timeout_ms=120000\n[system]\n"
        << system;
    m_env = CGlobalEnv::InitGlobalEnv();
    m_centre = CDataHubControl::CreateDataMgr(moduleDirectory().toStdWString());
    CGlobalEnv::SetMember(m_env->m_pDataMgr, m_centre);
    m_control = std::make_unique<CDataHubControl>(m_centre);
  }
  ~CPkCentre() {
    m_control.reset();
    CGlobalEnv::SetMember(m_env->m_pDataMgr, nullptr);
    m_centre.Release();
    m_env.Release();
    CGlobalEnv::UninitGlobalEnv();
  }

  CDataHubControl& Control() { return *m_control; }
  testbed::CTestbedProcess& Server() { return m_server; }

  // The RequestCmd calls of one command the centre was given, oldest first ("args" of each).
  std::vector<QJsonObject> Requests(int command) const {
    std::vector<QJsonObject> found;
    for (const std::string& line : CDataHubControl(m_centre).RequestLines()) {
      const QJsonObject args =
          QJsonDocument::fromJson(QByteArray::fromStdString(line)).object().value("args").toObject();
      if (args.value("command").toInt() == command) found.push_back(args);
    }
    return found;
  }
  // The report queries the server was asked, percent-decoded, oldest first.
  std::vector<std::string> ServerQueries() const {
    std::vector<std::string> queries;
    for (const std::string& line : m_server.LogLines()) {
      const QJsonObject entry = QJsonDocument::fromJson(QByteArray::fromStdString(line)).object();
      if (entry.value("path").toString() == "/securities/api/data/v1/get")
        queries.push_back(QUrl::fromPercentEncoding(entry.value("query").toString().toUtf8()).toStdString());
    }
    return queries;
  }

 private:
  testsupport::CQtApplication m_app;
  testbed::CTestbedProcess m_server{ServerData()};
  CComPtr<CGlobalEnv> m_env;
  CComPtr<CDataMgr> m_centre;
  std::unique_ptr<CDataHubControl> m_control;
};

}  // namespace pktest
