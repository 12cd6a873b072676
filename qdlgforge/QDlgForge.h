// QDlgForge's exported class: empty, kept because the library's importers name it. The
// library's real entries are the module exports of QDlgForgeExports.cpp.
#pragma once

#include "qdlgforge/QDlgForgeGlobal.h"

class QDLGFORGE_EXPORT QDlgForge {
 public:
  QDlgForge();
  QDlgForge& operator=(const QDlgForge& other);
  QDlgForge& operator=(QDlgForge&& other);
};
