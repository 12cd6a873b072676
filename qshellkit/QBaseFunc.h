// Small helpers of the Qt layer: the MD5 text of a string (image cache keys) and whether fonts
// should prefer full hinting (scaled screens of current Windows versions render crisper so).
#pragma once

#include <QString>

#include "qshellkit/QShellKitGlobal.h"

namespace QBaseFunc {

// The MD5 digest of the text's UTF-8 bytes as 32 lower-case hexadecimal digits.
QSHELLKIT_EXPORT QString md5(const QString& text);
// True on Windows 10 or later with a screen scale above 1 (logical pixels per inch over 96).
// Both facts are looked up once, at the first call.
QSHELLKIT_EXPORT bool isSetFontPerferHinting();

}  // namespace QBaseFunc
