/*
 * Checks the JSON helpers that build passkey results: unpadded base64url encoding, JSON string
 * quoting, plain-text searches of the options JSON for a credProps request and a resident-key
 * requirement, the credProps extension result, and the exact registration and assertion texts.
 * Most tests run a table of inputs and expected outputs and print the input when a case fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "passkey/PasskeyJson.h"

using namespace quokka::webauthn::detail;

namespace {

// Copies the characters of a string as bytes, so tests can write binary values as string literals.
std::vector<unsigned char> B(const std::string& s) { return {s.begin(), s.end()}; }

std::string Encode(const std::string& s) {
  return Base64UrlEncode(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

TEST(PasskeyJson, Base64UrlLengthsAndAlphabet) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"fooba", "Zm9vYmE"},
      {"foobar", "Zm9vYmFy"},
      {"\xfb\xff", "-_8"},  // the two characters that differ from base64
      {"\xff\xff\xff", "____"},
      {std::string("\0\0", 2), "AAA"},
  };
  for (const auto& c : cases) EXPECT_EQ(Encode(c.in), c.out) << c.in;

  // A null pointer yields the empty text even with a nonzero length, and a zero length yields it
  // even with valid bytes.
  EXPECT_EQ(Base64UrlEncode(nullptr, 5), "");
  unsigned char one = 1;
  EXPECT_EQ(Base64UrlEncode(&one, 0), "");
  EXPECT_EQ(JsonQuote(Base64UrlEncode(nullptr, 0)), "\"\"");

  // Every byte value, at every length remainder: never padding or the base64 characters.
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  for (size_t n = 0; n <= 6; ++n) {
    // Takes the last n + 200 of the 256 byte values, so lengths 200 to 206 hit each remainder
    // modulo 3 at least twice and every input ends at byte 0xff.
    std::string out = Encode(all.substr(256 - n - 200, n + 200));
    EXPECT_EQ(out.find_first_of("=+/"), std::string::npos);
    // The unpadded length is the ceiling of four thirds of the byte count: one byte gives (4 + 2)
    // / 3 = 2 characters, two give 3, three give 4.
    EXPECT_EQ(out.size(), ((n + 200) * 4 + 2) / 3);
  }
}

TEST(PasskeyJson, QuoteEscapesOnlyWhatJsonRequires) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", "\"\""},
      {"plain", "\"plain\""},
      {"a\"b", "\"a\\\"b\""},
      {"a\\b", "\"a\\\\b\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {"\x01", "\"\\u0001\""},
      {"\x0b", "\"\\u000b\""},
      {"\x1f", "\"\\u001f\""},
      {std::string(1, '\0'), "\"\\u0000\""},
      {"\x7f", "\"\x7f\""},
      {"/", "\"/\""},
      {"\xe8\x82\xa1\xe7\xa5\xa8", "\"\xe8\x82\xa1\xe7\xa5\xa8\""},  // 股票, byte for byte
      {"\xff\xfe", "\"\xff\xfe\""},
  };
  for (const auto& c : cases) EXPECT_EQ(JsonQuote(c.in), c.out) << c.in;
}

// A quoted, case-sensitive credProps key, optional white space, a colon, more white space and then
// true anywhere in the text counts, even after an earlier false; a string "true", an object or a
// cut-off text does not.
TEST(PasskeyJson, CredPropsRequestIsFoundByTextSearch) {
  struct Case {
    const char* options;
    bool requested;
  } cases[] = {
      {"", false},
      {"{\"extensions\":{\"credProps\":true}}", true},
      {"{\"credProps\" \t\r\n: \t\r\ntrue}", true},
      {"{\"credProps\":trueish}", true},  // only four characters are compared
      {"{\"credProps\":false}", false},
      {"{\"credProps\":{\"x\":true}}", false},
      {"{\"credProps\":\"true\"}", false},
      {"{\"credProps\":tru", false},
      {"{\"credProps\":", false},
      {"{\"credProps\"", false},
      {"{\"a\":{\"credProps\":false},\"b\":{\"credProps\":true}}", true},
      {"{\"credprops\":true}", false},
      {"{credProps:true}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestsCredProps(c.options), c.requested) << c.options;
}

// Only the exact texts requireResidentKey":true and residentKey":"required" count, so any added
// white space or other casing fails.
TEST(PasskeyJson, ResidentKeyRequirementIsExactText) {
  struct Case {
    const char* options;
    bool required;
  } cases[] = {
      {"", false},
      {"{\"authenticatorSelection\":{\"requireResidentKey\":true}}", true},
      {"{\"residentKey\":\"required\"}", true},
      {"{\"residentKey\": \"required\"}", false},
      {"{\"requireResidentKey\" :true}", false},
      {"{\"requireResidentKey\":false}", false},
      {"{\"residentKey\":\"preferred\"}", false},
      {"{\"residentKey\":\"Required\"}", false},
  };
  for (const auto& c : cases) EXPECT_EQ(RequiresResidentKey(c.options), c.required) << c.options;
}

// The result is reported for versions 4 and 7 but left as {} for versions 1 and 3 or when not
// requested; any nonzero BOOL, such as 2, gives true.
TEST(PasskeyJson, CredPropsResultNeedsRequestAndVersionFour) {
  struct Case {
    bool requested;
    DWORD version;
    BOOL rk;
    std::string out;
  } cases[] = {
      {true, 4, TRUE, "{\"credProps\":{\"rk\":true}}"},
      {true, 4, FALSE, "{\"credProps\":{\"rk\":false}}"},
      {true, 7, 2, "{\"credProps\":{\"rk\":true}}"},
      {true, 3, TRUE, "{}"},
      {true, 1, FALSE, "{}"},
      {false, 4, TRUE, "{}"},
  };
  for (const auto& c : cases) EXPECT_EQ(CredPropsExtensionJson(c.requested, c.version, c.rk), c.out);
  // The literal {"credProps":{"rk":true}} has 25 characters, and false adds one.
  EXPECT_EQ(CredPropsExtensionJson(true, 4, TRUE).size(), 25u);
  EXPECT_EQ(CredPropsExtensionJson(true, 4, FALSE).size(), 26u);
}

// The extension results text is inserted verbatim, and the credential id fills both id and rawId,
// here bytes 01 02 03 giving AQID.
TEST(PasskeyJson, RegistrationMembersInOrderWithoutWhiteSpace) {
  std::string json = BuildRegistrationJson(B("\x01\x02\x03"), B("{\"type\":\"webauthn.create\"}"), B("\xa0"),
                                           "{\"credProps\":{\"rk\":true}}");
  EXPECT_EQ(json,
            "{\"id\":\"AQID\",\"rawId\":\"AQID\",\"type\":\"public-key\",\"response\":{\"clientDataJSON\":"
            "\"eyJ0eXBlIjoid2ViYXV0aG4uY3JlYXRlIn0\",\"attestationObject\":\"oA\"},"
            "\"clientExtensionResults\":{\"credProps\":{\"rk\":true}}}");
}

TEST(PasskeyJson, AssertionCarriesUserHandleOnlyWhenPresent) {
  unsigned char id[] = {0xfb, 0xff};
  unsigned char authData[] = {1, 2, 3, 4};
  unsigned char signature[] = {0x30, 0x06};
  unsigned char user[] = {'u'};
  // One assertion is reused for every case, with only the user id pointer and length changed; its
  // id bytes fb ff are the pair the first test encodes to -_8.
  WEBAUTHN_ASSERTION a{};
  a.Credential.pbId = id;
  a.Credential.cbId = sizeof id;
  a.pbAuthenticatorData = authData;
  a.cbAuthenticatorData = sizeof authData;
  a.pbSignature = signature;
  a.cbSignature = sizeof signature;
  const std::string head =
      "{\"id\":\"-_8\",\"rawId\":\"-_8\",\"type\":\"public-key\",\"response\":{\"clientDataJSON\":\"e30\","
      "\"authenticatorData\":\"AQIDBA\",\"signature\":\"MAY\"";
  const std::string tail = "},\"clientExtensionResults\":{}}";

  struct Case {
    BYTE* userId;
    DWORD length;
    std::string member;
  } cases[] = {
      {user, 1, ",\"userHandle\":\"dQ\""},
      {nullptr, 0, ""},
      {nullptr, 1, ""},  // a length without bytes is no handle
      {user, 0, ""},     // nor bytes without a length
  };
  for (const auto& c : cases) {
    a.pbUserId = c.userId;
    a.cbUserId = c.length;
    std::string json = BuildAssertionJson(a, B("{}"));
    EXPECT_EQ(json, head + c.member + tail);
    // When no handle is expected, the member name must be absent from the whole text, not merely
    // empty.
    if (c.member.empty()) {
      EXPECT_EQ(json.find("userHandle"), std::string::npos);
    }
  }
}

}  // namespace
