// One credential's P-256 key pair: made, saved as DER, loaded back, and used to sign
// (ECDSA with SHA-256, DER signatures). The private key stays inside this library.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

class CPlatformKey {
 public:
  static std::unique_ptr<CPlatformKey> Generate();
  static std::unique_ptr<CPlatformKey> FromDer(const std::vector<uint8_t>& der);
  ~CPlatformKey();

  bool PrivateKeyDer(std::vector<uint8_t>& der) const;
  // The public key as a COSE_Key map (EC2, P-256, ES256).
  bool CosePublicKey(std::vector<uint8_t>& cose) const;
  bool Sign(const std::vector<uint8_t>& message, std::vector<uint8_t>& signature) const;

 private:
  explicit CPlatformKey(EVP_PKEY* key) : m_key(key) {}
  EVP_PKEY* m_key;
};

std::vector<uint8_t> Sha256(const uint8_t* data, size_t length);
bool RandomBytes(std::vector<uint8_t>& out, size_t count);
