#include "qdlgforge/pkdata/PkAnswerScan.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstdint>
#include <cstring>

namespace {

// QJsonDocument's own limit of nesting.
constexpr int kMostDepth = 1024;
constexpr char kCodeKey[] = "SECUCODE";

// The scan's events, by where they fall: depth 1 is the document's members, 2 those of
// "result", 3 the elements of "data", 4 the members of a row.
class CAnswerHandler : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, CAnswerHandler> {
 public:
  CAnswerHandler(const QByteArray& json, const rapidjson::MemoryStream& stream, const QVector<QByteArray>* askedCodes,
                 int mostRows, PkAnswerScan& out)
      : m_json(json), m_stream(stream), m_asked(askedCodes), m_mostRows(mostRows), m_out(out) {}

  // Numbers as QJsonDocument holds them: whole ones within 64 bits as integers, others as doubles.
  bool Null() {
    return Scalar([] { return QJsonValue(QJsonValue::Null); });
  }
  bool Bool(bool b) {
    return Scalar([b] { return QJsonValue(b); });
  }
  bool Int(int i) {
    return Scalar([i] { return QJsonValue(i); });
  }
  bool Uint(unsigned u) {
    return Scalar([u] { return QJsonValue(static_cast<qint64>(u)); });
  }
  bool Int64(int64_t i) {
    return Scalar([i] { return QJsonValue(static_cast<qint64>(i)); });
  }
  bool Uint64(uint64_t u) {
    return Scalar([u] { return QJsonValue(static_cast<double>(u)); });
  }
  bool Double(double d) {
    return Scalar([d] { return QJsonValue(d); });
  }
  bool String(const char* text, rapidjson::SizeType size, bool) {
    return Scalar([] { return QJsonValue(QJsonValue::String); }, text, size);
  }

  // The reader hands over a key or string in a buffer of its own that it reuses: what is kept
  // is copied. A row's members, met hundreds of thousands of times, are compared where they
  // lie, without a copy.
  bool Key(const char* text, rapidjson::SizeType size, bool) {
    if (m_depth == 1) {
      m_rootKey = QByteArray(text, static_cast<int>(size));
      m_out.isEmpty = false;
    } else if (m_depth == 2 && m_inResult) {
      m_resultKey = QByteArray(text, static_cast<int>(size));
    } else if (m_depth == 4 && m_inRow) {
      m_rowIsCode = Same(text, size, kCodeKey, sizeof kCodeKey - 1);
      ++m_rowMembers;
    }
    return true;
  }

  bool StartObject() { return Start(true); }
  bool StartArray() { return Start(false); }
  bool EndObject(rapidjson::SizeType) { return End(); }
  bool EndArray(rapidjson::SizeType) { return End(); }

 private:
  // A value is made only for the document's code (where a string's type is all that counts);
  // a string is looked at only as a row's code.
  template <class MakeValue>
  bool Scalar(MakeValue makeValue, const char* text = nullptr, rapidjson::SizeType size = 0) {
    switch (m_depth) {
      case 0: return false;  // a document of one plain value: QJsonDocument refuses it
      case 1:
        if (m_rootKey == "code") m_out.code = makeValue();
        else if (m_rootKey == "result") NewResult(false);
        break;
      case 2:
        if (m_inResult && m_resultKey == "data") NewData(false);
        break;
      case 3:
        if (m_inData) ++m_out.dataSize;
        break;
      case 4:
        if (m_inRow && m_rowIsCode) m_rowAsked = !m_asked || (text && IsAsked(text, size));
        break;
      default: break;
    }
    return true;
  }

  bool Start(bool object) {
    switch (m_depth) {
      case 0: m_out.isObject = object; break;
      case 1:
        if (m_rootKey == "code") m_out.code = object ? QJsonValue(QJsonObject()) : QJsonValue(QJsonArray());
        else if (m_rootKey == "result") NewResult(object);
        break;
      case 2:
        if (m_inResult && m_resultKey == "data") NewData(!object);
        break;
      case 3:
        if (!m_inData) break;
        ++m_out.dataSize;
        if (object) {
          m_inRow = true;
          m_rowStart = Here('{', true);
          m_rowMembers = 0;
          m_rowIsCode = false;
          m_rowAsked = !m_asked;
        }
        break;
      default: break;
    }
    return ++m_depth <= kMostDepth;
  }

  bool End() {
    --m_depth;
    if (m_depth == 3 && m_inRow) {
      m_inRow = false;
      EndRow();
    } else if (m_depth == 2 && m_inData) {
      m_inData = false;
    } else if (m_depth == 1 && m_inResult) {
      m_inResult = false;
    }
    return true;
  }

  static bool Same(const char* text, size_t size, const char* other, size_t otherSize) {
    return size == otherSize && std::memcmp(text, other, size) == 0;
  }
  bool IsAsked(const char* text, size_t size) const {
    for (const QByteArray& code : *m_asked)
      if (Same(text, size, code.constData(), static_cast<size_t>(code.size()))) return true;
    return false;
  }

  // A later "result" or "data" stands in place of an earlier one.
  void NewResult(bool object) {
    m_out.resultIsObject = object;
    m_inResult = object;
    m_resultKey.clear();
    NewData(false);
  }
  void NewData(bool array) {
    m_out.dataIsArray = array;
    m_inData = array;
    m_out.dataSize = 0;
    m_out.rows.clear();
    m_out.rowsNotAsked = 0;
    m_out.rowsOverBound = 0;
  }

  void EndRow() {
    if (m_rowMembers == 0) return;  // an empty row names no stock
    if (!m_rowAsked) {
      ++m_out.rowsNotAsked;
      return;
    }
    if (m_out.rows.size() >= m_mostRows) {
      ++m_out.rowsOverBound;
      return;
    }
    const size_t end = Here('}', false);
    m_out.rows.append(m_json.mid(static_cast<int>(m_rowStart), static_cast<int>(end - m_rowStart)));
  }

  // The offset of the bracket just read: the reader calls the handler either before or after it
  // takes the bracket from the stream, depending on its version. The character at the stream's
  // place tells which, since a row's "{" is never followed by another "{", nor its "}" by "}".
  // `start`: the offset of the bracket itself; else the offset just past it.
  size_t Here(char bracket, bool start) const {
    const size_t at = m_stream.Tell();
    const bool before = at < static_cast<size_t>(m_json.size()) && m_json.at(static_cast<int>(at)) == bracket;
    const size_t bracketAt = before ? at : at - 1;
    return start ? bracketAt : bracketAt + 1;
  }

  const QByteArray& m_json;
  const rapidjson::MemoryStream& m_stream;
  const QVector<QByteArray>* m_asked;
  const int m_mostRows;
  PkAnswerScan& m_out;

  int m_depth = 0;
  QByteArray m_rootKey, m_resultKey;
  bool m_inResult = false, m_inData = false, m_inRow = false;
  size_t m_rowStart = 0;
  int m_rowMembers = 0;
  bool m_rowIsCode = false;  // the member being read is the row's "SECUCODE"
  bool m_rowAsked = false;   // the row's last "SECUCODE" is one asked for
};

}  // namespace

bool pkScanAnswer(const QByteArray& json, const QVector<QByteArray>* askedCodes, int mostRows, PkAnswerScan& out) {
  out = PkAnswerScan();
  rapidjson::MemoryStream stream(json.constData(), static_cast<size_t>(json.size()));
  CAnswerHandler handler(json, stream, askedCodes, mostRows, out);
  rapidjson::Reader reader;
  // Iterative: a document nested a million deep must not run the stack out.
  constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
  return !reader.Parse<kFlags>(stream, handler).IsError();
}
