// The remote switch file commonConfig.view.txt as the loader reads it: JSON whose
// "keyValueConfig" object holds arrays of {"key", "value"} elements.
#pragma once

#include <string>

namespace kwloader {

// Strict UTF-8 JSON (a UTF-8 byte-order mark at the start is skipped). Walks the members of
// "keyValueConfig" in document order and, in each member that is an array, its elements in
// order; the first element with a string "key" equal to `key` (byte for byte) and a "value"
// that is a JSON integer within the 32-bit range sets `value` and succeeds. A matching
// element with any other "value" (a string, 50.0, 5e1, 2147483648) is passed over. False
// otherwise, `value` left as it was.
bool ParseCommonConfigEx(const char* text, int length, const std::string& key, int& value);

}  // namespace kwloader
