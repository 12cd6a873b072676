// Export control of QDlgForge. Its functions and classes keep default visibility, so the
// library's tests and the comparison's own modules reach them, and a record made in one
// library narrows by dynamic_cast in another.
#pragma once

#include <QtGlobal>

#if defined(QDLGFORGE_LIBRARY)
#define QDLGFORGE_EXPORT Q_DECL_EXPORT
#else
#define QDLGFORGE_EXPORT Q_DECL_IMPORT
#endif
