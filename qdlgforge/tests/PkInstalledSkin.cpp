#include "PkInstalledSkin.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

std::map<std::string, std::string> PkInstalledSkin() {
  std::map<std::string, std::string> files;
  for (const char* name : {"config/palette.xml", "config/palette_white.xml", "config/palette_gray.xml",
                           "config/palette_font.xml", "Qss/common.qss", "Qss/dialogBase.qss",
                           "Qss/dialogBaseMinimizedPanel.qss", "Qss/stockPKOptionDlg.qss", "res/kwapp.rcc"}) {
    QFile file(QString(SUITE_BIN_DIR "/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    files[name] = file.readAll().toStdString();
  }
  return files;
}
