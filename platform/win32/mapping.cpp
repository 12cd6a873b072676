#include "platform/win32/mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win32/errors.h"
#include "platform/win32/file_object.h"
#include "platform/win32/named_object.h"

namespace win32 {
namespace {

constexpr uint64_t kAllocationGranularity = 64 * 1024;

// The mapping's memory: the named object's file, or an anonymous memory file.
struct CMappingState {
  explicit CMappingState(int fd, bool writable) : m_fd(fd), m_writable(writable) {}
  ~CMappingState() { close(m_fd); }
  int m_fd;
  bool m_writable;
};

class CMappingObject : public CKernelObject {
 public:
  explicit CMappingObject(std::shared_ptr<CMappingState> state) : m_state(std::move(state)) {}
  std::shared_ptr<CMappingState> State() const { return m_state; }

 private:
  std::shared_ptr<CMappingState> m_state;
};

struct View {
  size_t length;
  std::shared_ptr<CMappingState> mapping;  // a view keeps its mapping alive
};

std::mutex& ViewsLock() {
  static auto* s_lock = new std::mutex;
  return *s_lock;
}
std::map<const char*, View>& Views() {
  static auto* s_views = new std::map<const char*, View>;
  return *s_views;
}

bool Resize(int fd, off_t size) {
  // Emptied first: a new mapping starts zero-filled whatever an earlier one left there.
  if (ftruncate(fd, 0) == 0 && ftruncate(fd, size) == 0) return true;
  SetLastError(Win32ErrorFromErrno(errno));
  return false;
}

HANDLE Wrap(int fd, bool writable) {
  return MakeHandle(new CMappingObject(std::make_shared<CMappingState>(fd, writable)));
}

// A mapping of an open file. It holds the file by a descriptor of its own, so its views
// outlive the file's handle, as on Windows. Size 0 means the file's size; a larger size
// with write access makes the file that long, as Windows does.
HANDLE MapFile(HANDLE file, DWORD protect, off_t size, LPCWSTR name) {
  if (name && *name) {
    SetLastError(ERROR_NOT_SUPPORTED);  // named mappings are of memory only here
    return nullptr;
  }
  CFileObject* object = ReferenceFileFromHandle(file);
  if (!object) return nullptr;
  int fd = fcntl(object->Fd(), F_DUPFD_CLOEXEC, 0);
  object->Release();
  if (fd < 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  const bool writable = protect == PAGE_READWRITE;
  const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
  struct stat st;
  DWORD error = ERROR_SUCCESS;
  if (mode == O_WRONLY || (writable && mode != O_RDWR)) {
    error = ERROR_ACCESS_DENIED;  // the mapping asks more of the file than its handle may
  } else if (fstat(fd, &st) != 0) {
    error = Win32ErrorFromErrno(errno);
  } else if (size == 0 && st.st_size == 0) {
    error = ERROR_FILE_INVALID;  // an empty file cannot be mapped at its own size
  } else if (size > st.st_size && (!writable || ftruncate(fd, size) != 0)) {
    error = writable ? Win32ErrorFromErrno(errno) : ERROR_NOT_ENOUGH_MEMORY;
  }
  if (error != ERROR_SUCCESS) {
    close(fd);
    SetLastError(error);
    return nullptr;
  }
  SetLastError(ERROR_SUCCESS);
  return Wrap(fd, writable);
}

}  // namespace
}  // namespace win32

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name) {
  using namespace win32;
  const off_t size = static_cast<off_t>((static_cast<uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow);
  if (size < 0 || (protect != PAGE_READONLY && protect != PAGE_READWRITE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (file != INVALID_HANDLE_VALUE) return MapFile(file, protect, size, name);
  if (size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool writable = protect == PAGE_READWRITE;
  if (!name || !*name) {
    int fd = memfd_create("mapping", MFD_CLOEXEC);
    if (fd < 0 || !Resize(fd, size)) {
      if (fd >= 0) close(fd);
      return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return Wrap(fd, writable);
  }
  bool created = false;
  int fd = CreateNamedObjectFile(
      "mapping", name, [&](int f) { return Resize(f, size); }, created);
  if (fd < 0) return nullptr;
  SetLastError(created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
  return Wrap(fd, writable);
}

HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL, LPCWSTR name) {
  using namespace win32;
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int fd = OpenNamedObjectFile("mapping", name);
  if (fd < 0) return nullptr;
  SetLastError(ERROR_SUCCESS);
  return Wrap(fd, (desiredAccess & FILE_MAP_WRITE) != 0);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD fileOffsetHigh, DWORD fileOffsetLow,
                     SIZE_T numberOfBytesToMap) {
  using namespace win32;
  CKernelObject* ref = ReferenceFromHandle(mapping);
  if (!ref) return nullptr;
  auto* object = dynamic_cast<CMappingObject*>(ref);
  std::shared_ptr<CMappingState> state = object ? object->State() : nullptr;
  ref->Release();
  if (!state) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
  if (write && !state->m_writable) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const uint64_t offset = (static_cast<uint64_t>(fileOffsetHigh) << 32) | fileOffsetLow;
  if (offset % kAllocationGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  struct stat st;
  if (fstat(state->m_fd, &st) != 0 || offset >= static_cast<uint64_t>(st.st_size) ||
      numberOfBytesToMap > static_cast<uint64_t>(st.st_size) - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  size_t length = numberOfBytesToMap ? numberOfBytesToMap : static_cast<size_t>(st.st_size - offset);
  void* base = mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, state->m_fd,
                    static_cast<off_t>(offset));
  if (base == MAP_FAILED) {
    SetLastError(Win32ErrorFromErrno(errno));
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(ViewsLock());
  Views()[static_cast<const char*>(base)] = View{length, state};
  SetLastError(ERROR_SUCCESS);
  return base;
}

namespace win32 {
// The length of the view that starts at `base` (see mapping_size.cpp); 0 for another address.
size_t MappedViewLength(const void* base) {
  std::lock_guard<std::mutex> lock(ViewsLock());
  auto it = Views().find(static_cast<const char*>(base));
  return it == Views().end() ? 0 : it->second.length;
}
}  // namespace win32

BOOL UnmapViewOfFile(LPCVOID baseAddress) {
  using namespace win32;
  std::shared_ptr<CMappingState> keep;  // released after the lock, closing the file if last
  {
    std::lock_guard<std::mutex> lock(ViewsLock());
    auto it = Views().find(static_cast<const char*>(baseAddress));
    if (it == Views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    munmap(const_cast<void*>(baseAddress), it->second.length);
    keep = std::move(it->second.mapping);
    Views().erase(it);
  }
  return TRUE;
}

BOOL FlushViewOfFile(LPCVOID baseAddress, SIZE_T numberOfBytesToFlush) {
  using namespace win32;
  const char* address = static_cast<const char*>(baseAddress);
  std::lock_guard<std::mutex> lock(ViewsLock());
  // The view that holds the address: the last one starting at or before it.
  auto it = Views().upper_bound(address);
  if (it == Views().begin()) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  --it;
  const char* begin = it->first;
  const char* end = begin + it->second.length;
  if (address >= end) {
    SetLastError(ERROR_INVALID_ADDRESS);
    return FALSE;
  }
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const char* from = begin + ((address - begin) / page) * page;
  const char* to = numberOfBytesToFlush ? std::min(end, address + numberOfBytesToFlush) : end;
  if (msync(const_cast<char*>(from), static_cast<size_t>(to - from), MS_SYNC) != 0) {
    SetLastError(Win32ErrorFromErrno(errno));
    return FALSE;
  }
  return TRUE;
}
