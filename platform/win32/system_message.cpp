/*
 * Answers FormatMessageW for system error texts from a fixed table keyed by error code, and
 * LocalFree for the buffer it hands out. FormatMessageW checks the flags, finds the code and
 * appends "\r\n". It then either allocates a zeroed buffer with calloc, which the caller gives
 * back to LocalFree (a call to free), or copies into the caller's buffer. Every path sets the last
 * error, ERROR_SUCCESS included, so a caller can read it after any return.
 */
#include "platform/win32/system_message.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/mapping.h"
#include "platform/win32/process.h"
#include "platform/win32/version.h"

namespace {

// The message texts of the error codes this layer reports.
const std::map<DWORD, const wchar_t*>& Messages() {
  // Built on the first call and never destroyed, so lookups still work while static objects are
  // torn down; the initialization of a function-local static is thread-safe.
  static const auto* s_messages = new std::map<DWORD, const wchar_t*>{
      {ERROR_SUCCESS, L"The operation completed successfully."},
      {ERROR_INVALID_FUNCTION, L"Incorrect function."},
      {ERROR_FILE_NOT_FOUND, L"The system cannot find the file specified."},
      {ERROR_PATH_NOT_FOUND, L"The system cannot find the path specified."},
      {ERROR_ACCESS_DENIED, L"Access is denied."},
      {ERROR_INVALID_HANDLE, L"The handle is invalid."},
      {ERROR_NOT_ENOUGH_MEMORY, L"Not enough memory resources are available to process this command."},
      {ERROR_BAD_FORMAT, L"An attempt was made to load a program with an incorrect format."},
      {ERROR_INVALID_DATA, L"The data is invalid."},
      {ERROR_OUTOFMEMORY, L"Not enough memory resources are available to complete this operation."},
      {ERROR_NOT_SAME_DEVICE, L"The system cannot move the file to a different disk drive."},
      {ERROR_NO_MORE_FILES, L"There are no more files."},
      {ERROR_BAD_LENGTH, L"The program issued a command but the command length is incorrect."},
      {ERROR_WRITE_FAULT, L"The system cannot write to the specified device."},
      {ERROR_READ_FAULT, L"The system cannot read from the specified device."},
      {ERROR_SHARING_VIOLATION, L"The process cannot access the file because it is being used by another process."},
      {ERROR_LOCK_VIOLATION,
       L"The process cannot access the file because another process has locked a portion of the file."},
      {ERROR_HANDLE_EOF, L"Reached the end of the file."},
      {ERROR_HANDLE_DISK_FULL, L"The disk is full."},
      {ERROR_NOT_SUPPORTED, L"The request is not supported."},
      {ERROR_FILE_EXISTS, L"The file exists."},
      {ERROR_INVALID_PARAMETER, L"The parameter is incorrect."},
      {ERROR_BROKEN_PIPE, L"The pipe has been ended."},
      {ERROR_DISK_FULL, L"There is not enough space on the disk."},
      {ERROR_INSUFFICIENT_BUFFER, L"The data area passed to a system call is too small."},
      {ERROR_INVALID_NAME, L"The filename, directory name, or volume label syntax is incorrect."},
      {ERROR_MOD_NOT_FOUND, L"The specified module could not be found."},
      {ERROR_PROC_NOT_FOUND, L"The specified procedure could not be found."},
      {ERROR_DIR_NOT_EMPTY, L"The directory is not empty."},
      {ERROR_NOT_LOCKED, L"The segment is already unlocked."},
      {ERROR_BAD_PATHNAME, L"The specified path is invalid."},
      {ERROR_BUSY, L"The requested resource is in use."},
      {ERROR_ALREADY_EXISTS, L"Cannot create a file when that file already exists."},
      {ERROR_BAD_EXE_FORMAT, L"The file is not a valid application."},
      {ERROR_FILENAME_EXCED_RANGE, L"The filename or extension is too long."},
      {ERROR_MORE_DATA, L"More data is available."},
      {ERROR_NO_MORE_ITEMS, L"No more data is available."},
      {ERROR_DIRECTORY, L"The directory name is invalid."},
      {ERROR_NOT_OWNER, L"Attempt to release mutex not owned by caller."},
      {ERROR_PARTIAL_COPY, L"Only part of a memory read or write request was completed."},
      {ERROR_MR_MID_NOT_FOUND, L"The system cannot find message text for the message number."},
      {ERROR_INVALID_ADDRESS, L"Attempt to access invalid address."},
      {ERROR_OPERATION_ABORTED, L"The I/O operation has been aborted."},
      {ERROR_FILE_INVALID,
       L"The volume for a file has been externally altered so that the opened file is no longer valid."},
      {ERROR_MAPPED_ALIGNMENT, L"The base address or the file offset specified does not have the proper alignment."},
      {ERROR_NOT_FOUND, L"Element not found."},
      {ERROR_CANCELLED, L"The operation was canceled by the user."},
      {ERROR_INVALID_WINDOW_HANDLE, L"Invalid window handle."},
      {ERROR_TIMEOUT, L"This operation returned because the timeout period expired."},
      {ERROR_RESOURCE_DATA_NOT_FOUND, L"The specified image file did not contain a resource section."},
      {ERROR_RESOURCE_TYPE_NOT_FOUND, L"The specified resource type cannot be found in the image file."},
  };
  return *s_messages;
}

}  // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, va_list*) {
  // The source, language and argument list are never read. With FORMAT_MESSAGE_ALLOCATE_BUFFER the
  // null check applies to the LPWSTR* that receives the allocation.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE)) ||
      !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // ERROR_MR_MID_NOT_FOUND is itself in the table, so a caller can format the failure it gets
  // here.
  auto found = Messages().find(messageId);
  if (found == Messages().end()) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  std::wstring text = std::wstring(found->second) + L"\r\n";
  // Counts the added "\r\n" but not the terminator: ERROR_SUCCESS has 37 characters of text, so
  // length is 39 and 40 characters are needed.
  const DWORD length = static_cast<DWORD>(text.size());
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // `size` is then the least number of characters to allocate.
    const size_t count = std::max<size_t>(text.size() + 1, size);
    auto* allocated = static_cast<wchar_t*>(std::calloc(count, sizeof(wchar_t)));
    if (!allocated) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // Writes through `buffer` only after the allocation succeeded, so on failure the caller's
    // pointer is left as it was.
    wmemcpy(allocated, text.c_str(), text.size() + 1);
    *reinterpret_cast<LPWSTR*>(buffer) = allocated;
  } else {
    // The terminator must fit as well: for ERROR_SUCCESS a size of 39 fails and nothing is written
    // to `buffer`.
    if (size < length + 1) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    wmemcpy(buffer, text.c_str(), text.size() + 1);
  }
  SetLastError(ERROR_SUCCESS);
  return length;
}

// Returns nullptr whatever it is given; only memory from calloc, such as FormatMessageW's
// allocation, may be passed, and nullptr does nothing, as with free.
HLOCAL LocalFree(HLOCAL memory) {
  std::free(memory);
  return nullptr;
}
