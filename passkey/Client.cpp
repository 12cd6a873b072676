/*
 * Implements the Client calls on top of a binding made once, in the constructor. Each call first
 * checks that an implementation exists and that binding reached the Ok state. It then validates
 * the request and copies it into the system's record types, calls the bound entry point, and turns
 * the returned record into JSON before a guard frees it. The ClientImpl owns both the loader and
 * the binding, so the module is freed through that loader before the implementation is deleted.
 * Argument problems give InvalidArgument with E_INVALIDARG, system failures give ApiCallFailed
 * with the system's HRESULT, and records missing a part give IncompleteResult with E_UNEXPECTED.
 */
#include "passkey/Client.h"

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "passkey/ClientImpl.h"
#include "passkey/PasskeyJson.h"
#include "platform/win32/errors.h"
#include "platform/win32/text.h"

namespace quokka::webauthn {

namespace {

using detail::ApiBinding;
using detail::ClientImpl;

// 0x8007007E, the HRESULT a moved-from client reports for every call.
constexpr HRESULT kModNotFound = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);

Status Make(StatusCode code, HRESULT hr) { return {static_cast<int>(code), hr}; }
Status NotLoaded() { return Make(StatusCode::LibraryNotLoaded, kModNotFound); }
Status Invalid() { return Make(StatusCode::InvalidArgument, E_INVALIDARG); }
Status Incomplete() { return Make(StatusCode::IncompleteResult, E_UNEXPECTED); }
Status Success() { return Make(StatusCode::Ok, S_OK); }

// Only the Ok state counts as bound; every other state, including a failed availability query, is
// answered through ToStatus.
bool Bound(const ClientImpl* impl) { return impl->binding.capabilities.state == static_cast<int>(CapabilityState::Ok); }

// Strict UTF-8 to UTF-16: broken sequences and embedded NULs are refused rather than passed
// on as replacement characters or a silently shortened text (an rp id cut at a NUL would name
// another relying party).
bool Utf8ToUtf16(const std::string& utf8, std::wstring& wide) {
  // Empty text is refused as well, since every caller requires it non-empty; the INT_MAX limit
  // exists because MultiByteToWideChar takes an int length.
  if (utf8.empty() || utf8.size() > static_cast<size_t>(INT_MAX) || utf8.find('\0') != std::string::npos) return false;
  int length = static_cast<int>(utf8.size());
  // First pass only measures: with no output buffer the call returns the UTF-16 units needed, or 0
  // when MB_ERR_INVALID_CHARS meets a bad sequence.
  int size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, nullptr, 0);
  if (size <= 0) return false;
  std::wstring out(static_cast<size_t>(size), L'\0');
  // The length is given explicitly, so no terminator is written into the text; c_str supplies one.
  // `wide` is replaced only on full success.
  if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), length, out.data(), size) != size) return false;
  wide.swap(out);
  return true;
}

// The records carry DWORD lengths; a longer buffer would reach the system cut short.
template <class Buffer>
bool FitsRecord(const Buffer& bytes) {
  return bytes.size() <= 0xFFFFFFFFu;
}

bool NoEmptyId(const std::vector<std::vector<unsigned char>>& ids) {
  for (const auto& id : ids)
    if (id.empty() || !FitsRecord(id)) return false;
  // The count must fit as well, because WEBAUTHN_CREDENTIALS carries it as a DWORD.
  return ids.size() <= 0xFFFFFFFFu;
}

// One record per id; the records point into `ids`, which must outlive them.
std::vector<WEBAUTHN_CREDENTIAL> BuildCredentialList(std::vector<std::vector<unsigned char>>& ids) {
  std::vector<WEBAUTHN_CREDENTIAL> list;
  list.reserve(ids.size());
  // Non-const because the records hold non-const byte pointers; callers pass local copies of the
  // request's ids, declared before the list so they outlive it.
  for (auto& id : ids)
    list.push_back({WEBAUTHN_CREDENTIAL_CURRENT_VERSION, static_cast<DWORD>(id.size()), id.data(),
                    WEBAUTHN_CREDENTIAL_TYPE_PUBLIC_KEY});
  return list;
}

