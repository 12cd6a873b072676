// Painting the comparison table: the table with five stocks and every comparison item visible is
// rendered into an image again and again, against a plain QTableView of the same size showing
// the same StockPKModel through Qt's default delegate, in one run. Prints both times per frame
// and their ratio (table / plain).
//
//   pk_table_repaint [frames]     (default 200; the skin and item list come from build/bin)
//
// The program copies itself into a temporary installation (its folder is APP) with every item
// made visible, and measures in a child process there.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextCodec>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "EnvKit.h"
#include "datahub/CDataMgr.h"
#include "qdlgforge/pklist/CStockPKList.h"
#include "qdlgforge/pklist/StockPKModel.h"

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

bool copyInto(const QString& install, const QString& part) {
  QDir().mkpath(QFileInfo(install + "/" + part).path());
  return QFile::copy(QString(SUITE_BIN_DIR) + "/" + part, install + "/" + part);
}

int parent(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int frames = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  QTemporaryDir folder;
  const QString install = folder.path();
  for (const char* part :
       {"config/palette.xml", "config/palette_white.xml", "config/palette_gray.xml", "config/palette_font.xml",
        "Qss/common.qss", "Qss/element_stockpk_pklist.qss", "res/kwapp.rcc"})
    if (!copyInto(install, part)) {
      std::fprintf(stderr, "cannot copy %s from %s\n", part, SUITE_BIN_DIR);
      return 1;
    }
  // Every item of the shipped list visible.
  QFile list(QString(SUITE_BIN_DIR) + "/config/StockPkFormulaList.xml");
  QFile allVisible(install + "/config/StockPkFormulaList.xml");
  if (!list.open(QIODevice::ReadOnly) || !allVisible.open(QIODevice::WriteOnly)) return 1;
  allVisible.write(list.readAll().replace("visible=\"0\"", "visible=\"1\""));
  allVisible.close();

  const QString program = install + "/pk_table_repaint";
  if (!QFile::copy(QCoreApplication::applicationFilePath(), program)) return 1;
  QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedChannels);
  child.setWorkingDirectory(install);
  child.start(program, {"--child", QString::number(frames)});
  if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit) return 1;
  return child.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return measure(argc > 2 ? std::max(1, atoi(argv[2])) : 200);
  }
  return parent(argc, argv);
}
