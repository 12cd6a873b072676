/*
 * Holds CObject's own run-time class record and the base-chain walk behind IsKindOf and
 * CreateObject.
 */
#include "platform/mfc/object.h"

// CObject's record has no creator and no base, so each walk in IsDerivedFrom stops here.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};

CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

BOOL CObject::IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }

// Follows m_pBaseClass links from this class, comparing record addresses, until it reaches base or
// a record with no base.
BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* cls = this; cls; cls = cls->m_pBaseClass)
    if (cls == base) return TRUE;
  return FALSE;
}
