#include "platform/win32/handle.h"

#include <mutex>
#include <unordered_set>

#include "platform/win32/errors.h"

namespace win32 {
namespace {

// Live handles, so a closed or forged handle is refused instead of dereferenced.
std::mutex& RegistryMutex() {
  static std::mutex* s_mutex = new std::mutex;
  return *s_mutex;
}
std::unordered_set<CKernelObject*>& Registry() {
  static auto* s_registry = new std::unordered_set<CKernelObject*>;
  return *s_registry;
}

}  // namespace

DWORD CKernelObject::Wait(DWORD) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE MakeHandle(CKernelObject* object) {
  if (!object) return nullptr;
  std::lock_guard<std::mutex> lock(RegistryMutex());
  Registry().insert(object);
  return static_cast<HANDLE>(object);
}

namespace {

// The live object behind a handle, with a reference taken under the registry lock when
// asked; nullptr with ERROR_INVALID_HANDLE for a null, invalid or closed handle.
CKernelObject* FindLive(HANDLE handle, bool addRef) {
  if (!handle || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  auto* object = static_cast<CKernelObject*>(handle);
  std::lock_guard<std::mutex> lock(RegistryMutex());
  if (!Registry().count(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (addRef) object->AddRef();
  return object;
}

}  // namespace

CKernelObject* ObjectFromHandle(HANDLE handle) { return FindLive(handle, false); }

CKernelObject* ReferenceFromHandle(HANDLE handle) { return FindLive(handle, true); }

}  // namespace win32

BOOL CloseHandle(HANDLE handle) {
  if (!handle || handle == INVALID_HANDLE_VALUE) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto* object = static_cast<win32::CKernelObject*>(handle);
  {
    std::lock_guard<std::mutex> lock(win32::RegistryMutex());
    if (!win32::Registry().erase(object)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
  }
  object->Release();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // The reference keeps the object alive while waiting even if another thread closes the handle.
  win32::CKernelObject* object = win32::ReferenceFromHandle(handle);
  if (!object) return WAIT_FAILED;
  DWORD result = object->Wait(milliseconds);
  object->Release();
  return result;
}
