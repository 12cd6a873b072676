/*
 * Registers credentials, signs assertions and deletes credentials against the credential store.
 * Each call first validates the records the caller filled, then opens a new CCredentialStore,
 * changes its credential list and saves it before building any result. Registration generates a
 * P-256 key, stores its DER form under a random 32-byte id and returns "none" attestation. Sign-in
 * picks a stored credential, saves its raised counter, then signs the authenticator data followed
 * by the client data hash. The helpers in the anonymous namespace check records, compare ids byte
 * for byte and lay out authenticator data and CBOR.
 */
#include "outside/webauthn/PlatformAuthenticator.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>

#include <openssl/crypto.h>

#include "outside/webauthn/CborWriter.h"
#include "outside/webauthn/CredentialStore.h"
#include "outside/webauthn/PlatformKey.h"
#include "platform/win32/text.h"

namespace {

// Authenticator data flags (user present, user verified, attested credential data).
constexpr uint8_t kFlagUp = 0x01, kFlagUv = 0x04, kFlagAt = 0x40;
// Length in bytes of each new credential id; it also fills the two-byte length field of the
// attested credential data (0x00 0x20).
constexpr size_t kCredentialIdLength = 32;
// Upper bound on the user id; ids of 1 to 64 bytes are accepted.
constexpr DWORD kMaxUserIdLength = 64;

bool IsSet(LPCWSTR text) { return text && *text; }

bool SameText(LPCWSTR a, LPCWSTR b) { return a && std::wcscmp(a, b) == 0; }

// Fails on null or empty text as well as on a failed conversion, so every field read through it
// must be non-empty.
bool ToUtf8(LPCWSTR text, std::string& utf8) { return IsSet(text) && win32::TryWideToUtf8(text, utf8); }

// A null pointer or a zero length both give an empty vector.
std::vector<uint8_t> Bytes(const BYTE* data, DWORD length) {
  return data && length ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>();
}

bool ValidClientData(PCWEBAUTHN_CLIENT_DATA clientData) {
  return clientData && clientData->dwVersion >= 1 && clientData->pbClientDataJSON && clientData->cbClientDataJSON;
}

// A non-zero count with a null array is rejected, and so is any entry with a null or empty id; an
// empty list passes.
bool ValidCredentialList(const WEBAUTHN_CREDENTIALS& list) {
  if (list.cCredentials && !list.pCredentials) return false;
  for (DWORD i = 0; i < list.cCredentials; ++i)
    if (!list.pCredentials[i].pbId || !list.pCredentials[i].cbId) return false;
  return true;
}

// Compares `id` byte for byte against each listed id; an empty list matches nothing.
bool Listed(const WEBAUTHN_CREDENTIALS& list, const std::vector<uint8_t>& id) {
  for (DWORD i = 0; i < list.cCredentials; ++i)
    if (Bytes(list.pCredentials[i].pbId, list.pCredentials[i].cbId) == id) return true;
  return false;
}

// True only when some offered parameter is a public-key credential with ES256; a null record or an
// empty list gives false.
bool OffersEs256(PCWEBAUTHN_COSE_CREDENTIAL_PARAMETERS parameters) {
  if (!parameters || (parameters->cCredentialParameters && !parameters->pCredentialParameters)) return false;
  for (DWORD i = 0; i < parameters->cCredentialParameters; ++i) {
    const auto& p = parameters->pCredentialParameters[i];
    if (SameText(p.pwszCredentialType, WEBAUTHN_CREDENTIAL_TYPE_PUBLIC_KEY) &&
        p.lAlg == WEBAUTHN_COSE_ALGORITHM_ECDSA_P256_WITH_SHA256)
      return true;
  }
  return false;
}

void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
  // Most significant byte first: 258 appends 00 00 01 02.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// rpIdHash, flags and signature counter: the start of all authenticator data.
std::vector<uint8_t> AuthenticatorDataHead(const std::string& rpId, uint8_t flags, uint32_t signCount) {
  // Starts with the 32-byte SHA-256 of the UTF-8 rpId, so the head is 32 + 1 + 4 = 37 bytes.
  std::vector<uint8_t> data = Sha256(reinterpret_cast<const uint8_t*>(rpId.data()), rpId.size());
  data.push_back(flags);
  AppendBigEndian32(data, signCount);
  return data;
}

std::vector<uint8_t> AttestationObjectNone(const std::vector<uint8_t>& authenticatorData) {
  CCborWriter w;
  // Canonical key order: "fmt", "attStmt", "authData".
  w.Map(3);
  w.Text("fmt").Text("none");
  // "none" attestation carries an empty statement map.
  w.Text("attStmt").Map(0);
  w.Text("authData").Bytes(authenticatorData);
  return w.Data();
}

// Removes the credentials `match` picks, wiping their keys first; false when none matched.
template <class Match>
bool Forget(std::vector<STORED_CREDENTIAL>& credentials, Match match) {
  // Non-matching credentials move to the front in their original order; matching ones gather from
  // `end` onward.
  auto end = std::stable_partition(credentials.begin(), credentials.end(),
                                   [&](const STORED_CREDENTIAL& c) { return !match(c); });
  if (end == credentials.end()) return false;
  // Keys are wiped in place before the erase, so their bytes don't linger in released memory.
  for (auto it = end; it != credentials.end(); ++it) OPENSSL_cleanse(it->privateKey.data(), it->privateKey.size());
  credentials.erase(end, credentials.end());
  return true;
}

}  // namespace

