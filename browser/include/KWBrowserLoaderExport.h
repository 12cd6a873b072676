// Export control of KWBrowserLoader.dll: the library builds with hidden symbols and exports
// the classes its hosts call, as the Windows library exports them.
#pragma once

#define KWBROWSERLOADER_API __attribute__((visibility("default")))
