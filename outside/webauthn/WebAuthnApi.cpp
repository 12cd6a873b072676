// The exported entry points: each checks what a test imposes, forwards to the authenticator
// and packs its result into one block that the matching free function releases. Nothing is
// thrown across the border.
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "outside/webauthn/PlatformAuthenticator.h"
#include "outside/webauthn/TestControl.h"
#include "webauthn/webauthn.h"

// C linkage and default symbol visibility let a loader find the exports by their plain names.
#define WEBAUTHN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#ifdef WEBAUTHN_WITHOUT_DELETE
constexpr DWORD kApiVersion = WEBAUTHN_API_VERSION_3;
#else
constexpr DWORD kApiVersion = WEBAUTHN_API_VERSION_4;
#endif

// A result record followed by the bytes its pointers refer to, in one allocation.
template <class Record>
class CResultBlock {
 public:
  // `parts` must include every vector later passed to Place, since the block is sized from them.
  explicit CResultBlock(std::initializer_list<const std::vector<uint8_t>*> parts) {
    size_t size = sizeof(Record);
    for (const auto* part : parts) size += part->size();
    // calloc zero-fills, so every record field not set by a packer is zero or null; a failed
    // allocation leaves record() null, which the packers check.
    m_block = static_cast<unsigned char*>(std::calloc(1, size));
    // Part bytes start right after the record. Parts of 32, 100 and 120 bytes give a block of
    // sizeof(Record) + 252.
    m_next = m_block ? m_block + sizeof(Record) : nullptr;
  }
  // The record sits at the start of the block, so freeing the record pointer releases the part
  // bytes too.
  Record* record() { return reinterpret_cast<Record*>(m_block); }
  // Copies `part` into the block; an empty part gives a null pointer.
  BYTE* Place(const std::vector<uint8_t>& part) {
    if (part.empty()) return nullptr;
    BYTE* at = m_next;
    std::memcpy(at, part.data(), part.size());
    // Parts land in call order, each directly after the previous one.
    m_next += part.size();
    return at;
  }

 private:
  unsigned char* m_block = nullptr;
  unsigned char* m_next = nullptr;
};

// `leftOut` names a part a test wants missing. That field keeps a zero length and a null pointer,
// while its bytes stay counted in the block.
PWEBAUTHN_CREDENTIAL_ATTESTATION PackAttestation(const MADE_CREDENTIAL& made, DWORD version,
                                                 const std::string& leftOut) {
  CResultBlock<WEBAUTHN_CREDENTIAL_ATTESTATION> block(
      {&made.credentialId, &made.authenticatorData, &made.attestationObject});
  auto* a = block.record();
  if (!a) return nullptr;
  a->dwVersion = version;
  a->pwszFormatType = WEBAUTHN_ATTESTATION_FORMAT_NONE;
  a->cbAuthenticatorData = static_cast<DWORD>(made.authenticatorData.size());
  a->pbAuthenticatorData = block.Place(made.authenticatorData);
  if (leftOut != "attestation_object") {
    a->cbAttestationObject = static_cast<DWORD>(made.attestationObject.size());
    a->pbAttestationObject = block.Place(made.attestationObject);
  }
  if (leftOut != "credential_id") {
    a->cbCredentialId = static_cast<DWORD>(made.credentialId.size());
    a->pbCredentialId = block.Place(made.credentialId);
  }
  // Fields a record of an older version does not have stay zero.
  if (version >= WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_3) a->dwUsedTransport = WEBAUTHN_CTAP_TRANSPORT_INTERNAL;
  if (version >= WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_4) a->bResidentKey = made.residentKey ? TRUE : FALSE;
  return a;
}

PWEBAUTHN_ASSERTION PackAssertion(const SIGNED_ASSERTION& s, const std::string& leftOut) {
  // An empty user handle, as for a non-discoverable credential, gives cbUserId 0 and a null
  // pbUserId.
  CResultBlock<WEBAUTHN_ASSERTION> block({&s.credentialId, &s.authenticatorData, &s.signature, &s.userHandle});
  auto* a = block.record();
  if (!a) return nullptr;
  a->dwVersion = WEBAUTHN_ASSERTION_CURRENT_VERSION;
  if (leftOut != "authenticator_data") {
    a->cbAuthenticatorData = static_cast<DWORD>(s.authenticatorData.size());
    a->pbAuthenticatorData = block.Place(s.authenticatorData);
  }
  if (leftOut != "signature") {
    a->cbSignature = static_cast<DWORD>(s.signature.size());
    a->pbSignature = block.Place(s.signature);
  }
  a->Credential.dwVersion = WEBAUTHN_CREDENTIAL_CURRENT_VERSION;
  a->Credential.pwszCredentialType = WEBAUTHN_CREDENTIAL_TYPE_PUBLIC_KEY;
  if (leftOut != "credential_id") {
    a->Credential.cbId = static_cast<DWORD>(s.credentialId.size());
    a->Credential.pbId = block.Place(s.credentialId);
  }
  a->cbUserId = static_cast<DWORD>(s.userHandle.size());
  a->pbUserId = block.Place(s.userHandle);
  return a;
}

}  // namespace

