// Report answers for 5 stocks and 9 report periods (9 finance answers of 5 x 53 values and one
// custom answer of 5 x 31) handed to the PK data manager's onReceiveHttpData as the centre
// hands them (envelope, merge, stamps, best values with highlighting on), against a bare parse
// of the same bytes that reads every member of every row, with jsoncpp and with RapidJSON.
// Prints the median time of each per round of 10 answers and the two ratios (manager / bare).
//
//   pk_answers_bench [rounds]     (default 201)
//
// It measures in a copy of itself in a temporary program folder, where its libraries' logs go.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <json/json.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchArgs.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"
#include "qdlgforge/pkdata/PkReportColumns.h"
#include "qdlgforge/tests/PkAnswerObject.h"
#include "qdlgforge/tests/PkManagerState.h"
#include "testsupport/ProgramCopy.h"

namespace {

const char* const kCodes[] = {"600000.SH", "600036.SH", "000001.SZ", "300750.SZ", "830799.BJ"};
const char* const kPeriods[] = {"2025三季报", "2025中报",   "2025一季报", "2024年报",  "2024三季报",
                                "2024中报",   "2024一季报", "2023年报",   "2023三季报"};

// One answer body over the columns, values varying by stock and period.
template <class Columns>
QByteArray answerBody(const Columns& columns, int salt) {
  QJsonArray rows;
  for (int stock = 0; stock < 5; ++stock) {
    QJsonObject row{{"SECUCODE", kCodes[stock]}};
    for (const auto& column : columns) {
      const double number = (column.id % 97) * 1.37 + stock * 11.3 + salt * 0.7;
      if (column.kind == PK_COLUMN_TEXT) row.insert(column.name, QString("text %1").arg(stock));
      else if (column.kind == PK_COLUMN_INT64) row.insert(column.name, static_cast<qint64>(number * 1000));
      else row.insert(column.name, number);
    }
    rows.append(row);
  }
  return QJsonDocument(
             QJsonObject{{"code", 0}, {"success", true}, {"result", QJsonObject{{"pages", 1}, {"data", rows}}}})
      .toJson(QJsonDocument::Compact);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Every member of every row read, as a consumer of the bare parse would.
double jsoncppRound(const std::vector<QByteArray>& bodies) {
  double sum = 0;
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  for (const QByteArray& body : bodies) {
    Json::Value root;
    reader->parse(body.constData(), body.constData() + body.size(), &root, nullptr);
    for (const Json::Value& row : root["result"]["data"])
      for (auto it = row.begin(); it != row.end(); ++it)
        sum += it->isNumeric() ? it->asDouble() : it->asString().size();
  }
  return sum;
}

double rapidjsonRound(const std::vector<QByteArray>& bodies) {
  double sum = 0;
  for (const QByteArray& body : bodies) {
    rapidjson::Document document;
    document.Parse(body.constData(), body.size());
    for (const auto& row : document["result"]["data"].GetArray())
      for (const auto& member : row.GetObject())
        sum += member.value.IsNumber() ? member.value.GetDouble() : member.value.GetStringLength();
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[rounds]",
      "Report answers of the stock comparison (10 a round, default 201 rounds) handed to the PK data\n"
      "manager as the data centre hands them, against a bare parse of the same bytes with jsoncpp and\n"
      "with RapidJSON: the median time of each and the two ratios (manager / bare). Runs in a temporary\n"
      "program folder.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int rounds = 201;
  if (!args.Known() || !args.Number(0, "number of rounds", 1, 1000000, rounds)) return CBenchArgs::kBadArguments;
  // Its libraries' logs go to the copy's folder and with it.
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, {});
  QCoreApplication app(argc, argv);

  CStockPKDataManager manager;
  CPkManagerState state(manager);
  state.m_bHighLightSel = true;
  state.m_vecVisibleFormula.clear();
  state.m_mapNormalFormula.clear();
  state.m_mapFinanceFormula.clear();
  state.m_mapQuoteFormula.clear();
  auto show = [&](int id, QMap<int, FormulaItem>& map) {
    FormulaItem item;
    item.id = id;
    item.visible = true;
    item.highLightType = 1 + id % 3;
    state.m_vecVisibleFormula.append(item);
    map.insert(id, item);
  };
  for (const PkNormalColumn& column : pkNormalColumns())
    if (column.id != 0 && column.id != 10034 && column.id != 10037) show(column.id, state.m_mapNormalFormula);
  for (const PkFinanceColumn& column : pkFinanceColumns()) show(column.id, state.m_mapFinanceFormula);
  state.m_strCurReport = kPeriods[0];
  for (const char* code : kCodes) {
    STOCK_DEFINE stock;
    CStockPKDataManager::parseSecuCode(stock, code);
    state.m_vecCurStock.append(stock);
  }

  std::vector<QByteArray> bodies;
  std::vector<CComPtr<IUnknown>> answers;
  const QString filter = CStockPKDataManager::buildSecuCodeFilter(manager.currentStocks());
  for (int period = 0; period < 9; ++period) {
    bodies.push_back(answerBody(pkFinanceColumns(), period));
    answers.push_back(
        pktest::AnswerObject(bodies.back(), QString("stock_pk_finance#%1#%2").arg(filter, kPeriods[period])));
  }
  bodies.push_back(answerBody(pkNormalColumns(), 0));
  answers.push_back(pktest::AnswerObject(bodies.back(), "stock_pk_normal#" + filter));

  std::vector<double> managerTimes, jsoncppTimes, rapidTimes;
  double sink = 0;
  for (int round = 0; round < rounds; ++round) {
    QElapsedTimer timer;
    timer.start();
    for (const CComPtr<IUnknown>& answer : answers) manager.onReceiveHttpData(answer.p);
    managerTimes.push_back(timer.nsecsElapsed() / 1e3);
    timer.restart();
    sink += jsoncppRound(bodies);
    jsoncppTimes.push_back(timer.nsecsElapsed() / 1e3);
    timer.restart();
    sink += rapidjsonRound(bodies);
    rapidTimes.push_back(timer.nsecsElapsed() / 1e3);
  }
  const double m = median(managerTimes), j = median(jsoncppTimes), r = median(rapidTimes);
  std::printf("answers per round: 10 (%d bytes), rounds: %d\n",
              static_cast<int>(std::accumulate(bodies.begin(), bodies.end(), 0,
                                               [](int n, const QByteArray& b) { return n + b.size(); })),
              rounds);
  std::printf(
      "manager (onReceiveHttpData): %.1f us\njsoncpp bare parse:          %.1f us\nRapidJSON bare parse:        %.1f "
      "us\n",
      m, j, r);
  std::printf("ratio manager/jsoncpp:   %.2f (aim: at most 1.5)\nratio manager/RapidJSON: %.2f\n", m / j, m / r);
  std::printf("(checksum %g)\n", sink);
  return 0;
}
