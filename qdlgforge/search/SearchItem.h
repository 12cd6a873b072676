// One security the stock search box offers: code, name, the hot-key manager's tag text and
// the market byte.
#pragma once

#include <QMetaType>
#include <QString>

#include "qdlgforge/QDlgForgeGlobal.h"

struct SEARCH_ITEM {
  QString code;
  QString name;
  QString tagText;
  unsigned char market = 0;
};

Q_DECLARE_METATYPE(SEARCH_ITEM)

// Registers the type under the name "SEARCH_ITEM" (once; later calls do nothing).
QDLGFORGE_EXPORT void registerSearchItemType();
