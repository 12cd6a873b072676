// A stock the user picked for the comparison: its key and the name it is shown under. The tag
// bar, the add-stocks dialog and its recommendations pass it around.
#pragma once

#include <QMetaType>
#include <QString>
#include <cstring>

#include "StockDefine.h"
#include "qdlgforge/pkdata/CStockPKDataManager.h"  // STOCK_DEFINE's meta type

struct STOCK_INFO {
  STOCK_DEFINE stock;
  QString name;

  // The same key under the same name.
  bool operator==(const STOCK_INFO& other) const { return stock == other.stock && name == other.name; }
  bool operator!=(const STOCK_INFO& other) const { return !(*this == other); }
  // The same market and code, whatever the names.
  bool sameKey(const STOCK_DEFINE& key) const { return stock == key; }
};

Q_DECLARE_METATYPE(STOCK_INFO)

// A key from a code text: its UTF-8 form cut at 15 bytes, zero-filled to the field.
inline STOCK_DEFINE pkStockKey(unsigned char market, const QString& code) {
  STOCK_DEFINE key;
  key.market = market;
  const QByteArray bytes = code.toUtf8().left(static_cast<int>(sizeof(key.code)) - 1);
  std::memcpy(key.code, bytes.constData(), static_cast<size_t>(bytes.size()));
  return key;
}

// The key's code as text (read within its 16 bytes).
inline QString pkStockCode(const STOCK_DEFINE& key) {
  return QString::fromUtf8(key.code, static_cast<int>(strnlen(key.code, sizeof(key.code))));
}
