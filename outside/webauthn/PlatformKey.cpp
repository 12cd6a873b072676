/*
 * Wraps one OpenSSL EVP_PKEY per CPlatformKey, made by generation or from PKCS#8 DER and freed
 * with the object. The key leaves only in three forms: as PKCS#8 DER, as a COSE EC2 public key
 * built from the uncompressed point, or through ECDSA-SHA-256 signatures. Sha256 and RandomBytes
 * are small OpenSSL helpers that report failure as an empty digest or false.
 */
#include "outside/webauthn/PlatformKey.h"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "outside/webauthn/CborWriter.h"

namespace {
// COSE_Key labels and values (RFC 9053).
constexpr int kKty = 1, kAlg = 3, kCrv = -1, kX = -2, kY = -3;
constexpr int kKtyEc2 = 2, kAlgEs256 = -7, kCrvP256 = 1;
// Byte length of one P-256 coordinate; the uncompressed point is 1 + 2 × 32 = 65 bytes.
constexpr size_t kCoordinate = 32;
}  // namespace

std::unique_ptr<CPlatformKey> CPlatformKey::Generate() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) return nullptr;
  return std::unique_ptr<CPlatformKey>(new CPlatformKey(key));
}

std::unique_ptr<CPlatformKey> CPlatformKey::FromDer(const std::vector<uint8_t>& der) {
  const unsigned char* p = der.data();
  // The PKCS#8 wrapper is only needed to reach the EVP_PKEY and is freed either way.
  PKCS8_PRIV_KEY_INFO* info = d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der.size()));
  if (!info) return nullptr;
  EVP_PKEY* key = EVP_PKCS82PKEY(info);
  PKCS8_PRIV_KEY_INFO_free(info);
  if (!key) return nullptr;
  return std::unique_ptr<CPlatformKey>(new CPlatformKey(key));
}

CPlatformKey::~CPlatformKey() { EVP_PKEY_free(m_key); }

bool CPlatformKey::PrivateKeyDer(std::vector<uint8_t>& der) const {
  PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(m_key);
  if (!info) return false;
  unsigned char* out = nullptr;
  int n = i2d_PKCS8_PRIV_KEY_INFO(info, &out);
  PKCS8_PRIV_KEY_INFO_free(info);
  if (n <= 0) return false;
  der.assign(out, out + n);
  // OpenSSL's buffer holds the private key, so it is wiped as it is freed.
  OPENSSL_clear_free(out, static_cast<size_t>(n));
  return true;
}

bool CPlatformKey::CosePublicKey(std::vector<uint8_t>& cose) const {
  unsigned char point[1 + 2 * kCoordinate];
  size_t length = 0;
  // Only the 65-byte uncompressed form with a leading 0x04 is accepted; X is bytes 1..32 and Y is
  // bytes 33..64.
  if (!EVP_PKEY_get_octet_string_param(m_key, OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point, sizeof point, &length) ||
      length != sizeof point || point[0] != 0x04)
    return false;
  CCborWriter w;
  // Canonical order of the integer labels: 1, 3, -1, -2, -3.
  w.Map(5);
  w.Int(kKty).Int(kKtyEc2);
  w.Int(kAlg).Int(kAlgEs256);
  w.Int(kCrv).Int(kCrvP256);
  w.Int(kX).Bytes({point + 1, point + 1 + kCoordinate});
  w.Int(kY).Bytes({point + 1 + kCoordinate, point + 1 + 2 * kCoordinate});
  cose = w.Data();
  return true;
}

bool CPlatformKey::Sign(const std::vector<uint8_t>& message, std::vector<uint8_t>& signature) const {
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  if (!ctx) return false;
  size_t length = 0;
  // The first EVP_DigestSign, given no buffer, yields the maximum signature length. The second
  // writes the DER signature, which can be shorter, so the vector is cut to the real length or
  // emptied on failure.
  bool ok = EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, m_key) == 1 &&
            EVP_DigestSign(ctx, nullptr, &length, message.data(), message.size()) == 1;
  if (ok) {
    signature.resize(length);
    ok = EVP_DigestSign(ctx, signature.data(), &length, message.data(), message.size()) == 1;
    signature.resize(ok ? length : 0);
  }
  EVP_MD_CTX_free(ctx);
  return ok;
}

std::vector<uint8_t> Sha256(const uint8_t* data, size_t length) {
  std::vector<uint8_t> digest(32);
  unsigned int n = 0;
  // Failure gives an empty vector rather than 32 bytes.
  if (EVP_Digest(data, length, digest.data(), &n, EVP_sha256(), nullptr) != 1 || n != 32) digest.clear();
  return digest;
}

bool RandomBytes(std::vector<uint8_t>& out, size_t count) {
  out.resize(count);
  return RAND_bytes(out.data(), static_cast<int>(count)) == 1;
}
