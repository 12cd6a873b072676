/*
 * Reads one member of a JSON object per call: each reader looks the key up with
 * QJsonObject::value, which gives an Undefined value for a missing key, and then branches on the
 * value's type, so a missing key and a wrong type take the same path. Numbers pass through
 * pkIsPlausible and texts through CleanDisplayText with PK_LONGEST_TEXT before any caller sees
 * them.
 */
#include "qdlgforge/pkdata/PkJsonReaders.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>

#include "qdlgforge/pkdata/PkNumberFormat.h"
#include "text/DisplayText.h"

int jsonInt(const QJsonObject& object, const QString& key) {
  QJsonValue value = object.value(key);
  // A missing key and a non-number both give -1, and so does an answer that holds -1 itself.
  if (value.type() != QJsonValue::Double) return -1;
  // toInt falls back to the default 0 when the number is not whole: 2.5 gives 0, 3.0 gives 3.
  return value.toInt(0);
}

bool jsonObject(const QJsonObject& object, const QString& key, QJsonObject& out) {
  QJsonValue value = object.value(key);
  if (value.type() != QJsonValue::Object) return false;
  out = value.toObject();
  return true;
}

QString jsonString(const QJsonObject& object, const QString& key) {
  QJsonValue value = object.value(key);
  return value.type() == QJsonValue::String ? CleanDisplayText(value.toString(), PK_LONGEST_TEXT) : QString();
}

bool jsonDouble(const QJsonObject& object, const QString& key, double& out) {
  QJsonValue value = object.value(key);
  switch (value.type()) {
    case QJsonValue::Double: {
      const double number = value.toDouble();
      // An implausible number still returns true, as PK_NO_DOUBLE: 1e30 is read as no value, not
      // as a wrong shape.
      out = pkIsPlausible(number) ? number : PK_NO_DOUBLE;
      return true;
    }
    // Null is a present member without a value; a missing key falls to default and returns false
    // instead.
    case QJsonValue::Null: out = PK_NO_DOUBLE; return true;
    default: return false;
  }
}

bool jsonInt64(const QJsonObject& object, const QString& key, int64_t& out) {
  QJsonValue value = object.value(key);
  switch (value.type()) {
    case QJsonValue::Double: {
      // Checked before any conversion: a number outside the 64-bit range (1e30 from the network)
      // would make it undefined.
      if (!pkIsPlausible(value.toDouble())) {
        out = PK_NO_INT64;
        return true;
      }
      out = value.toVariant().toLongLong();  // a fraction rounds to the nearest integer
      return true;
    }
    case QJsonValue::Null: out = PK_NO_INT64; return true;
    default: return false;
  }
}

bool jsonStringOrNull(const QJsonObject& object, const QString& key, QString& out) {
  QJsonValue value = object.value(key);
  switch (value.type()) {
    case QJsonValue::String: out = CleanDisplayText(value.toString(), PK_LONGEST_TEXT); return true;
    // Null empties `out`, so no earlier text stays in it.
    case QJsonValue::Null: out.clear(); return true;
    default: return false;
  }
}
