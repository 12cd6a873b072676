/*
 * Gives a view's length from the view table in mapping.cpp, setting ERROR_INVALID_ADDRESS for an
 * unknown address.
 */
#include "platform/win32/mapping_size.h"

#include "platform/win32/errors.h"

namespace win32 {
size_t MappedViewLength(const void* base);  // mapping.cpp
}  // namespace win32

SIZE_T GetMappedViewSize(LPCVOID view) {
  size_t length = win32::MappedViewLength(view);
  if (length == 0) SetLastError(ERROR_INVALID_ADDRESS);
  return length;
}
