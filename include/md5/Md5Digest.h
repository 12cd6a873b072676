// MD5 (RFC 1321) computed incrementally. The updater checks downloaded packages with it and
// names base packages after the digest of update.ini; the shells' crash path digests with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Md5Digest {
 public:
  Md5Digest();

  // Adds bytes; any number of calls with any lengths (0 included).
  void Update(const void* data, size_t length);
  // Pads the message and renders the digest as 32 lower-case hex digits. Taken once, at
  // the end of the input.
  std::string HexDigest();
  // The same into `hex` (32 digits and a terminating zero), without allocating: usable where
  // nothing may allocate, as in a crash handler.
  void HexDigest(char hex[33]);

 private:
  void Transform(const uint8_t block[64]);

  uint32_t m_state[4];
  uint32_t m_countLow = 0;   // message length in bits, low word
  uint32_t m_countHigh = 0;  // and high word
  uint8_t m_buffer[64];      // input not yet transformed
  uint8_t m_digest[16];
};
