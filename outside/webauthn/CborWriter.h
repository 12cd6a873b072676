// Definite-length CBOR (RFC 8949) for the attestation objects and COSE keys this library
// hands out: integers, byte and text strings, arrays and maps. Callers write map entries in
// the canonical order (shorter keys first, then bytewise) themselves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCborWriter {
 public:
  CCborWriter& Int(int64_t value);
  CCborWriter& Bytes(const std::vector<uint8_t>& bytes);
  CCborWriter& Text(const std::string& utf8);
  CCborWriter& Array(uint64_t count);
  CCborWriter& Map(uint64_t pairs);

  const std::vector<uint8_t>& Data() const { return m_data; }

 private:
  void Head(uint8_t majorType, uint64_t argument);

  std::vector<uint8_t> m_data;
};
