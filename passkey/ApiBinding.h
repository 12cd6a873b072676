// The system WebAuthn library as bound once by a client: the module, one pointer per entry
// point and the capabilities found while binding.
#pragma once

#include <string>

#include "webauthn/webauthn.h"
#include "passkey/Client.h"
#include "passkey/ModuleLoader.h"

namespace quokka::webauthn::detail {

struct ApiBinding {
  ModuleLoader* loader = nullptr;
  HMODULE module = nullptr;
  PFN_WebAuthNGetApiVersionNumber getApiVersionNumber = nullptr;
  PFN_WebAuthNIsUserVerifyingPlatformAuthenticatorAvailable isPlatformAuthenticatorAvailable = nullptr;
  PFN_WebAuthNAuthenticatorMakeCredential makeCredential = nullptr;
  PFN_WebAuthNFreeCredentialAttestation freeCredentialAttestation = nullptr;
  PFN_WebAuthNAuthenticatorGetAssertion getAssertion = nullptr;
  PFN_WebAuthNFreeAssertion freeAssertion = nullptr;
  PFN_WebAuthNDeletePlatformCredential deletePlatformCredential = nullptr;  // optional
  Capabilities capabilities{};
};

// "webauthn.dll" in the system folder; empty when the folder is not known.
std::wstring WebAuthnDllPath();
// Loads the library through `binding.loader`, looks the entry points up, checks the API
// version and asks for the platform authenticator; the outcome is in `binding.capabilities`.
void BindWebAuthnApi(ApiBinding& binding);
Status ToStatus(const Capabilities& capabilities);

}  // namespace quokka::webauthn::detail
