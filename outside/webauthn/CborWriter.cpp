/*
 * Appends CBOR items to m_data. Every item starts with Head, which puts the major type in the top
 * three bits and writes the argument in its shortest form. Bytes and Text then copy the payload.
 * Array and Map write only the head: the caller must follow with `count` items, or twice `pairs`
 * items for a map.
 */
#include "outside/webauthn/CborWriter.h"

namespace {
constexpr uint8_t kUnsigned = 0, kNegative = 1, kByteString = 2, kTextString = 3, kArray = 4, kMap = 5;
}

void CCborWriter::Head(uint8_t majorType, uint64_t argument) {
  const uint8_t type = static_cast<uint8_t>(majorType << 5);
  // The shortest form, as canonical CBOR asks.
  int extraBytes;
  // For example, 500 is over 0xFF but not over 0xFFFF, so an unsigned 500 becomes 0x19 followed by
  // 0x01 0xF4.
  if (argument < 24) {
    m_data.push_back(static_cast<uint8_t>(type | argument));
    return;
  } else if (argument <= 0xFF) {
    m_data.push_back(type | 24);
    extraBytes = 1;
  } else if (argument <= 0xFFFF) {
    m_data.push_back(type | 25);
    extraBytes = 2;
  } else if (argument <= 0xFFFFFFFFu) {
    m_data.push_back(type | 26);
    extraBytes = 4;
  } else {
    m_data.push_back(type | 27);
    extraBytes = 8;
  }
  // The extra bytes are big-endian, most significant byte first.
  for (int shift = (extraBytes - 1) * 8; shift >= 0; shift -= 8)
    m_data.push_back(static_cast<uint8_t>(argument >> shift));
}

CCborWriter& CCborWriter::Int(int64_t value) {
  if (value >= 0) Head(kUnsigned, static_cast<uint64_t>(value));
  else Head(kNegative, static_cast<uint64_t>(-(value + 1)));
  return *this;
}

CCborWriter& CCborWriter::Bytes(const std::vector<uint8_t>& bytes) {
  Head(kByteString, bytes.size());
  m_data.insert(m_data.end(), bytes.begin(), bytes.end());
  return *this;
}

CCborWriter& CCborWriter::Text(const std::string& utf8) {
  Head(kTextString, utf8.size());
  m_data.insert(m_data.end(), utf8.begin(), utf8.end());
  return *this;
}

CCborWriter& CCborWriter::Array(uint64_t count) {
  Head(kArray, count);
  return *this;
}

CCborWriter& CCborWriter::Map(uint64_t pairs) {
  Head(kMap, pairs);
  return *this;
}
