// Answers a test can impose on the authenticator, read from the settings file named by the
// environment variable WEBAUTHN_TEST_CONTROL at every call (absent: the authenticator answers
// for itself). One "key=value" a line; '#' starts a comment. Keys:
//   api_version=<n>           the version WebAuthNGetApiVersionNumber reports
//   available=0|1             the availability answer
//   availability_hr=<hr>      the availability query fails with this HRESULT
//   make_credential_hr=<hr>   registration fails with this HRESULT (0x800704C7: the user cancelled)
//   get_assertion_hr=<hr>     sign-in fails with this HRESULT
//   delete_hr=<hr>            deletion fails with this HRESULT
//   incomplete=<part>         a call succeeds but leaves out record, credential_id,
//                             attestation_object, authenticator_data or signature
//   attestation_version=<n>   the version of the attestation record handed out
// HRESULTs in hex with 0x or in decimal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win32/types.h"

struct CTestControl {
  std::optional<DWORD> apiVersion;
  std::optional<BOOL> available;
  std::optional<HRESULT> availabilityHr;
  std::optional<HRESULT> makeCredentialHr;
  std::optional<HRESULT> getAssertionHr;
  std::optional<HRESULT> deleteHr;
  std::string incomplete;
  std::optional<DWORD> attestationVersion;

  static CTestControl Load();
};
