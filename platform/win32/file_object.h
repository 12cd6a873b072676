// The open file behind a file HANDLE, shared by the parts of the file API that need its
// descriptor (reads and writes, byte-range locks, file-backed mappings).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/handle.h"

namespace win32 {

class CFileObject : public CKernelObject {
 public:
  CFileObject(int fd, std::string path, bool deleteOnClose, bool volume = false);
  ~CFileObject() override;
  int Fd() const { return m_fd; }
  bool IsVolume() const { return m_volume; }

  // The byte ranges this handle holds locked (offset, length), so that an unlock names
  // exactly a range that was locked, as Windows requires.
  void AddLockedRange(uint64_t offset, uint64_t length);
  // False when no such range is held.
  bool RemoveLockedRange(uint64_t offset, uint64_t length);

 private:
  int m_fd;
  std::string m_path;
  bool m_deleteOnClose;
  bool m_volume;  // "\\.\" and a volume's root: flushing it flushes the file system
  std::mutex m_locksGuard;
  std::vector<std::pair<uint64_t, uint64_t>> m_lockedRanges;
};

// The file object behind a handle, or nullptr with ERROR_INVALID_HANDLE set (also for a
// handle of another kind). The caller does not own the result.
CFileObject* FileFromHandle(HANDLE handle);

// Like FileFromHandle, with a reference the caller must Release, so that a concurrent
// CloseHandle cannot free the object while a call blocks on it (a waiting lock).
CFileObject* ReferenceFileFromHandle(HANDLE handle);

}  // namespace win32
