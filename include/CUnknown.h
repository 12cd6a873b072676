// The counted base of every object that crosses a library border between the modules.
// The count starts at 0 and changes only by interlocked steps; Release deletes the object
// when it reaches 0. A user narrows an IUnknown it receives by dynamic_cast to the class it
// expects (never by QueryInterface), holds a reference while using it, and releases it.
//
// Virtual operations in slot order: QueryInterface, AddRef, Release (IUnknown's), the
// destructor, AddRefSelf, then CUnknown's GetName and SetName. The classes keep default
// symbol visibility so that their type information is one across libraries and a
// dynamic_cast in one library recognises an object made in another.
#pragma once

#include <cwchar>

#include "platform/win32/com.h"

template <class TInterface>
class __attribute__((visibility("default"))) CUnknownTmp : public TInterface {
 public:
  CUnknownTmp() = default;
  CUnknownTmp(const CUnknownTmp&) = delete;
  CUnknownTmp& operator=(const CUnknownTmp&) = delete;

  // Only IID_IUnknown is answered; any other identifier gives E_FAIL and leaves *object as
  // it was.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!IsEqualIID(riid, IID_IUnknown)) return E_FAIL;
    if (!object) return E_POINTER;
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refCount)); }
  ULONG STDMETHODCALLTYPE Release() override {
    LONG count = InterlockedDecrement(&m_refCount);
    if (count == 0) delete this;
    return static_cast<ULONG>(count);
  }
  virtual ~CUnknownTmp() = default;
  // Adds a reference and hands the object out as IUnknown.
  virtual HRESULT STDMETHODCALLTYPE AddRefSelf(IUnknown** out) {
    if (!out) return E_POINTER;
    AddRef();
    *out = this;
    return S_OK;
  }

 protected:
  LONG m_refCount = 0;
};

class __attribute__((visibility("default"))) CUnknown : public CUnknownTmp<IUnknown> {
 public:
  CUnknown() = default;
  ~CUnknown() override { delete[] m_name; }

  // The object's own copy of its name; nullptr until SetName.
  virtual const wchar_t* GetName() { return m_name; }
  // Keeps a copy of `name` (an empty text stays an empty text; nullptr clears the name).
  // The copy is made before the old name goes, so an object may be given its own name.
  virtual BOOL SetName(const wchar_t* name) {
    wchar_t* copy = nullptr;
    if (name) {
      size_t length = std::wcslen(name);
      copy = new wchar_t[length + 1];
      std::wmemcpy(copy, name, length + 1);
    }
    delete[] m_name;
    m_name = copy;
    return TRUE;
  }

 protected:
  wchar_t* m_name = nullptr;
};
