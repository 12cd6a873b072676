/*
 * Reads the four palettes, the packed resource file and every Qss stylesheet under SUITE_BIN_DIR
 * into a map from relative path to file content.
 */
#include "PkInstalledSkin.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

std::map<std::string, std::string> PkInstalledSkin() {
  QStringList names = {"config/palette.xml", "config/palette_white.xml", "config/palette_gray.xml",
                       "config/palette_font.xml", "res/kwapp.rcc"};
  for (const QString& sheet : QDir(SUITE_BIN_DIR "/Qss").entryList({"*.qss"}, QDir::Files)) names << "Qss/" + sheet;
  std::map<std::string, std::string> files;
  for (const QString& name : names) {
    QFile file(SUITE_BIN_DIR "/" + name);
    // A file that won't open fails the test but is still stored, with empty content.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    files[name.toStdString()] = file.readAll().toStdString();
  }
  return files;
}
