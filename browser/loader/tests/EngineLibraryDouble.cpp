// The engine library of the loader's tests, copied into temporary installations as
// NewCefEngine/libcef.dll or the program folder's libcef.dll. It only notes its load, so that
// a test sees which engine library was loaded, and in which order with the core.
#include "browser/loader/tests/DoubleRecord.h"

namespace {
const browser_double::CLoadRecord s_loaded;
}  // namespace
