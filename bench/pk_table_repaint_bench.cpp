// Painting the comparison table: the table with five stocks and every comparison item visible is
// rendered into an image again and again, against a plain QTableView of the same size showing
// the same StockPKModel through Qt's default delegate, in one run. Prints both times per frame
// and their ratio (table / plain).
//
//   pk_table_repaint [frames]     (default 200; the skin and item list come from build/bin)
//
// The program measures in a copy of itself in a temporary installation (its folder is APP) with
// every item made visible.
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <QTextCodec>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "BenchArgs.h"
#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKModel.h"
#include "testsupport/Files.h"
#include "testsupport/ProgramCopy.h"

namespace {

const char* const kStocks[5][2] = {{"600000", "浦发银行"},
                                   {"000001", "平安银行"},
                                   {"000002", "万科Ａ"},
                                   {"600519", "贵州茅台"},
                                   {"300750", "宁德时代"}};

// Knows the five stocks by name.
class CBenchDataMgr : public CDataMgr {
 public:
  CBenchDataMgr() {
    for (int i = 0; i < 5; ++i) {
      const QByteArray name = QTextCodec::codecForName("GB18030")->fromUnicode(QString::fromUtf8(kStocks[i][1]));
      std::strncpy(m_records[i].szName, name.left(31).constData(), 31);
      m_records[i].stock = stockAt(i);
    }
  }
  static STOCK_DEFINE stockAt(int i) {
    STOCK_DEFINE stock;
    stock.market = kStocks[i][0][0] == '6' ? 1 : 0;
    std::memcpy(stock.code, kStocks[i][0], strnlen(kStocks[i][0], sizeof stock.code));
    return stock;
  }
  STK_PER* GetOneStkInfo(const char* code, unsigned char) override {
    for (STK_PER& record : m_records)
      if (std::strncmp(record.stock.code, code, 16) == 0) return &record;
    return nullptr;
  }
  void GetServerTime(CTime& time) override { time = CTime(1763105400); }  // 2025-11-14

 private:
  STK_PER m_records[5];
};

double millisecondsPerFrame(QWidget& widget, int frames) {
  QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
  widget.render(&image);  // warm-up: fonts, images, layout
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < frames; ++i) {
    image.fill(Qt::white);
    widget.render(&image);
  }
  return timer.nsecsElapsed() / 1e6 / frames;
}

int measure(int frames) {
  CComPtr<CGlobalEnv> env = CGlobalEnv::InitGlobalEnv();
  CComPtr<CBenchDataMgr> centre(new CBenchDataMgr());
  CGlobalEnv::SetMember(env->m_pDataMgr, centre);
  QVector<STOCK_DEFINE> stocks;
  for (int i = 0; i < 5; ++i) stocks.append(CBenchDataMgr::stockAt(i));

  CStockPKList table{*CStockPKDataManager::getInstance()};
  table.resize(1200, 800);
  table.setStocks(stocks, true);
  table.show();
  QCoreApplication::processEvents();

  QTableView plain;
  plain.setModel(table.model());
  plain.resize(table.size());
  plain.show();
  QCoreApplication::processEvents();

  const double tableTime = millisecondsPerFrame(table, frames);
  const double plainTime = millisecondsPerFrame(plain, frames);
  std::printf("rows %d, columns %d, %d frames of %dx%d\n", table.model()->rowCount(), table.model()->columnCount(),
              frames, table.width(), table.height());
  std::printf("comparison table: %.3f ms per frame\n", tableTime);
  std::printf("plain QTableView: %.3f ms per frame\n", plainTime);
  std::printf("ratio: %.2f\n", tableTime / plainTime);
  CGlobalEnv::SetMember(env->m_pDataMgr, nullptr);
  return 0;
}

// The copy's installation: the skin files the table uses and the shipped item list with every
// item visible.
testsupport::ProgramCopyLayout installation() {
  testsupport::ProgramCopyLayout layout;
  layout.buildFiles = {"config/palette.xml",
                       "config/palette_white.xml",
                       "config/palette_gray.xml",
                       "config/palette_font.xml",
                       "Qss/common.qss",
                       "Qss/element_stockpk_pklist.qss",
                       "res/kwapp.rcc"};
  std::string list = testsupport::ReadFile(SUITE_BIN_DIR "/config/StockPkFormulaList.xml");
  for (size_t at = 0; (at = list.find("visible=\"0\"", at)) != std::string::npos;)
    list.replace(at, 11, "visible=\"1\"");
  layout.files["config/StockPkFormulaList.xml"] = list;
  return layout;
}

}  // namespace

int main(int argc, char** argv) {
  const CBenchArgs args(
      argc, argv, "[frames]",
      "The comparison table with five stocks and every item visible rendered into an image (default\n"
      "200 frames), against a plain QTableView of the same size on the same model: both times per frame\n"
      "and their ratio (table / plain). Runs in a temporary installation with build/bin's skin.",
      1);
  if (args.HelpAsked()) return args.PrintHelp();
  int frames = 200;
  if (!args.Known() || !args.Number(0, "number of frames", 1, 1000000, frames)) return CBenchArgs::kBadArguments;
  if (!testsupport::InProgramCopy()) return testsupport::RunProgramCopy(argc, argv, installation());
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return measure(frames);
}
