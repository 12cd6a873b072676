// The byte rule of report-URL escaping, shared by QDlgForge's escapeUrl and ElementKit's
// URLEncode so that both escape alike. Free of Qt; each library that links suite_text keeps
// its own hidden copy.
#pragma once

#include <string>

namespace urlescape {

// A-Z, a-z, 0-9, ! ' ( ) * - . / : _ ~ and % pass unchanged; % passes so that escaped text
// passes through again unchanged.
bool IsKeptByte(unsigned char c);

// The UTF-8 bytes escaped: every other byte becomes "%" and two lower-case hex digits
// ("=" gives "%3d"). False, with `escaped` empty, when the result and its terminating zero
// need more than `maxLength` characters.
bool EscapeUtf8(const std::string& utf8, int maxLength, std::string& escaped);

}  // namespace urlescape
