// The system WebAuthn library's C interface: the records its callers fill and the results it
// hands back. Records carry a version in their first field; a newer version only appends
// fields, so a caller reads a field only when the version it got has it.
#pragma once

#include "platform/win32/types.h"

#ifdef __cplusplus
extern "C" {
#endif

// Version of the whole interface, as WebAuthNGetApiVersionNumber reports it.
#define WEBAUTHN_API_VERSION_1 1  // make credential, get assertion, availability
#define WEBAUTHN_API_VERSION_2 2  // options records of version 2 and up
#define WEBAUTHN_API_VERSION_3 3  // attestation records of version 3
#define WEBAUTHN_API_VERSION_4 4  // platform credential deletion, attestation version 4

#define WEBAUTHN_RP_ENTITY_INFORMATION_CURRENT_VERSION 1
#define WEBAUTHN_USER_ENTITY_INFORMATION_CURRENT_VERSION 1
#define WEBAUTHN_COSE_CREDENTIAL_PARAMETER_CURRENT_VERSION 1
#define WEBAUTHN_CLIENT_DATA_CURRENT_VERSION 1
#define WEBAUTHN_CREDENTIAL_CURRENT_VERSION 1

#define WEBAUTHN_CREDENTIAL_TYPE_PUBLIC_KEY L"public-key"
#define WEBAUTHN_HASH_ALGORITHM_SHA_256 L"SHA-256"
#define WEBAUTHN_EXTENSIONS_IDENTIFIER_CRED_PROPS L"credProps"
#define WEBAUTHN_ATTESTATION_FORMAT_NONE L"none"
#define WEBAUTHN_COSE_ALGORITHM_ECDSA_P256_WITH_SHA256 (-7)

#define WEBAUTHN_AUTHENTICATOR_ATTACHMENT_ANY 0
#define WEBAUTHN_AUTHENTICATOR_ATTACHMENT_PLATFORM 1
#define WEBAUTHN_AUTHENTICATOR_ATTACHMENT_CROSS_PLATFORM 2

#define WEBAUTHN_USER_VERIFICATION_REQUIREMENT_ANY 0
#define WEBAUTHN_USER_VERIFICATION_REQUIREMENT_REQUIRED 1
#define WEBAUTHN_USER_VERIFICATION_REQUIREMENT_PREFERRED 2
#define WEBAUTHN_USER_VERIFICATION_REQUIREMENT_DISCOURAGED 3

#define WEBAUTHN_ATTESTATION_CONVEYANCE_PREFERENCE_ANY 0
#define WEBAUTHN_ATTESTATION_CONVEYANCE_PREFERENCE_NONE 1

#define WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS_VERSION_1 1
#define WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS_VERSION_1 1

// Attestation versions: 1 the base, 2 adds Extensions, 3 adds dwUsedTransport,
// 4 adds bResidentKey.
#define WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_1 1
#define WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_2 2
#define WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_3 3
#define WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_4 4
#define WEBAUTHN_CREDENTIAL_ATTESTATION_CURRENT_VERSION WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_4

#define WEBAUTHN_ASSERTION_CURRENT_VERSION 1

#define WEBAUTHN_CTAP_TRANSPORT_INTERNAL 0x00000010

// Results the library reports besides the common ones.
#ifndef E_ACCESSDENIED
#define E_ACCESSDENIED ((HRESULT)0x80070005)
#endif
#define NTE_BAD_DATA ((HRESULT)0x80090005)
#define NTE_FAIL ((HRESULT)0x80090020)
#define NTE_EXISTS ((HRESULT)0x8009000F)
#define NTE_NOT_FOUND ((HRESULT)0x80090011)
#define NTE_INVALID_PARAMETER ((HRESULT)0x80090027)
#define NTE_NOT_SUPPORTED ((HRESULT)0x80090029)
#define NTE_USER_CANCELLED ((HRESULT)0x80090036)

typedef struct _WEBAUTHN_RP_ENTITY_INFORMATION {
  DWORD dwVersion;
  LPCWSTR pwszId;    // relying party id, a domain
  LPCWSTR pwszName;  // shown to the user
  LPCWSTR pwszIcon;  // optional
} WEBAUTHN_RP_ENTITY_INFORMATION, *PWEBAUTHN_RP_ENTITY_INFORMATION;
typedef const WEBAUTHN_RP_ENTITY_INFORMATION* PCWEBAUTHN_RP_ENTITY_INFORMATION;

typedef struct _WEBAUTHN_USER_ENTITY_INFORMATION {
  DWORD dwVersion;
  DWORD cbId;  // user handle, at most 64 bytes
  BYTE* pbId;
  LPCWSTR pwszName;
  LPCWSTR pwszIcon;  // optional
  LPCWSTR pwszDisplayName;
} WEBAUTHN_USER_ENTITY_INFORMATION, *PWEBAUTHN_USER_ENTITY_INFORMATION;
typedef const WEBAUTHN_USER_ENTITY_INFORMATION* PCWEBAUTHN_USER_ENTITY_INFORMATION;

typedef struct _WEBAUTHN_COSE_CREDENTIAL_PARAMETER {
  DWORD dwVersion;
  LPCWSTR pwszCredentialType;
  LONG lAlg;  // COSE algorithm number
} WEBAUTHN_COSE_CREDENTIAL_PARAMETER, *PWEBAUTHN_COSE_CREDENTIAL_PARAMETER;

typedef struct _WEBAUTHN_COSE_CREDENTIAL_PARAMETERS {
  DWORD cCredentialParameters;
  WEBAUTHN_COSE_CREDENTIAL_PARAMETER* pCredentialParameters;
} WEBAUTHN_COSE_CREDENTIAL_PARAMETERS, *PWEBAUTHN_COSE_CREDENTIAL_PARAMETERS;
typedef const WEBAUTHN_COSE_CREDENTIAL_PARAMETERS* PCWEBAUTHN_COSE_CREDENTIAL_PARAMETERS;

typedef struct _WEBAUTHN_CLIENT_DATA {
  DWORD dwVersion;
  DWORD cbClientDataJSON;
  BYTE* pbClientDataJSON;
  LPCWSTR pwszHashAlgId;
} WEBAUTHN_CLIENT_DATA, *PWEBAUTHN_CLIENT_DATA;
typedef const WEBAUTHN_CLIENT_DATA* PCWEBAUTHN_CLIENT_DATA;

typedef struct _WEBAUTHN_CREDENTIAL {
  DWORD dwVersion;
  DWORD cbId;
  BYTE* pbId;
  LPCWSTR pwszCredentialType;
} WEBAUTHN_CREDENTIAL, *PWEBAUTHN_CREDENTIAL;

typedef struct _WEBAUTHN_CREDENTIALS {
  DWORD cCredentials;
  WEBAUTHN_CREDENTIAL* pCredentials;
} WEBAUTHN_CREDENTIALS, *PWEBAUTHN_CREDENTIALS;

typedef struct _WEBAUTHN_EXTENSION {
  LPCWSTR pwszExtensionIdentifier;
  DWORD cbExtension;
  PVOID pvExtension;
} WEBAUTHN_EXTENSION, *PWEBAUTHN_EXTENSION;

typedef struct _WEBAUTHN_EXTENSIONS {
  DWORD cExtensions;
  WEBAUTHN_EXTENSION* pExtensions;
} WEBAUTHN_EXTENSIONS, *PWEBAUTHN_EXTENSIONS;

typedef struct _WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS {
  DWORD dwVersion;
  DWORD dwTimeoutMilliseconds;
  WEBAUTHN_CREDENTIALS CredentialList;  // credentials to exclude
  WEBAUTHN_EXTENSIONS Extensions;
  DWORD dwAuthenticatorAttachment;
  BOOL bRequireResidentKey;
  DWORD dwUserVerificationRequirement;
  DWORD dwAttestationConveyancePreference;
  DWORD dwFlags;  // reserved, 0
} WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS, *PWEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS;
typedef const WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS* PCWEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS;

typedef struct _WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS {
  DWORD dwVersion;
  DWORD dwTimeoutMilliseconds;
  WEBAUTHN_CREDENTIALS CredentialList;  // allowed credentials; none: any discoverable one
  WEBAUTHN_EXTENSIONS Extensions;
  DWORD dwAuthenticatorAttachment;
  DWORD dwUserVerificationRequirement;
  DWORD dwFlags;  // reserved, 0
} WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS, *PWEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS;
typedef const WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS* PCWEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS;

typedef struct _WEBAUTHN_CREDENTIAL_ATTESTATION {
  DWORD dwVersion;
  LPCWSTR pwszFormatType;
  DWORD cbAuthenticatorData;
  BYTE* pbAuthenticatorData;
  DWORD cbAttestationObject;  // the CBOR attestation object a relying party verifies
  BYTE* pbAttestationObject;
  DWORD cbCredentialId;
  BYTE* pbCredentialId;
  // Version 2
  WEBAUTHN_EXTENSIONS Extensions;
  // Version 3
  DWORD dwUsedTransport;
  // Version 4
  BOOL bResidentKey;  // the credential is discoverable
} WEBAUTHN_CREDENTIAL_ATTESTATION, *PWEBAUTHN_CREDENTIAL_ATTESTATION;

typedef struct _WEBAUTHN_ASSERTION {
  DWORD dwVersion;
  DWORD cbAuthenticatorData;
  BYTE* pbAuthenticatorData;
  DWORD cbSignature;  // ECDSA signature, DER
  BYTE* pbSignature;
  WEBAUTHN_CREDENTIAL Credential;
  DWORD cbUserId;  // user handle; 0 for a credential that is not discoverable
  BYTE* pbUserId;
} WEBAUTHN_ASSERTION, *PWEBAUTHN_ASSERTION;

typedef DWORD(WINAPI* PFN_WebAuthNGetApiVersionNumber)(void);
typedef HRESULT(WINAPI* PFN_WebAuthNIsUserVerifyingPlatformAuthenticatorAvailable)(BOOL* available);
typedef HRESULT(WINAPI* PFN_WebAuthNAuthenticatorMakeCredential)(
    HWND hWnd, PCWEBAUTHN_RP_ENTITY_INFORMATION rp, PCWEBAUTHN_USER_ENTITY_INFORMATION user,
    PCWEBAUTHN_COSE_CREDENTIAL_PARAMETERS parameters, PCWEBAUTHN_CLIENT_DATA clientData,
    PCWEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS options, PWEBAUTHN_CREDENTIAL_ATTESTATION* attestation);
typedef void(WINAPI* PFN_WebAuthNFreeCredentialAttestation)(PWEBAUTHN_CREDENTIAL_ATTESTATION attestation);
typedef HRESULT(WINAPI* PFN_WebAuthNAuthenticatorGetAssertion)(HWND hWnd, LPCWSTR rpId,
                                                               PCWEBAUTHN_CLIENT_DATA clientData,
                                                               PCWEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS options,
                                                               PWEBAUTHN_ASSERTION* assertion);
typedef void(WINAPI* PFN_WebAuthNFreeAssertion)(PWEBAUTHN_ASSERTION assertion);
typedef HRESULT(WINAPI* PFN_WebAuthNDeletePlatformCredential)(DWORD cbCredentialId, const BYTE* pbCredentialId);

#ifdef __cplusplus
}
#endif
