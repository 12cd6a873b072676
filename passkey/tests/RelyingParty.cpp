/*
 * Plays the relying party's server in the tests: parses the registration or assertion JSON with
 * jsoncpp, decodes its base64url members and checks the WebAuthn authenticator data against the
 * expected rp id hash, flags and client data. VerifyRegistration takes the credential id, sign
 * count and ES256 public key out of a "none" attestation object into REGISTERED_KEY, and
 * VerifyAssertion needs that key to check the signature. Mismatches become gtest failures as well
 * as a false result.
 */
#include "RelyingParty.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <openssl/core_names.h>
#include <openssl/param_build.h>

#include <memory>

#include "Cbor.h"

namespace {

// Authenticator data flag bits as WebAuthn defines them: user present, user verified, and attested
// credential data included.
constexpr uint8_t kFlagUp = 0x01, kFlagUv = 0x04, kFlagAt = 0x40;

// Returns the 32-byte SHA-256 digest of the text, used for both the rp id hash and the client data
// hash.
std::vector<uint8_t> Sha256(const std::string& text) {
  std::vector<uint8_t> digest(32);
  unsigned int n = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &n, EVP_sha256(), nullptr);
  return digest;
}

// Returns false on malformed JSON and drops the parser's error text.
bool ParseJson(const std::string& text, Json::Value& root) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  std::string errors;
  return reader->parse(text.data(), text.data() + text.size(), &root, &errors);
}

// The members every credential has: id and rawId (the same base64url text) and the type.
bool CheckCredentialHead(const Json::Value& root, std::vector<uint8_t>& id) {
  // Failures here are recorded, but only an empty id or differing id and rawId make the function
  // return false.
  EXPECT_TRUE(root["id"].isString() && root["id"] == root["rawId"]);
  EXPECT_EQ(root["type"].asString(), "public-key");
  EXPECT_TRUE(root["clientExtensionResults"].isObject());
  id = Base64UrlDecode(root["id"].asString());
  EXPECT_FALSE(id.empty());
  return !id.empty() && root["id"] == root["rawId"];
}

uint32_t BigEndian32(const std::vector<uint8_t>& data, size_t pos) {
  // Reads four bytes most significant first, the order the sign counter is stored in.
  return uint32_t(data[pos]) << 24 | uint32_t(data[pos + 1]) << 16 | uint32_t(data[pos + 2]) << 8 | data[pos + 3];
}

std::shared_ptr<EVP_PKEY> PublicKeyFromCose(const CborItem& cose) {
  // COSE keys 1, 3, -1, -2 and -3 hold key type, algorithm, curve and the x and y coordinates;
  // only an EC2 ES256 key on P-256 with 32-byte coordinates is accepted, anything else yields
  // null.
  const CborItem *kty = cose.Find(1), *alg = cose.Find(3), *crv = cose.Find(-1), *x = cose.Find(-2), *y = cose.Find(-3);
  if (!kty || kty->integer != 2 || !alg || alg->integer != -7 || !crv || crv->integer != 1 || !x || !y ||
      x->bytes.size() != 32 || y->bytes.size() != 32)
    return nullptr;
  // Builds the 65-byte uncompressed point, prefix 0x04 then x then y, the form OpenSSL takes as an
  // EC public key.
  std::vector<uint8_t> point{0x04};
  point.insert(point.end(), x->bytes.begin(), x->bytes.end());
  point.insert(point.end(), y->bytes.begin(), y->bytes.end());
  OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
  OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, "prime256v1", 0);
  OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size());
  OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
  EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr);
  EVP_PKEY* key = nullptr;
  if (ctx && EVP_PKEY_fromdata_init(ctx) == 1) EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
  EVP_PKEY_CTX_free(ctx);
  OSSL_PARAM_free(params);
  OSSL_PARAM_BLD_free(bld);
  // If creation failed the key stays null, so the shared pointer is empty and callers test it as
  // false.
  return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free);
}

}  // namespace

std::vector<uint8_t> Base64UrlDecode(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::vector<uint8_t> out;
  uint32_t buffer = 0;
  int bits = 0;
  // Each character adds six bits and a byte is emitted once eight are pending; fewer than eight
  // leftover bits at the end are dropped, which is how unpadded text decodes. Example: Zg gives 25
  // and 32, twelve bits, emitting (25 << 6 | 32) >> 4 = 102 and dropping four.
  for (char c : text) {
    size_t v = kAlphabet.find(c);
    // Padding and the standard base64 characters + and / fail here too, giving an empty result.
    if (v == std::string::npos) {
      ADD_FAILURE() << "not base64url: " << text;
      return {};
    }
    // Bits shifted out of the 32-bit buffer were already emitted, so only the low bits matter.
    buffer = buffer << 6 | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(buffer >> bits));
    }
  }
  return out;
}