// Only checks that a store path can be named; the store itself is not opened.
bool CPlatformAuthenticator::Available() { return !CCredentialStore::Path().empty(); }

HRESULT CPlatformAuthenticator::MakeCredential(PCWEBAUTHN_RP_ENTITY_INFORMATION rp,
                                               PCWEBAUTHN_USER_ENTITY_INFORMATION user,
                                               PCWEBAUTHN_COSE_CREDENTIAL_PARAMETERS parameters,
                                               PCWEBAUTHN_CLIENT_DATA clientData,
                                               PCWEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS options,
                                               MADE_CREDENTIAL& made) {
  // userName and displayName are only checked for being present and convertible; neither is
  // stored.
  std::string rpId, userName, displayName;
  // Malformed input gives E_INVALIDARG: a missing record, an options version below 1, an empty rp
  // id, rp name or user name, a user id outside 1..64 bytes, or a broken exclude list.
  if (!rp || !user || !options || options->dwVersion < 1 || !ValidClientData(clientData) || !ToUtf8(rp->pwszId, rpId) ||
      !IsSet(rp->pwszName) || !user->pbId || user->cbId == 0 || user->cbId > kMaxUserIdLength ||
      !ToUtf8(user->pwszName, userName) || !ToUtf8(user->pwszDisplayName, displayName) ||
      !ValidCredentialList(options->CredentialList))
    return E_INVALIDARG;
  // Well-formed but unsupported requests give NTE_NOT_SUPPORTED: no ES256 offered, a client data
  // hash other than SHA-256, or a demanded cross-platform attachment.
  if (!OffersEs256(parameters) || !SameText(clientData->pwszHashAlgId, WEBAUTHN_HASH_ALGORITHM_SHA_256) ||
      options->dwAuthenticatorAttachment == WEBAUTHN_AUTHENTICATOR_ATTACHMENT_CROSS_PLATFORM)
    return NTE_NOT_SUPPORTED;

  CCredentialStore store;
  if (HRESULT hr = store.Open(); FAILED(hr)) return hr;
  auto& credentials = store.Credentials();
  // Exclusion: any stored credential of this party whose id is in the caller's list stops
  // registration with NTE_EXISTS before a key is made.
  for (const auto& c : credentials)
    if (c.rpId == rpId && Listed(options->CredentialList, c.id)) return NTE_EXISTS;

  STORED_CREDENTIAL credential;
  credential.rpId = rpId;
  credential.userHandle = Bytes(user->pbId, user->cbId);
  credential.discoverable = options->bRequireResidentKey != FALSE;
  std::unique_ptr<CPlatformKey> key = CPlatformKey::Generate();
  std::vector<uint8_t> cose;
  // A failure to make the key, export it or draw the id returns NTE_FAIL before the store is
  // changed.
  if (!key || !key->PrivateKeyDer(credential.privateKey) || !key->CosePublicKey(cose) ||
      !RandomBytes(credential.id, kCredentialIdLength))
    return NTE_FAIL;

  // Attested credential data: AAGUID (zero for "none" attestation), id length, id, key.
  std::vector<uint8_t> authData = AuthenticatorDataHead(rpId, kFlagUp | kFlagUv | kFlagAt, credential.signCount);
  // 16 zero bytes of AAGUID follow the 37-byte head.
  authData.insert(authData.end(), 16, 0);
  // The credential id length goes in big-endian. For the 32-byte id this is 0x00 0x20, so the
  // layout is 37 + 16 + 2 + 32 bytes followed by the COSE key.
  authData.push_back(static_cast<uint8_t>(credential.id.size() >> 8));
  authData.push_back(static_cast<uint8_t>(credential.id.size()));
  authData.insert(authData.end(), credential.id.begin(), credential.id.end());
  authData.insert(authData.end(), cose.begin(), cose.end());

  // A new discoverable credential replaces the one the same account had with this party.
  if (credential.discoverable) {
    // Only discoverable credentials of the same party with the same user handle go;
    // non-discoverable ones stay.
    Forget(credentials, [&](const STORED_CREDENTIAL& c) {
      return c.discoverable && c.rpId == rpId && c.userHandle == credential.userHandle;
    });
  }
  // Copied before the move below empties `credential.id`.
  made.credentialId = credential.id;
  made.residentKey = credential.discoverable;
  // Appended at the end, so store order runs oldest first; GetAssertion's selection relies on that
  // to reach the newest.
  credentials.push_back(std::move(credential));
  if (HRESULT hr = store.Save(); FAILED(hr)) return hr;

  // Built only after the credential has been saved; a failed save returns above with no
  // attestation.
  made.attestationObject = AttestationObjectNone(authData);
  made.authenticatorData = std::move(authData);
  return S_OK;
}