WEBAUTHN_EXPORT DWORD WebAuthNGetApiVersionNumber() {
  try {
    // A test's api_version wins; any exception while reading the settings still reports the
    // built-in version.
    return CTestControl::Load().apiVersion.value_or(kApiVersion);
  } catch (...) {
    return kApiVersion;
  }
}

WEBAUTHN_EXPORT HRESULT WebAuthNIsUserVerifyingPlatformAuthenticatorAvailable(BOOL* available) {
  if (!available) return E_INVALIDARG;
  try {
    CTestControl control = CTestControl::Load();
    // An imposed HRESULT returns without writing *available.
    if (control.availabilityHr) return *control.availabilityHr;
    *available = control.available.value_or(CPlatformAuthenticator::Available() ? TRUE : FALSE);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

WEBAUTHN_EXPORT HRESULT WebAuthNAuthenticatorMakeCredential(HWND, PCWEBAUTHN_RP_ENTITY_INFORMATION rp,
                                                            PCWEBAUTHN_USER_ENTITY_INFORMATION user,
                                                            PCWEBAUTHN_COSE_CREDENTIAL_PARAMETERS parameters,
                                                            PCWEBAUTHN_CLIENT_DATA clientData,
                                                            PCWEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS options,
                                                            PWEBAUTHN_CREDENTIAL_ATTESTATION* attestation) {
  if (!attestation) return E_INVALIDARG;
  *attestation = nullptr;
  // *attestation stays null on every failure path, since only a successful pack assigns it.
  try {
    CTestControl control = CTestControl::Load();
    // The imposed failure returns before the authenticator runs, so no credential is stored.
    if (control.makeCredentialHr) return *control.makeCredentialHr;
    MADE_CREDENTIAL made;
    HRESULT hr = CPlatformAuthenticator::MakeCredential(rp, user, parameters, clientData, options, made);
    if (FAILED(hr)) return hr;
    // The credential is already saved, yet the caller gets success with a null record.
    if (control.incomplete == "record") return S_OK;
    // A test can impose an older record version, which leaves the newer fields zero.
    DWORD version = control.attestationVersion.value_or(WEBAUTHN_CREDENTIAL_ATTESTATION_CURRENT_VERSION);
    *attestation = PackAttestation(made, version, control.incomplete);
    return *attestation ? S_OK : E_OUTOFMEMORY;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

WEBAUTHN_EXPORT void WebAuthNFreeCredentialAttestation(PWEBAUTHN_CREDENTIAL_ATTESTATION attestation) {
  // One free releases the record and every part it points to; freeing null does nothing.
  std::free(attestation);
}

WEBAUTHN_EXPORT HRESULT WebAuthNAuthenticatorGetAssertion(HWND, LPCWSTR rpId, PCWEBAUTHN_CLIENT_DATA clientData,
                                                          PCWEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS options,
                                                          PWEBAUTHN_ASSERTION* assertion) {
  if (!assertion) return E_INVALIDARG;
  *assertion = nullptr;
  try {
    CTestControl control = CTestControl::Load();
    if (control.getAssertionHr) return *control.getAssertionHr;
    SIGNED_ASSERTION signedAssertion;
    HRESULT hr = CPlatformAuthenticator::GetAssertion(rpId, clientData, options, signedAssertion);
    if (FAILED(hr)) return hr;
    if (control.incomplete == "record") return S_OK;
    *assertion = PackAssertion(signedAssertion, control.incomplete);
    return *assertion ? S_OK : E_OUTOFMEMORY;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}

#ifndef WEBAUTHN_WITHOUT_FREE_ASSERTION
WEBAUTHN_EXPORT void WebAuthNFreeAssertion(PWEBAUTHN_ASSERTION assertion) { std::free(assertion); }
#endif

#ifndef WEBAUTHN_WITHOUT_DELETE
WEBAUTHN_EXPORT HRESULT WebAuthNDeletePlatformCredential(DWORD cbCredentialId, const BYTE* pbCredentialId) {
  try {
    CTestControl control = CTestControl::Load();
    // The imposed failure returns before the store is opened.
    if (control.deleteHr) return *control.deleteHr;
    return CPlatformAuthenticator::DeleteCredential(cbCredentialId, pbCredentialId);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (...) {
    return E_FAIL;
  }
}
#endif
