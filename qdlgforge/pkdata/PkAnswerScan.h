// A report answer read in one pass over its bytes without building it: the whole text is
// checked to be one JSON object or array, the envelope's members the answer is judged by are
// noted, and only the rows worth reading are cut out, each as a text of its own. A row is
// read when it is an object whose "SECUCODE" is one of the security codes the request asked
// for, and only up to a bound; the rows of other stocks are passed over as the scan goes, at
// no cost but their bytes. Why: QJsonDocument builds every row of an answer, and an answer of
// 300,000 small rows (8 MB, the centre's limit) held the dialog's thread for seconds and took
// hundreds of megabytes; the scan takes some 40 ms for it, and QJsonDocument reads the few
// rows that are kept.
//
//   PkAnswerScan scan;
//   if (pkScanAnswer(body, &askedCodes, kPkMostAnswerRows, scan) && scan.isObject) {
//     for (const QByteArray& row : scan.rows) merge(QJsonDocument::fromJson(row).object());
//   }
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QVector>

#include "qdlgforge/QDlgForgeGlobal.h"

// A request names at most six stocks, each answered by one row: an answer of more rows of
// them than this is not what was asked, and the rest is left unread.
constexpr int kPkMostAnswerRows = 100;

struct PkAnswerScan {
  bool isObject = false;        // the document is an object (else an array)
  bool isEmpty = true;          // the object has no member
  QJsonValue code;              // its "code": Undefined when missing, an object or array as an empty one
  bool resultIsObject = false;  // its "result" is an object
  bool dataIsArray = false;     // that object's "data" is an array
  int dataSize = 0;             // of this many elements
  QVector<QByteArray> rows;     // the texts of the rows to read, in the answer's order
  int rowsNotAsked = 0;         // object rows of other (or no) security codes, passed over
  int rowsOverBound = 0;        // rows left unread beyond the bound
};

// Scans `json` into `out`; false when it is not one well-formed JSON object or array (RFC 8259,
// UTF-8, nested at most 1024 deep as QJsonDocument allows), `out` then meaning nothing. A
// member given twice counts as its last, as QJsonDocument reads it. `askedCodes` null: every
// non-empty object row counts as asked for.
QDLGFORGE_EXPORT bool pkScanAnswer(const QByteArray& json, const QVector<QByteArray>* askedCodes, int mostRows,
                                   PkAnswerScan& out);
