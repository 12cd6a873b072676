// Kernel object handles. Every HANDLE the layer hands out points at a CKernelObject;
// CloseHandle releases one reference, as closing a Windows handle does.
#pragma once

#include <atomic>
#include <memory>

#include "platform/win32/types.h"

namespace win32 {

class CKernelObject {
 public:
  CKernelObject() = default;
  CKernelObject(const CKernelObject&) = delete;
  CKernelObject& operator=(const CKernelObject&) = delete;
  virtual ~CKernelObject() = default;

  // Waitable objects override these (WaitForSingleObject calls them).
  // Returns WAIT_OBJECT_0, WAIT_ABANDONED (a mutex whose owner ended), WAIT_TIMEOUT or WAIT_FAILED.
  virtual DWORD Wait(DWORD milliseconds);
  virtual bool IsWaitable() const { return false; }

  void AddRef() { m_refs.fetch_add(1); }
  void Release() {
    if (m_refs.fetch_sub(1) == 1) delete this;
  }

 private:
  std::atomic<int> m_refs{1};
};

// Wraps a new object into a HANDLE (the handle owns the first reference).
HANDLE MakeHandle(CKernelObject* object);

// The object behind a handle, or nullptr (with ERROR_INVALID_HANDLE set) when the handle
// is null, INVALID_HANDLE_VALUE, or closed. The caller does not own the result.
CKernelObject* ObjectFromHandle(HANDLE handle);

// Like ObjectFromHandle, but takes a reference (under the registry lock) that the caller
// must Release, so a concurrent CloseHandle cannot free the object in use.
CKernelObject* ReferenceFromHandle(HANDLE handle);

template <class T>
T* ObjectFromHandleAs(HANDLE handle) {
  return dynamic_cast<T*>(ObjectFromHandle(handle));
}

}  // namespace win32

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
