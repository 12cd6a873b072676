// Counted interfaces: the root interface IUnknown with its identifier, the interlocked
// counts that objects crossing library borders keep, and CComPtr, the smart pointer that
// holds one reference.
#pragma once

#include <cstring>
#include <memory>
#include <utility>

#include "platform/win32/time.h"  // GUID, IID, REFIID
#include "platform/win32/types.h"

#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT STDMETHODCALLTYPE method
#define STDMETHOD_(type, method) virtual type STDMETHODCALLTYPE method

// The 16 bytes decide, as IsEqualGUID compares them.
inline bool IsEqualGUID(REFGUID a, REFGUID b) { return std::memcmp(&a, &b, sizeof(GUID)) == 0; }
inline bool IsEqualIID(REFIID a, REFIID b) { return IsEqualGUID(a, b); }

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// No destructor in the interface: an object ends itself in Release, never through an
// IUnknown pointer.
struct __attribute__((visibility("default"))) IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

// Both return the new value; every thread sees one order of changes.
inline LONG InterlockedIncrement(LONG volatile* addend) { return __atomic_add_fetch(addend, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* addend) { return __atomic_sub_fetch(addend, 1, __ATOMIC_SEQ_CST); }

// Holds one reference to a counted object: taken on construction and copy, given back on
// destruction, reassignment and Release. Attach and Detach move a reference in or out
// without counting.
template <class T>
class CComPtr {
 public:
  CComPtr() = default;
  CComPtr(T* object) : p(object) {  // NOLINT: converts as ATL's does
    if (p) p->AddRef();
  }
  CComPtr(const CComPtr& other) : CComPtr(other.p) {}
  CComPtr(CComPtr&& other) noexcept : p(std::exchange(other.p, nullptr)) {}
  ~CComPtr() { Release(); }

  CComPtr& operator=(T* object) {
    if (object) object->AddRef();  // first, so assigning the held object keeps it alive
    T* old = std::exchange(p, object);
    if (old) old->Release();
    return *this;
  }
  CComPtr& operator=(const CComPtr& other) { return *this = other.p; }
  CComPtr& operator=(CComPtr&& other) noexcept {
    if (this != std::addressof(other)) {  // operator& is the out-parameter address here
      Release();
      p = std::exchange(other.p, nullptr);
    }
    return *this;
  }

  void Release() {
    if (T* old = std::exchange(p, nullptr)) old->Release();
  }
  void Attach(T* object) {
    Release();
    p = object;
  }
  T* Detach() { return std::exchange(p, nullptr); }

  operator T*() const { return p; }
  T* operator->() const { return p; }
  T& operator*() const { return *p; }
  // The address to fill as an out parameter; what was held is released first.
  T** operator&() {
    Release();
    return &p;
  }
  bool operator!() const { return p == nullptr; }

  T* p = nullptr;
};