HRESULT CPlatformAuthenticator::GetAssertion(LPCWSTR rpIdText, PCWEBAUTHN_CLIENT_DATA clientData,
                                             PCWEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS options,
                                             SIGNED_ASSERTION& signedAssertion) {
  std::string rpId;
  // Malformed input gives E_INVALIDARG; an unsupported hash or attachment gives NTE_NOT_SUPPORTED,
  // as in MakeCredential.
  if (!ToUtf8(rpIdText, rpId) || !ValidClientData(clientData) || !options || options->dwVersion < 1 ||
      !ValidCredentialList(options->CredentialList))
    return E_INVALIDARG;
  if (!SameText(clientData->pwszHashAlgId, WEBAUTHN_HASH_ALGORITHM_SHA_256) ||
      options->dwAuthenticatorAttachment == WEBAUTHN_AUTHENTICATOR_ATTACHMENT_CROSS_PLATFORM)
    return NTE_NOT_SUPPORTED;

  CCredentialStore store;
  if (HRESULT hr = store.Open(); FAILED(hr)) return hr;
  auto& credentials = store.Credentials();
  // An allow list picks among the party's credentials; without one the newest discoverable
  // credential of the party answers.
  STORED_CREDENTIAL* chosen = nullptr;
  // Each eligible credential overwrites `chosen`, so the last in store order wins. With
  // credentials A, B, C of this party and an allow list naming A and C, C signs.
  for (auto& c : credentials) {
    if (c.rpId != rpId) continue;
    // A non-empty allow list admits listed credentials whether or not they are discoverable.
    bool eligible = options->CredentialList.cCredentials ? Listed(options->CredentialList, c.id) : c.discoverable;
    if (eligible) chosen = &c;
  }
  if (!chosen) return NTE_NOT_FOUND;

  std::unique_ptr<CPlatformKey> key = CPlatformKey::FromDer(chosen->privateKey);
  // A stored key that doesn't parse gives NTE_BAD_DATA and leaves the counter unchanged.
  if (!key) return NTE_BAD_DATA;
  // The counter is stored before anything is signed with it, so no value is ever used twice.
  ++chosen->signCount;
  // A failed save returns before signing, so no assertion carries a counter that isn't stored.
  if (HRESULT hr = store.Save(); FAILED(hr)) return hr;

  // The flags lack AT, so the authenticator data is the 37-byte head alone; a counter raised from
  // 4 to 5 writes 00 00 00 05.
  std::vector<uint8_t> authData = AuthenticatorDataHead(rpId, kFlagUp | kFlagUv, chosen->signCount);
  // The signed message is the authenticator data followed by the 32-byte SHA-256 of the client
  // data JSON.
  std::vector<uint8_t> message = authData;
  std::vector<uint8_t> clientDataHash = Sha256(clientData->pbClientDataJSON, clientData->cbClientDataJSON);
  message.insert(message.end(), clientDataHash.begin(), clientDataHash.end());
  if (!key->Sign(message, signedAssertion.signature)) return NTE_FAIL;

  signedAssertion.credentialId = chosen->id;
  signedAssertion.authenticatorData = std::move(authData);
  // Left empty for a non-discoverable credential.
  if (chosen->discoverable) signedAssertion.userHandle = chosen->userHandle;
  return S_OK;
}

HRESULT CPlatformAuthenticator::DeleteCredential(DWORD cbCredentialId, const BYTE* pbCredentialId) {
  if (!pbCredentialId || cbCredentialId == 0) return E_INVALIDARG;
  std::vector<uint8_t> id = Bytes(pbCredentialId, cbCredentialId);
  CCredentialStore store;
  if (HRESULT hr = store.Open(); FAILED(hr)) return hr;
  auto& credentials = store.Credentials();
  // Removes every credential with exactly this id, whatever its party. When none matches, the
  // result is NTE_NOT_FOUND and nothing is saved.
  if (!Forget(credentials, [&](const STORED_CREDENTIAL& c) { return c.id == id; })) return NTE_NOT_FOUND;
  return store.Save();
}
