// Export control of libcef.dll, the engine library: it builds with hidden symbols and exports
// the engine calls the browser core makes.
#pragma once

#define KWENGINE_API __attribute__((visibility("default")))
