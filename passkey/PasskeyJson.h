// The JSON texts handed to the host: the public-key credential shapes a web page expects,
// assembled from fixed pieces and two small encoders, and the two settings read out of the
// page's creation options by plain text search. Pure functions on UTF-8 text.
#pragma once

#include <string>
#include <vector>

#include "webauthn/webauthn.h"
#include "platform/win32/types.h"

namespace quokka::webauthn::detail {

// RFC 4648 base64url without '=' padding; a null pointer or a length of 0 gives "".
std::string Base64UrlEncode(const unsigned char* data, size_t length);
// A JSON string literal with its quotes; bytes from 0x20 up pass through unchanged.
std::string JsonQuote(const std::string& text);

bool RequestsCredProps(const std::string& optionsJson);
bool RequiresResidentKey(const std::string& optionsJson);

// {"credProps":{"rk":...}} when asked for and the attestation version carries the flag, else {}.
std::string CredPropsExtensionJson(bool credPropsRequested, DWORD attestationVersion, BOOL residentKey);

std::string BuildRegistrationJson(const std::vector<unsigned char>& credentialId,
                                  const std::vector<unsigned char>& clientData,
                                  const std::vector<unsigned char>& attestationObject,
                                  const std::string& clientExtensionResults);
std::string BuildAssertionJson(const WEBAUTHN_ASSERTION& assertion, const std::vector<unsigned char>& clientData);

}  // namespace quokka::webauthn::detail