WEBAUTHN_CREDENTIALS AsCredentials(std::vector<WEBAUTHN_CREDENTIAL>& list) {
  // An empty list goes out as a count of 0 with a null pointer, which for an assertion lets the
  // authenticator offer any discoverable credential.
  return {static_cast<DWORD>(list.size()), list.empty() ? nullptr : list.data()};
}

// The record points into `clientData` without copying, so that vector must stay unchanged until
// the system call returns; the system hashes those bytes with SHA-256.
WEBAUTHN_CLIENT_DATA ClientDataRecord(std::vector<unsigned char>& clientData) {
  return {WEBAUTHN_CLIENT_DATA_CURRENT_VERSION, static_cast<DWORD>(clientData.size()), clientData.data(),
          WEBAUTHN_HASH_ALGORITHM_SHA_256};
}

std::vector<unsigned char> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Frees a result with the library's own free function on every way out.
template <class Record, class FreeFn>
struct ResultGuard {
  // Filled by the system call through its address; left null when nothing came back, and then
  // nothing is freed.
  Record* record = nullptr;
  FreeFn free;
  // Only one guard may hold a given record, since each destructor frees what it holds.
  ~ResultGuard() {
    if (record) free(record);
  }
};

// A null record, or any part with a null pointer or zero length, turns a reported success into
// IncompleteResult.
bool HasAttestationParts(const WEBAUTHN_CREDENTIAL_ATTESTATION* a) {
  return a && a->pbCredentialId && a->cbCredentialId != 0 && a->pbAttestationObject && a->cbAttestationObject != 0;
}

bool HasAssertionParts(const WEBAUTHN_ASSERTION* a) {
  return a && a->Credential.pbId && a->Credential.cbId != 0 && a->pbAuthenticatorData && a->cbAuthenticatorData != 0 &&
         a->pbSignature && a->cbSignature != 0;
}

// The library stays loaded as long as the implementation lives, whatever the binding found.
void ReleaseImpl(ClientImpl*& impl) noexcept {
  if (!impl) return;
  // The module is freed before `delete` because the loader doing the freeing is a member of the
  // implementation.
  if (impl->binding.module) impl->loader.Free(impl->binding.module);
  delete impl;
  // Nulling through the reference keeps a later destructor or assignment from releasing the same
  // implementation twice.
  impl = nullptr;
}

}  // namespace

Client::Client() : m_impl(nullptr) {
  // The unique_ptr deletes the implementation if binding throws; binding failures themselves are
  // recorded in the capabilities, not thrown.
  std::unique_ptr<ClientImpl> impl(new ClientImpl());
  detail::BindWebAuthnApi(impl->binding);
  m_impl = impl.release();
}

Client::Client(Client&& other) noexcept : m_impl(other.m_impl) { other.m_impl = nullptr; }

Client& Client::operator=(Client&& other) noexcept {
  // Without this check a self-move would release its own implementation and then take the null it
  // had just written.
  if (this != &other) {
    ReleaseImpl(m_impl);
    m_impl = other.m_impl;
    other.m_impl = nullptr;
  }
  return *this;
}

Client::~Client() { ReleaseImpl(m_impl); }

Capabilities Client::GetCapabilities() const {
  if (!m_impl) return {static_cast<int>(CapabilityState::LibraryNotLoaded), 0, 0, kModNotFound};
  return m_impl->binding.capabilities;
}

