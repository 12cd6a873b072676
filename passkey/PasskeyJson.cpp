/*
 * Builds the JSON returned to the page by joining fixed member names with encoded values. Byte
 * fields go through Base64UrlEncode and then JsonQuote, Member pairs a quoted name with a value
 * that is already JSON, and CredentialHead opens each credential object. The two option scanners
 * search the raw text of the page's options instead of parsing it, so what they match depends on
 * exact spelling.
 */
#include "passkey/PasskeyJson.h"

namespace quokka::webauthn::detail {

namespace {

// The base64url alphabet: '-' and '_' take the places of '+' and '/'.
const char kBase64UrlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string QuotedBase64Url(const unsigned char* data, size_t length) {
  // base64url output holds only letters, digits, '-' and '_', so quoting only wraps it.
  return JsonQuote(Base64UrlEncode(data, length));
}

std::string QuotedBase64Url(const std::vector<unsigned char>& bytes) {
  return QuotedBase64Url(bytes.data(), bytes.size());
}

// `value` is inserted as it is, so it must already be valid JSON.
std::string Member(const char* name, const std::string& value) { return JsonQuote(name) + ":" + value; }

bool IsJsonBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The members every credential starts with: the id twice and the type.
std::string CredentialHead(const std::string& quotedId) {
  // Ends with a comma: callers must append the remaining members and the closing brace.
  return "{" + Member("id", quotedId) + "," + Member("rawId", quotedId) + "," +
         Member("type", JsonQuote("public-key")) + ",";
}

}  // namespace

std::string Base64UrlEncode(const unsigned char* data, size_t length) {
  std::string out;
  if (!data || length == 0) return out;
  // Four characters per started group of three bytes; an upper bound, since no padding is written.
  out.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  // Each full group of three bytes becomes a 24-bit value that is cut into four 6-bit indexes.
  for (; i + 3 <= length; i += 3) {
    unsigned v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kBase64UrlAlphabet[(v >> 18) & 63];
    out += kBase64UrlAlphabet[(v >> 12) & 63];
    out += kBase64UrlAlphabet[(v >> 6) & 63];
    out += kBase64UrlAlphabet[v & 63];
  }
  size_t rest = length - i;
  // One leftover byte gives two characters, e.g. 0xFF: v = 0xFF0000, indexes 63 and 48, so "_w".
  if (rest == 1) {
    unsigned v = data[i] << 16;
    out += kBase64UrlAlphabet[(v >> 18) & 63];
    out += kBase64UrlAlphabet[(v >> 12) & 63];
  } else if (rest == 2) {
    unsigned v = (data[i] << 16) | (data[i + 1] << 8);
    out += kBase64UrlAlphabet[(v >> 18) & 63];
    out += kBase64UrlAlphabet[(v >> 12) & 63];
    out += kBase64UrlAlphabet[(v >> 6) & 63];
  }
  return out;
}

std::string JsonQuote(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case 0x22: out += "\\\""; break;
      case 0x5C: out += "\\\\"; break;
      case 0x08: out += "\\b"; break;
      case 0x09: out += "\\t"; break;
      case 0x0A: out += "\\n"; break;
      case 0x0C: out += "\\f"; break;
      case 0x0D: out += "\\r"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;  // UTF-8 sequences pass through byte for byte
        }
    }
  }
  out += '"';
  return out;
}

bool RequestsCredProps(const std::string& optionsJson) {
  static const std::string kKey = "\"credProps\"";
  size_t pos = 0;
  // Every occurrence of the quoted key is tried, wherever it sits in the text, not only under
  // "extensions".
  while ((pos = optionsJson.find(kKey, pos)) != std::string::npos) {
    pos += kKey.size();
    while (pos < optionsJson.size() && IsJsonBlank(optionsJson[pos])) ++pos;
    // `continue` resumes the search past this occurrence, for instance when the key appears as a
    // value with no colon after it.
    if (pos >= optionsJson.size() || optionsJson[pos] != ':') continue;
    ++pos;
    while (pos < optionsJson.size() && IsJsonBlank(optionsJson[pos])) ++pos;
    // Only the four characters count: "true" followed by anything else still asks for it.
    if (optionsJson.size() - pos >= 4 && optionsJson.compare(pos, 4, "true") == 0) return true;
  }
  return false;
}

bool RequiresResidentKey(const std::string& optionsJson) {
  // Exact text only: no blanks are allowed around the colon, so "residentKey": "required" with a
  // blank does not count; either key may sit at any depth.
  return optionsJson.find("\"requireResidentKey\":true") != std::string::npos ||
         optionsJson.find("\"residentKey\":\"required\"") != std::string::npos;
}

std::string CredPropsExtensionJson(bool credPropsRequested, DWORD attestationVersion, BOOL residentKey) {
  // A record older than version 4 carries no resident-key flag, so even a requested credProps
  // yields "{}".
  if (!credPropsRequested || attestationVersion < WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_4) return "{}";
  return "{" + Member("credProps", "{" + Member("rk", residentKey ? "true" : "false") + "}") + "}";
}

std::string BuildRegistrationJson(const std::vector<unsigned char>& credentialId,
                                  const std::vector<unsigned char>& clientData,
                                  const std::vector<unsigned char>& attestationObject,
                                  const std::string& clientExtensionResults) {
  // Shape: id, rawId, type, then response with clientDataJSON and attestationObject, then
  // clientExtensionResults inserted as it is.
  return CredentialHead(QuotedBase64Url(credentialId)) +
         Member("response", "{" + Member("clientDataJSON", QuotedBase64Url(clientData)) + "," +
                                Member("attestationObject", QuotedBase64Url(attestationObject)) + "}") +
         "," + Member("clientExtensionResults", clientExtensionResults) + "}";
}

std::string BuildAssertionJson(const WEBAUTHN_ASSERTION& assertion, const std::vector<unsigned char>& clientData) {
  // The pointers are read from the record, so this must run before the record is freed.
  std::string response =
      "{" + Member("clientDataJSON", QuotedBase64Url(clientData)) + "," +
      Member("authenticatorData", QuotedBase64Url(assertion.pbAuthenticatorData, assertion.cbAuthenticatorData)) + "," +
      Member("signature", QuotedBase64Url(assertion.pbSignature, assertion.cbSignature));
  // A credential that is not discoverable has no user handle: the member is left out, not empty.
  if (assertion.pbUserId && assertion.cbUserId != 0)
    response += "," + Member("userHandle", QuotedBase64Url(assertion.pbUserId, assertion.cbUserId));
  response += "}";
  // No client extensions are reported for an assertion.
  return CredentialHead(QuotedBase64Url(assertion.Credential.pbId, assertion.Credential.cbId)) +
         Member("response", response) + "," + Member("clientExtensionResults", "{}") + "}";
}

}  // namespace quokka::webauthn::detail
