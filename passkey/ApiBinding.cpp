/*
 * Binds the WebAuthn API through the binding's loader from webauthn.dll in the system directory.
 * It resolves six required entry points and an optional deletion entry, then asks the library for
 * its version and for platform authenticator availability. The first stage that fails ends the
 * binding and leaves its own capability state and HRESULT. ToStatus turns the recorded
 * capabilities into the status callers see.
 */
#include "passkey/ApiBinding.h"

#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/module.h"

namespace quokka::webauthn::detail {

namespace {

constexpr HRESULT kModNotFound = HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);   // 0x8007007E
constexpr HRESULT kOldWinVersion = HRESULT_FROM_WIN32(1150);                // ERROR_OLD_WIN_VERSION, 0x8007047E
constexpr HRESULT kNotSupported = HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED);  // 0x80070032
constexpr DWORD kMinimumApiVersion = 2;

// Falls back when the loader reports no error: FromWin32OrDefault(0, ERROR_MOD_NOT_FOUND) gives
// 0x8007007E.
HRESULT FromWin32OrDefault(DWORD error, DWORD fallback) { return HRESULT_FROM_WIN32(error != 0 ? error : fallback); }

template <class Fn>
bool Lookup(ApiBinding& binding, const char* name, Fn& entry) {
  // Through the generic function pointer type, as an entry point found by name is untyped.
  using Generic = void (*)();
  // A null result from GetProc leaves the entry null and the lookup false.
  entry = reinterpret_cast<Fn>(reinterpret_cast<Generic>(binding.loader->GetProc(binding.module, name)));
  return entry != nullptr;
}

bool LookupRequiredEntries(ApiBinding& b) {
  // Stops at the first missing name, so the LastError read after a failure refers to that lookup.
  return Lookup(b, "WebAuthNGetApiVersionNumber", b.getApiVersionNumber) &&
         Lookup(b, "WebAuthNIsUserVerifyingPlatformAuthenticatorAvailable", b.isPlatformAuthenticatorAvailable) &&
         Lookup(b, "WebAuthNAuthenticatorMakeCredential", b.makeCredential) &&
         Lookup(b, "WebAuthNFreeCredentialAttestation", b.freeCredentialAttestation) &&
         Lookup(b, "WebAuthNAuthenticatorGetAssertion", b.getAssertion) &&
         Lookup(b, "WebAuthNFreeAssertion", b.freeAssertion);
}

}  // namespace

std::wstring WebAuthnDllPath() {
  std::vector<WCHAR> buffer;
  for (;;) {
    // With too small a buffer the call returns the size needed including the terminator; with room
    // it returns the length without it, hence the n < size test. For example, a first call returns
    // 20, the buffer grows to 21 and the second call returns 19.
    UINT n = GetSystemDirectoryW(buffer.empty() ? nullptr : buffer.data(), static_cast<UINT>(buffer.size()));
    if (n == 0) return std::wstring();
    if (n < buffer.size()) {
      std::wstring path(buffer.data(), n);
      // The separator is added only when the directory text lacks one.
      if (path.back() != L'\\') path += L'\\';
      return path + L"webauthn.dll";
    }
    buffer.assign(static_cast<size_t>(n) + 1, L'\0');
  }
}

void BindWebAuthnApi(ApiBinding& b) {
  b.module = nullptr;
  // Starting values; each early return overwrites only what its failing stage sets.
  b.capabilities = {static_cast<int>(CapabilityState::LibraryNotLoaded), 0, 0, kModNotFound};

  b.module = b.loader->Load(WebAuthnDllPath());
  if (!b.module) {
    b.capabilities.hr = FromWin32OrDefault(b.loader->LastError(), ERROR_MOD_NOT_FOUND);
    return;
  }
  // The library stays loaded from here on, whatever follows, until the client is destroyed.
  if (!LookupRequiredEntries(b)) {
    b.capabilities.state = static_cast<int>(CapabilityState::EntryPointMissing);
    b.capabilities.hr = FromWin32OrDefault(b.loader->LastError(), ERROR_PROC_NOT_FOUND);
    return;
  }
  // Optional: a missing deletion entry leaves its pointer null and binding continues.
  Lookup(b, "WebAuthNDeletePlatformCredential", b.deletePlatformCredential);

  b.capabilities.apiVersion = b.getApiVersionNumber();
  if (b.capabilities.apiVersion < kMinimumApiVersion) {
    b.capabilities.state = static_cast<int>(CapabilityState::ApiVersionTooOld);
    b.capabilities.hr = kOldWinVersion;
    return;
  }

  BOOL available = FALSE;
  HRESULT hr = b.isPlatformAuthenticatorAvailable(&available);
  // Recorded even when the query fails.
  b.capabilities.platformAuthenticatorAvailable = available;
  if (FAILED(hr)) {
    b.capabilities.state = static_cast<int>(CapabilityState::AvailabilityQueryFailed);
    b.capabilities.hr = hr;
  } else if (available) {
    b.capabilities.state = static_cast<int>(CapabilityState::Ok);
    b.capabilities.hr = S_OK;
  } else {
    b.capabilities.state = static_cast<int>(CapabilityState::PlatformAuthenticatorUnavailable);
    b.capabilities.hr = kNotSupported;
  }
}

Status ToStatus(const Capabilities& c) {
  switch (static_cast<CapabilityState>(c.state)) {
    case CapabilityState::Ok: return {static_cast<int>(StatusCode::Ok), S_OK};
    case CapabilityState::LibraryNotLoaded:
    case CapabilityState::EntryPointMissing:
    case CapabilityState::ApiVersionTooOld:
    // These states pass their own number through as the status code, together with the recorded
    // HRESULT.
    case CapabilityState::PlatformAuthenticatorUnavailable: return {c.state, c.hr};
    case CapabilityState::AvailabilityQueryFailed: return {static_cast<int>(StatusCode::ApiCallFailed), c.hr};
  }
  // A state outside the cases above gives ApiCallFailed with E_UNEXPECTED.
  return {static_cast<int>(StatusCode::ApiCallFailed), E_UNEXPECTED};
}

}  // namespace quokka::webauthn::detail
