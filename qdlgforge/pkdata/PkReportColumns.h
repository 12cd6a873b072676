// The columns of the two reports the PK data manager asks for, one table each: the column's
// name in the answer, its item id, its kind and the record field it fills. The answers' parser
// fills the records through them and the formatters find an item's field through them, so a
// column is named in one place only.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

#include "qdlgforge/pkdata/PkDataRecords.h"

enum PkColumnKind { PK_COLUMN_DOUBLE, PK_COLUMN_INT64, PK_COLUMN_TEXT };

template <class Record>
struct PkReportColumn {
  const char* name;
  int id;  // 0: the column has no item
  PkColumnKind kind;
  double Record::*number = nullptr;    // PK_COLUMN_DOUBLE
  int64_t Record::*integer = nullptr;  // PK_COLUMN_INT64
  QString Record::*text = nullptr;     // PK_COLUMN_TEXT
};

using PkNormalColumn = PkReportColumn<STOCK_PK_NORMAL_DATA>;
using PkFinanceColumn = PkReportColumn<STOCK_PK_FINANCE_DATA>;

// "RPT_CUSTOM_PC_STOCKPK": 14 numbers, 14 integers, 3 texts, in record order.
const std::vector<PkNormalColumn>& pkNormalColumns();
// "RPT_F10_FINANCE_MAINFINADATA": 52 numbers and RDPERSONNEL, in record order.
const std::vector<PkFinanceColumn>& pkFinanceColumns();
// The column of an item id, or null.
const PkNormalColumn* pkNormalColumnOf(int id);
const PkFinanceColumn* pkFinanceColumnOf(int id);