Status Client::MakeCredential(const RegistrationRequest& request, HWND parent, std::string& json) const {
  // Checked before `json` is cleared, so a moved-from client leaves the caller's text untouched;
  // every later failure leaves it empty.
  if (!m_impl) return NotLoaded();
  json.clear();
  const ApiBinding& api = m_impl->binding;
  if (!Bound(m_impl)) return detail::ToStatus(api.capabilities);

  // Length limits are checked together with emptiness so that no size is cut short by the DWORD
  // casts below.
  if (request.rpId.empty() || request.rpName.empty() || request.userName.empty() || request.userDisplayName.empty() ||
      request.clientDataJson.empty() || request.userId.empty() || !NoEmptyId(request.excludeCredentialIds) ||
      !FitsRecord(request.clientDataJson) || !FitsRecord(request.userId))
    return Invalid();

  std::wstring rpId, rpName, userName, userDisplayName;
  if (!Utf8ToUtf16(request.rpId, rpId) || !Utf8ToUtf16(request.rpName, rpName) ||
      !Utf8ToUtf16(request.userName, userName) || !Utf8ToUtf16(request.userDisplayName, userDisplayName))
    return Invalid();

  // Mutable copies: the records need non-const pointers while the request is const.
  std::vector<unsigned char> userId = request.userId;
  std::vector<unsigned char> clientData = Bytes(request.clientDataJson);
  std::vector<std::vector<unsigned char>> excludeIds = request.excludeCredentialIds;
  std::vector<WEBAUTHN_CREDENTIAL> excludeList = BuildCredentialList(excludeIds);

  // Both settings come from a text search of the page's options; empty options give false for
  // both.
  const bool credProps = detail::RequestsCredProps(request.optionsJson);
  const bool residentKey = detail::RequiresResidentKey(request.optionsJson);

  WEBAUTHN_RP_ENTITY_INFORMATION rp{WEBAUTHN_RP_ENTITY_INFORMATION_CURRENT_VERSION, rpId.c_str(), rpName.c_str(),
                                    nullptr};
  WEBAUTHN_USER_ENTITY_INFORMATION user{WEBAUTHN_USER_ENTITY_INFORMATION_CURRENT_VERSION,
                                        static_cast<DWORD>(userId.size()),
                                        userId.data(),
                                        userName.c_str(),
                                        nullptr,
                                        userDisplayName.c_str()};
  WEBAUTHN_COSE_CREDENTIAL_PARAMETER es256{WEBAUTHN_COSE_CREDENTIAL_PARAMETER_CURRENT_VERSION,
                                           WEBAUTHN_CREDENTIAL_TYPE_PUBLIC_KEY,
                                           WEBAUTHN_COSE_ALGORITHM_ECDSA_P256_WITH_SHA256};
  // ES256 is the only algorithm offered.
  WEBAUTHN_COSE_CREDENTIAL_PARAMETERS parameters{1, &es256};
  WEBAUTHN_CLIENT_DATA clientDataRecord = ClientDataRecord(clientData);

  BOOL credPropsValue = TRUE;
  // Attached only when the page asked for credProps; otherwise Extensions stays zeroed.
  WEBAUTHN_EXTENSION credPropsExtension{WEBAUTHN_EXTENSIONS_IDENTIFIER_CRED_PROPS, sizeof(BOOL), &credPropsValue};
  WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS options{};
  options.dwVersion = WEBAUTHN_AUTHENTICATOR_MAKE_CREDENTIAL_OPTIONS_VERSION_1;
  options.dwTimeoutMilliseconds = request.timeoutMilliseconds;
  options.CredentialList = AsCredentials(excludeList);
  if (credProps) options.Extensions = {1, &credPropsExtension};
  // Platform attachment, required user verification and no attestation are fixed, whatever the
  // page's options say.
  options.dwAuthenticatorAttachment = WEBAUTHN_AUTHENTICATOR_ATTACHMENT_PLATFORM;
  options.bRequireResidentKey = residentKey ? TRUE : FALSE;
  options.dwUserVerificationRequirement = WEBAUTHN_USER_VERIFICATION_REQUIREMENT_REQUIRED;
  options.dwAttestationConveyancePreference = WEBAUTHN_ATTESTATION_CONVEYANCE_PREFERENCE_NONE;

  // Set up before the call so the record is freed on every return below, failures included.
  ResultGuard<WEBAUTHN_CREDENTIAL_ATTESTATION, PFN_WebAuthNFreeCredentialAttestation> attestation{
      nullptr, api.freeCredentialAttestation};
  HRESULT hr = api.makeCredential(parent, &rp, &user, &parameters, &clientDataRecord, &options, &attestation.record);
  // The system's HRESULT is kept, for example a cancel, or an excluded credential the
  // authenticator already holds.
  if (FAILED(hr)) return Make(StatusCode::ApiCallFailed, hr);
  const WEBAUTHN_CREDENTIAL_ATTESTATION* a = attestation.record;
  if (!HasAttestationParts(a)) return Incomplete();

  // Records below version 4 end before the resident-key flag: it must not be read there.
  BOOL rk = a->dwVersion >= WEBAUTHN_CREDENTIAL_ATTESTATION_VERSION_4 ? a->bResidentKey : FALSE;
  std::string extensions = detail::CredPropsExtensionJson(credProps, a->dwVersion, rk);
  // The id and attestation object are copied out of the record here, before the guard frees it on
  // return.
  json = detail::BuildRegistrationJson({a->pbCredentialId, a->pbCredentialId + a->cbCredentialId}, clientData,
                                       {a->pbAttestationObject, a->pbAttestationObject + a->cbAttestationObject},
                                       extensions);
  return Success();
}

