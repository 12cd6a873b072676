// The typed JSON readers on every shape a report answer's member can take: a null becomes the
// no-value marker, anything unexpected is refused without touching the out value.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "qdlgforge/pkdata/PkJsonReaders.h"

namespace {

class PkJsonReaders : public ::testing::Test {
 protected:
  const QJsonObject m_row = QJsonDocument::fromJson(R"({
      "int": 42, "negative": -7, "fraction": 1.5, "null": null, "numberText": "1.5",
      "object": {"a": 1}, "array": [1], "bool": true, "huge": 1e30,
      "beyondDoubles": 9007199254740993, "int64Max": 9223372036854775807,
      "atBound": 1000000000000000000, "aboveBound": 1000000000000000001e3, "edge": 1.7976931348623157e308,
      "tiny": -1e-320, "text": "a\u202eb\r\nc\u0000d\u2067e"})")
                                .object();
};

TEST_F(PkJsonReaders, IntIsMinusOneForAnythingButANumber) {
  ASSERT_FALSE(m_row.isEmpty());
  // clang-format off
  const std::pair<const char*, int> cases[] = {
      {"int", 42}, {"negative", -7},   {"fraction", 0}, {"huge", 0},   {"missing", -1},
      {"null", -1}, {"numberText", -1}, {"bool", -1},   {"object", -1},
  };
  // clang-format on
  for (const auto& [key, expected] : cases) EXPECT_EQ(jsonInt(m_row, key), expected) << key;
}

TEST_F(PkJsonReaders, ObjectAndStringTakeOnlyTheirOwnType) {
  QJsonObject out{{"kept", 1}};
  for (const char* key : {"missing", "null", "array", "numberText"}) {
    EXPECT_FALSE(jsonObject(m_row, key, out)) << key;
    EXPECT_EQ(out, (QJsonObject{{"kept", 1}})) << key;
  }
  EXPECT_TRUE(jsonObject(m_row, "object", out));
  EXPECT_EQ(out, (QJsonObject{{"a", 1}}));

  EXPECT_EQ(jsonString(m_row, "numberText"), "1.5");
  for (const char* key : {"missing", "null", "int", "object"}) EXPECT_EQ(jsonString(m_row, key), QString()) << key;
}

TEST_F(PkJsonReaders, DoubleGivesTheMarkerForNullAndRefusesOtherTypes) {
  double out = 7.25;
  for (const char* key : {"missing", "numberText", "bool", "object"}) {
    EXPECT_FALSE(jsonDouble(m_row, key, out)) << key;
    EXPECT_EQ(out, 7.25) << key;
  }
  EXPECT_TRUE(jsonDouble(m_row, "null", out));
  EXPECT_EQ(out, PK_NO_DOUBLE);
  EXPECT_TRUE(jsonDouble(m_row, "fraction", out));
  EXPECT_EQ(out, 1.5);
  // No value can be this large: read as missing, as a null is, and shown as "--".
  for (const char* key : {"huge", "edge", "aboveBound"}) {
    out = 7.25;
    EXPECT_TRUE(jsonDouble(m_row, key, out)) << key;
    EXPECT_EQ(out, PK_NO_DOUBLE) << key;
  }
  EXPECT_TRUE(jsonDouble(m_row, "tiny", out));
  EXPECT_EQ(out, -1e-320);
}

TEST_F(PkJsonReaders, Int64GivesTheMarkerForNullAndNumbersBeyondAnyValue) {
  int64_t out = 5;
  for (const char* key : {"missing", "numberText", "bool"}) {
    EXPECT_FALSE(jsonInt64(m_row, key, out)) << key;
    EXPECT_EQ(out, 5) << key;
  }
  const std::pair<const char*, int64_t> cases[] = {
      {"null", PK_NO_INT64},
      {"int", 42},
      {"fraction", 2},                        // rounded to the nearest integer
      {"beyondDoubles", 9007199254740993LL},  // integers are taken whole
      {"int64Max", INT64_MAX},
      {"huge", PK_NO_INT64},  // beyond 1e18: no value, and no undefined conversion
      {"aboveBound", PK_NO_INT64},
      {"atBound", 1000000000000000000LL},
  };
  for (const auto& [key, expected] : cases) {
    EXPECT_TRUE(jsonInt64(m_row, key, out)) << key;
    EXPECT_EQ(out, expected) << key;
  }
}

TEST_F(PkJsonReaders, StringOrNullClearsForNullAndRefusesOtherTypes) {
  QString out = "kept";
  for (const char* key : {"missing", "int", "object"}) {
    EXPECT_FALSE(jsonStringOrNull(m_row, key, out)) << key;
    EXPECT_EQ(out, "kept") << key;
  }
  EXPECT_TRUE(jsonStringOrNull(m_row, "numberText", out));
  EXPECT_EQ(out, "1.5");
  EXPECT_TRUE(jsonStringOrNull(m_row, "null", out));
  EXPECT_TRUE(out.isEmpty());
}

// Texts from the data centre lose control and direction characters and are cut to a length.
TEST_F(PkJsonReaders, TextsComeWithoutControlOrDirectionCharacters) {
  EXPECT_EQ(jsonString(m_row, "text"), "abcde");
  QString out;
  EXPECT_TRUE(jsonStringOrNull(m_row, "text", out));
  EXPECT_EQ(out, "abcde");
  const QJsonObject longText{{"t", QString(100, QChar(0x4E2D))}};
  EXPECT_EQ(jsonString(longText, "t"), QString(PK_LONGEST_TEXT, QChar(0x4E2D)));
  // A character outside the BMP is never cut in half.
  const QJsonObject pairs{{"t", QString(21, 'a') + QString::fromUcs4(U"\U0001F600").repeated(40)}};
  const QString cut = jsonString(pairs, "t");
  EXPECT_EQ(cut.size(), PK_LONGEST_TEXT - 1);
  EXPECT_TRUE(cut.back().isLowSurrogate());
}

}  // namespace
