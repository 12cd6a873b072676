// Export control of KWBrowserCore.dll: the library builds with hidden symbols and exports
// its engine functions and the classes the rest of the core and its tests reach.
#pragma once

#define KWBROWSERCORE_API __attribute__((visibility("default")))
