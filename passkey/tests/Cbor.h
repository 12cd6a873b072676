// A small CBOR reader for the tests: enough to take apart an attestation object and the
// COSE key inside its authenticator data, as a relying party does.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CborItem {
  enum Kind { Unsigned, Negative, Bytes, Text, Array, Map, Other } kind = Other;
  int64_t integer = 0;  // Unsigned and Negative
  std::vector<uint8_t> bytes;
  std::string text;
  std::vector<CborItem> items;                       // Array
  std::vector<std::pair<CborItem, CborItem>> pairs;  // Map, in the order written

  const CborItem* Find(const std::string& key) const;
  const CborItem* Find(int64_t key) const;
};

// Decodes one item at `pos` and moves `pos` past it; false on malformed or unsupported input.
bool DecodeCbor(const std::vector<uint8_t>& data, size_t& pos, CborItem& item);
