// Escaping of the values put into report URLs.
#pragma once

#include <QString>

#include "qdlgforge/QDlgForgeGlobal.h"

// The text's UTF-8 bytes with every byte but A-Z, a-z, 0-9, ! ' ( ) * - . / : _ ~ and % written
// as "%" and two lower-case hex digits: "=\"600000.SH\"" gives "%3d%22600000.SH%22". The
// percent sign is kept, so an escaped text passes through unchanged. When the result and its
// terminating zero need more than `maxLength` characters, the result is empty; callers must
// then not send a URL with the empty part. `flags` other than 0 act as 0.
QDLGFORGE_EXPORT QString escapeUrl(const QString& text, int maxLength, int flags);