Status Client::GetAssertion(const AssertionRequest& request, HWND parent, std::string& json) const {
  if (!m_impl) return NotLoaded();
  json.clear();
  const ApiBinding& api = m_impl->binding;
  if (!Bound(m_impl)) return detail::ToStatus(api.capabilities);

  if (request.rpId.empty() || request.clientDataJson.empty() || !NoEmptyId(request.allowCredentialIds) ||
      !FitsRecord(request.clientDataJson))
    return Invalid();
  std::wstring rpId;
  if (!Utf8ToUtf16(request.rpId, rpId)) return Invalid();

  std::vector<unsigned char> clientData = Bytes(request.clientDataJson);
  std::vector<std::vector<unsigned char>> allowIds = request.allowCredentialIds;
  // Copied into locals because the records point into them until getAssertion returns.
  std::vector<WEBAUTHN_CREDENTIAL> allowList = BuildCredentialList(allowIds);
  WEBAUTHN_CLIENT_DATA clientDataRecord = ClientDataRecord(clientData);

  WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS options{};
  options.dwVersion = WEBAUTHN_AUTHENTICATOR_GET_ASSERTION_OPTIONS_VERSION_1;
  options.dwTimeoutMilliseconds = request.timeoutMilliseconds;
  options.CredentialList = AsCredentials(allowList);
  options.dwAuthenticatorAttachment = WEBAUTHN_AUTHENTICATOR_ATTACHMENT_PLATFORM;
  options.dwUserVerificationRequirement = WEBAUTHN_USER_VERIFICATION_REQUIREMENT_REQUIRED;

  ResultGuard<WEBAUTHN_ASSERTION, PFN_WebAuthNFreeAssertion> assertion{nullptr, api.freeAssertion};
  HRESULT hr = api.getAssertion(parent, rpId.c_str(), &clientDataRecord, &options, &assertion.record);
  if (FAILED(hr)) return Make(StatusCode::ApiCallFailed, hr);
  // The credential id, authenticator data and signature are required; a missing user handle is
  // allowed.
  if (!HasAssertionParts(assertion.record)) return Incomplete();

  // Reads straight from the record, so it must run while the guard still holds it.
  json = detail::BuildAssertionJson(*assertion.record, clientData);
  return Success();
}

Status Client::DeletePlatformCredential(const std::vector<unsigned char>& credentialId) const {
  if (!m_impl) return NotLoaded();
  const ApiBinding& api = m_impl->binding;
  if (!Bound(m_impl)) return detail::ToStatus(api.capabilities);
  // The optional entry point is checked before the id, so without it even an empty id gets
  // ApiCallFailed with ERROR_NOT_SUPPORTED.
  if (!api.deletePlatformCredential) return Make(StatusCode::ApiCallFailed, HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
  if (credentialId.empty() || !FitsRecord(credentialId)) return Invalid();
  // The result is judged with SUCCEEDED, so S_FALSE also counts as deleted.
  HRESULT hr = api.deletePlatformCredential(static_cast<DWORD>(credentialId.size()), credentialId.data());
  // A credential that is already gone counts as deleted.
  if (hr == NTE_NOT_FOUND || SUCCEEDED(hr)) return Success();
  return Make(StatusCode::ApiCallFailed, hr);
}

}  // namespace quokka::webauthn
