// The authenticator's credentials in one file of the user's, readable by its owner only:
// the file named by WEBAUTHN_STORE, else ~/.local/share/webauthn/credentials. Every change is
// made under a lock file and written to a new owner-only file that replaces the old one, so
// concurrent callers never lose an update and a crash never leaves half a store.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/types.h"

struct STORED_CREDENTIAL {
  std::vector<uint8_t> id;
  std::string rpId;  // UTF-8
  std::vector<uint8_t> userHandle;
  bool discoverable = false;
  uint32_t signCount = 0;
  std::vector<uint8_t> privateKey;  // DER; never leaves this library
};

class CCredentialStore {
 public:
  // The store's path; empty when neither WEBAUTHN_STORE nor HOME says where it lives.
  static std::string Path();

  // Takes the store's lock and reads it (a missing file is an empty store).
  // Failure: an HRESULT for the Windows error.
  HRESULT Open();
  HRESULT Save();
  ~CCredentialStore();

  std::vector<STORED_CREDENTIAL>& Credentials() { return m_credentials; }

 private:
  HRESULT Parse(const std::string& text);

  std::string m_path;
  int m_lockFd = -1;
  std::vector<STORED_CREDENTIAL> m_credentials;
};
