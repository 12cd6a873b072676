// CObject and run-time class information: a class declared with DECLARE_DYNAMIC (or
// DECLARE_DYNCREATE, which can also create its objects by class) and implemented with the
// matching IMPLEMENT_ macro knows its name and base class; RUNTIME_CLASS(name) gives its
// CRuntimeClass, IsKindOf tests an object against it, and CreateObject makes a new object
// of a creatable class (what document templates do with frames, documents and views).
#pragma once

#include "platform/win32/types.h"

class CObject;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();  // nullptr: not creatable (DECLARE_DYNAMIC only)
  CRuntimeClass* m_pBaseClass;

  // A new object of the class, or nullptr when the class cannot create objects.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  CObject() = default;
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
  virtual ~CObject() = default;

  virtual CRuntimeClass* GetRuntimeClass() const;
  BOOL IsKindOf(const CRuntimeClass* cls) const;

  static CRuntimeClass classCObject;
};

#define RUNTIME_CLASS(class_name) (&class_name::class##class_name)

#define DECLARE_DYNAMIC(class_name)       \
 public:                                  \
  static CRuntimeClass class##class_name; \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
  DECLARE_DYNAMIC(class_name)         \
  static CObject* CreateObject();

#define IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, create)                                                \
  CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), 0xFFFF, create, \
                                                 RUNTIME_CLASS(base_class_name)};                                   \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)         \
  CObject* class_name::CreateObject() { return new class_name; } \
  IMPLEMENT_RUNTIMECLASS_(class_name, base_class_name, &class_name::CreateObject)

// A place in one of the framework's lists (views of a document, documents of a template,
// templates of the application); nullptr past the end.
struct __POSITION {};
typedef __POSITION* POSITION;
