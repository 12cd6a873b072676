// Typed readers of the members of a JSON object, as the report answers are read. A JSON null,
// and a number no comparison value can be (beyond ±1e18), become the comparison's no-value
// marker of the type (shown as "--"); any other unexpected shape gives false, -1 or an empty
// text, and never fails hard. Texts come without control and direction characters.
#pragma once

#include <QJsonObject>
#include <QString>

#include <cfloat>
#include <cstdint>

#include "qdlgforge/QDlgForgeGlobal.h"

// No value, for a number and a 64-bit integer; for a text it is the empty text.
constexpr double PK_NO_DOUBLE = DBL_MAX;
constexpr int64_t PK_NO_INT64 = INT64_MAX;
// Texts lose their control and direction characters (text/DisplayText.h) and are cut to this
// many characters: dates, codes, names and kinds are far shorter.
constexpr int PK_LONGEST_TEXT = 64;

// The member as an int: -1 when it is missing or no number, 0 for a number that is not whole.
QDLGFORGE_EXPORT int jsonInt(const QJsonObject& object, const QString& key);
// The member when it is an object: copied into `out`, true. Otherwise false, `out` untouched.
QDLGFORGE_EXPORT bool jsonObject(const QJsonObject& object, const QString& key, QJsonObject& out);
// The member when it is a string (cleaned, see PK_LONGEST_TEXT); otherwise the empty text.
QDLGFORGE_EXPORT QString jsonString(const QJsonObject& object, const QString& key);
// A number: its value, true; beyond ±1e18: PK_NO_DOUBLE, true. Null: PK_NO_DOUBLE, true.
// Missing or another type: false, `out` untouched.
QDLGFORGE_EXPORT bool jsonDouble(const QJsonObject& object, const QString& key, double& out);
// A number: its value rounded to an integer, true; beyond ±1e18: PK_NO_INT64, true. Null:
// PK_NO_INT64, true. Missing or another type: false, `out` untouched.
QDLGFORGE_EXPORT bool jsonInt64(const QJsonObject& object, const QString& key, int64_t& out);
// A string: its text (cleaned, see PK_LONGEST_TEXT), true. Null: the empty text, true. Missing or another type: false,
// `out` untouched.
QDLGFORGE_EXPORT bool jsonStringOrNull(const QJsonObject& object, const QString& key, QString& out);
