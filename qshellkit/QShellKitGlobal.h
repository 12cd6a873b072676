// Export control of QShellKit. Every class that crosses a library border keeps default
// visibility, so its vtable and typeinfo come from QShellKit alone and a payload made in one
// library can be narrowed with dynamic_cast in another.
#pragma once

#include <QtGlobal>

#if defined(QSHELLKIT_LIBRARY)
#define QSHELLKIT_EXPORT Q_DECL_EXPORT
#else
#define QSHELLKIT_EXPORT Q_DECL_IMPORT
#endif
