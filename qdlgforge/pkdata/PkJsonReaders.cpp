#include "qdlgforge/pkdata/PkJsonReaders.h"

#include <QJsonValue>
#include <QVariant>

#include <cmath>

int jsonInt(const QJsonObject& object, const QString& key) {
  QJsonValue value = object.value(key);
  if (value.type() != QJsonValue::Double) return -1;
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
  return value.type() == QJsonValue::String ? value.toString() : QString();
}

bool jsonDouble(const QJsonObject& object, const QString& key, double& out) {
  QJsonValue value = object.value(key);
  switch (value.type()) {
    case QJsonValue::Double: out = value.toDouble(); return true;
    case QJsonValue::Null: out = PK_NO_DOUBLE; return true;
    default: return false;
  }
}

bool jsonInt64(const QJsonObject& object, const QString& key, int64_t& out) {
  QJsonValue value = object.value(key);
  switch (value.type()) {
    case QJsonValue::Double: {
      QVariant number = value.toVariant();
      // QVariant rounds a fractional number to the nearest integer; for one outside the 64-bit
      // range (1e30 from the network) that conversion is undefined, so it is no integer here.
      if (number.type() == QVariant::Double && !(std::fabs(number.toDouble()) < 9223372036854775808.0)) return false;
      out = number.toLongLong();
      return true;
    }
    case QJsonValue::Null: out = PK_NO_INT64; return true;
    default: return false;
  }
}

bool jsonStringOrNull(const QJsonObject& object, const QString& key, QString& out) {
  QJsonValue value = object.value(key);
  switch (value.type()) {
    case QJsonValue::String: out = value.toString(); return true;
    case QJsonValue::Null: out.clear(); return true;
    default: return false;
  }
}
