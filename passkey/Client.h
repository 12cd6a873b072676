// PasskeyBridge: creates, uses and deletes passkeys of the platform authenticator through the
// system WebAuthn library, bound at run time, and returns the results as JSON text for a web
// page. Every outcome is a Status; nothing is thrown but the standard library's allocation
// and length errors.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

#if defined(PASSKEYBRIDGE_BUILD)
#define PASSKEYBRIDGE_API __attribute__((visibility("default")))
#else
#define PASSKEYBRIDGE_API
#endif

namespace quokka::webauthn {

enum class StatusCode : int {
  Ok = 0,
  LibraryNotLoaded = 1,
  EntryPointMissing = 2,
  ApiVersionTooOld = 3,
  PlatformAuthenticatorUnavailable = 4,
  InvalidArgument = 5,
  ApiCallFailed = 6,
  IncompleteResult = 7,
};

// Binding states; 0 to 4 share their numbers and HRESULTs with the status codes.
enum class CapabilityState : int {
  Ok = 0,
  LibraryNotLoaded = 1,
  EntryPointMissing = 2,
  ApiVersionTooOld = 3,
  PlatformAuthenticatorUnavailable = 4,
  AvailabilityQueryFailed = 5,
};

struct Status {
  int code;  // StatusCode
  HRESULT hr;
};

struct Capabilities {
  int state;                            // CapabilityState
  DWORD apiVersion;                     // 0 when binding stopped before asking
  BOOL platformAuthenticatorAvailable;  // 0 when binding stopped before asking
  HRESULT hr;                           // of the binding step that decided the state
};

struct RegistrationRequest {
  std::string rpId;                   // UTF-8, required
  std::string rpName;                 // UTF-8, required
  std::vector<unsigned char> userId;  // user handle, required
  std::string userName;               // UTF-8, required
  std::string userDisplayName;        // UTF-8, required
  std::string clientDataJson;         // passed on as it is and echoed in the result; required
  std::string optionsJson;            // the page's creation options; only scanned, may be empty
  std::string reservedText;           // never read
  std::vector<std::vector<unsigned char>> excludeCredentialIds;  // no entry may be empty
  DWORD timeoutMilliseconds = 0;
};

struct AssertionRequest {
  std::string rpId;                                            // UTF-8, required
  std::string clientDataJson;                                  // required
  std::string reservedText1;                                   // never read
  std::string reservedText2;                                   // never read
  std::vector<std::vector<unsigned char>> allowCredentialIds;  // empty: any discoverable one
  DWORD timeoutMilliseconds = 0;
};

namespace detail {
struct ClientImpl;
}

// Move-only; binds the system library once, in the constructor. A client whose binding
// failed answers every call with the binding's status; a moved-from client answers
// LibraryNotLoaded with 0x8007007E.
class PASSKEYBRIDGE_API Client {
 public:
  Client();
  Client(Client&& other) noexcept;
  Client& operator=(Client&& other) noexcept;
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  Capabilities GetCapabilities() const;
  // `parent` owns the system's dialogs. `json` is emptied first and holds the result on success.
  Status MakeCredential(const RegistrationRequest& request, HWND parent, std::string& json) const;
  Status GetAssertion(const AssertionRequest& request, HWND parent, std::string& json) const;
  // Deleting a credential that does not exist succeeds.
  Status DeletePlatformCredential(const std::vector<unsigned char>& credentialId) const;

 private:
  detail::ClientImpl* m_impl;
};

}  // namespace quokka::webauthn
