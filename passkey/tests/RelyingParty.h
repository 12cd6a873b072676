// What a relying party's server does with the JSON texts: decodes them, checks the
// authenticator data against its own rp id and client data, keeps the public key from the
// attestation object and verifies each assertion's signature with it (OpenSSL).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>

std::vector<uint8_t> Base64UrlDecode(const std::string& text);

struct REGISTERED_KEY {
  std::vector<uint8_t> credentialId;
  std::shared_ptr<EVP_PKEY> publicKey;
  uint32_t signCount = 0;
};

struct VERIFIED_ASSERTION {
  std::vector<uint8_t> credentialId;
  uint32_t signCount = 0;
  bool hasUserHandle = false;
  std::vector<uint8_t> userHandle;
};

// Each adds a test failure for what does not hold and returns false.
bool VerifyRegistration(const std::string& json, const std::string& rpId, const std::string& clientData,
                        REGISTERED_KEY& key);
bool VerifyAssertion(const std::string& json, const std::string& rpId, const std::string& clientData,
                     const REGISTERED_KEY& key, VERIFIED_ASSERTION& assertion);
