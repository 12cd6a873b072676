// The software platform authenticator behind the exported calls: makes credentials into
// the user's credential store, signs assertions with them and deletes them. Arguments arrive
// as the records the callers filled; results leave as byte strings that the exports pack
// into the records they hand out.
#pragma once

#include <cstdint>
#include <vector>

#include "webauthn/webauthn.h"

struct MADE_CREDENTIAL {
  std::vector<uint8_t> credentialId;
  std::vector<uint8_t> authenticatorData;
  std::vector<uint8_t> attestationObject;
  bool residentKey = false;
};

struct SIGNED_ASSERTION {
  std::vector<uint8_t> credentialId;
  std::vector<uint8_t> authenticatorData;
  std::vector<uint8_t> signature;
  std::vector<uint8_t> userHandle;  // only for a discoverable credential
};

class CPlatformAuthenticator {
 public:
  static bool Available();
  static HRESULT MakeCredential(PCWEBAUTHN_RP_ENTITY_INFORMATION rp, PCWEBAUTHN_USER_ENTITY_INFORMATION user,
                                PCWEBAUTHN_COSE_CREDENTIAL_PARAMETERS parameters, PCWEBAUTHN_CLIENT_DATA clientData,
                                PCWEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS options, MADE_CREDENTIAL& made);
  static HRESULT GetAssertion(LPCWSTR rpId, PCWEBAUTHN_CLIENT_DATA clientData,
                              PCWEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS options,
                              SIGNED_ASSERTION& signedAssertion);
  static HRESULT DeleteCredential(DWORD cbCredentialId, const BYTE* pbCredentialId);
};
