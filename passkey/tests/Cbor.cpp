/*
 * Decodes definite-length CBOR items recursively into CborItem trees and looks map values up by
 * text or integer key. Only major types 0 to 5 are read; tags, simple values and floats make
 * decoding fail.
 */
#include "Cbor.h"

const CborItem* CborItem::Find(const std::string& key) const {
  for (const auto& p : pairs)
    if (p.first.kind == Text && p.first.text == key) return &p.second;
  return nullptr;
}

const CborItem* CborItem::Find(int64_t key) const {
  for (const auto& p : pairs)
    if ((p.first.kind == Unsigned || p.first.kind == Negative) && p.first.integer == key) return &p.second;
  return nullptr;
}

bool DecodeCbor(const std::vector<uint8_t>& data, size_t& pos, CborItem& item) {
  if (pos >= data.size()) return false;
  uint8_t head = data[pos++];
  uint8_t major = head >> 5, info = head & 31;
  uint64_t arg = info;
  // Additional info 24 to 27 means the argument follows in 1, 2, 4 or 8 big-endian bytes; 28 to 31
  // are refused.
  if (info >= 24) {
    if (info > 27) return false;  // indefinite lengths are not used here
    size_t n = size_t(1) << (info - 24);
    // Compared as the remaining size so the subtraction cannot wrap; pos is within the data at
    // this point.
    if (data.size() - pos < n) return false;
    arg = 0;
    for (size_t i = 0; i < n; ++i) arg = arg << 8 | data[pos++];
  }
  switch (major) {
    case 0:
      item.kind = CborItem::Unsigned;
      item.integer = static_cast<int64_t>(arg);
      return true;
    case 1:
      item.kind = CborItem::Negative;
      // CBOR negatives store -1 minus the argument: argument 0 is -1, argument 6 is -7.
      item.integer = -1 - static_cast<int64_t>(arg);
      return true;
    case 2:
    case 3:
      // The argument is the byte length; a string running past the end fails.
      if (data.size() - pos < arg) return false;
      if (major == 2) {
        item.kind = CborItem::Bytes;
        item.bytes.assign(data.begin() + pos, data.begin() + pos + arg);
      } else {
        item.kind = CborItem::Text;
        item.text.assign(data.begin() + pos, data.begin() + pos + arg);
      }
      pos += arg;
      return true;
    case 4:
      item.kind = CborItem::Array;
      for (uint64_t i = 0; i < arg; ++i) {
        item.items.emplace_back();
        if (!DecodeCbor(data, pos, item.items.back())) return false;
      }
      return true;
    case 5:
      item.kind = CborItem::Map;
      for (uint64_t i = 0; i < arg; ++i) {
        item.pairs.emplace_back();
        if (!DecodeCbor(data, pos, item.pairs.back().first) || !DecodeCbor(data, pos, item.pairs.back().second))
          return false;
      }
      return true;
    default: return false;
  }
}