bool VerifyRegistration(const std::string& json, const std::string& rpId, const std::string& clientData,
                        REGISTERED_KEY& key) {
  Json::Value root;
  if (!ParseJson(json, root)) {
    ADD_FAILURE() << "registration is no JSON: " << json;
    return false;
  }
  if (!CheckCredentialHead(root, key.credentialId)) return false;
  const Json::Value& response = root["response"];
  std::vector<uint8_t> cd = Base64UrlDecode(response["clientDataJSON"].asString());
  EXPECT_EQ(std::string(cd.begin(), cd.end()), clientData);

  std::vector<uint8_t> attestationObject = Base64UrlDecode(response["attestationObject"].asString());
  CborItem object;
  size_t pos = 0;
  // The whole attestation object must be one CBOR map with nothing after it.
  if (!DecodeCbor(attestationObject, pos, object) || pos != attestationObject.size() || object.kind != CborItem::Map) {
    ADD_FAILURE() << "attestation object is no CBOR map";
    return false;
  }
  const CborItem *fmt = object.Find("fmt"), *attStmt = object.Find("attStmt"), *authData = object.Find("authData");
  EXPECT_TRUE(fmt && fmt->text == "none");
  EXPECT_TRUE(attStmt && attStmt->kind == CborItem::Map && attStmt->pairs.empty());
  // 37 bytes of rp id hash, flags and counter, 16 more bytes and the two-byte credential id length
  // at offsets 53 and 54 make 55, the least that can hold attested data.
  if (!authData || authData->kind != CborItem::Bytes || authData->bytes.size() < 37 + 18) {
    ADD_FAILURE() << "no authenticator data with attested credential data";
    return false;
  }
  const std::vector<uint8_t>& ad = authData->bytes;
  EXPECT_EQ(std::vector<uint8_t>(ad.begin(), ad.begin() + 32), Sha256(rpId));
  EXPECT_EQ(ad[32], kFlagUp | kFlagUv | kFlagAt);
  key.signCount = BigEndian32(ad, 33);
  // The id length is big-endian; the id starts at offset 55 and must fit in the bytes that remain.
  size_t idLength = size_t(ad[53]) << 8 | ad[54];
  if (ad.size() < 55 + idLength) {
    ADD_FAILURE() << "credential id runs past the authenticator data";
    return false;
  }
  EXPECT_EQ(std::vector<uint8_t>(ad.begin() + 55, ad.begin() + 55 + idLength), key.credentialId);
  CborItem cose;
  pos = 55 + idLength;
  // The COSE key must end exactly at the end of the authenticator data, so trailing extension data
  // fails.
  if (!DecodeCbor(ad, pos, cose) || pos != ad.size()) {
    ADD_FAILURE() << "no COSE key at the end of the authenticator data";
    return false;
  }
  key.publicKey = PublicKeyFromCose(cose);
  EXPECT_TRUE(key.publicKey) << "COSE key is no ES256 P-256 key";
  // HasNonfatalFailure covers every failure in the current test so far, so an earlier unrelated
  // failure also makes this return false.
  return key.publicKey != nullptr && !::testing::Test::HasNonfatalFailure();
}

bool VerifyAssertion(const std::string& json, const std::string& rpId, const std::string& clientData,
                     const REGISTERED_KEY& key, VERIFIED_ASSERTION& assertion) {
  Json::Value root;
  if (!ParseJson(json, root)) {
    ADD_FAILURE() << "assertion is no JSON: " << json;
    return false;
  }
  if (!CheckCredentialHead(root, assertion.credentialId)) return false;
  EXPECT_EQ(assertion.credentialId, key.credentialId);
  const Json::Value& response = root["response"];
  std::vector<uint8_t> cd = Base64UrlDecode(response["clientDataJSON"].asString());
  EXPECT_EQ(std::string(cd.begin(), cd.end()), clientData);
  assertion.hasUserHandle = response.isMember("userHandle");
  if (assertion.hasUserHandle) assertion.userHandle = Base64UrlDecode(response["userHandle"].asString());

  std::vector<uint8_t> ad = Base64UrlDecode(response["authenticatorData"].asString());
  // An assertion's authenticator data must be exactly the 37 fixed bytes, with no attested data or
  // extensions.
  if (ad.size() != 37) {
    ADD_FAILURE() << "authenticator data of " << ad.size() << " bytes";
    return false;
  }
  EXPECT_EQ(std::vector<uint8_t>(ad.begin(), ad.begin() + 32), Sha256(rpId));
  // Only user present and user verified are expected, without the attested data flag.
  EXPECT_EQ(ad[32], kFlagUp | kFlagUv);
  assertion.signCount = BigEndian32(ad, 33);

  // The signed message: authenticator data followed by the hash of the client data.
  std::vector<uint8_t> message = ad;
  std::vector<uint8_t> hash = Sha256(cd.empty() ? std::string() : std::string(cd.begin(), cd.end()));
  message.insert(message.end(), hash.begin(), hash.end());
  std::vector<uint8_t> signature = Base64UrlDecode(response["signature"].asString());
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  // With SHA-256 as digest, OpenSSL hashes the message itself before checking the ECDSA signature
  // in its DER form.
  bool valid = EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key.publicKey.get()) == 1 &&
               EVP_DigestVerify(ctx, signature.data(), signature.size(), message.data(), message.size()) == 1;
  EVP_MD_CTX_free(ctx);
  EXPECT_TRUE(valid) << "signature does not verify with the registered key";
  return valid;
}
