/*
 * Provides run-time class information: a record for each class, linked to its base, and a table
 * for finding records by name. AfxClassInit objects fill the table during static construction,
 * FromName searches it, and IsKindOf follows the base links.
 */
#include "afx/CObject.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Classes registered at static construction; read after main starts.
std::vector<const CRuntimeClass*>& class_table()
{
  // A local static is built on first use, so registration works whatever order the static
  // constructors run in.
  static std::vector<const CRuntimeClass*> table;
  return table;
}

}  // namespace

const CRuntimeClass CObject::classCObject = {"CObject", int(sizeof(CObject)), 0xFFFF, NULL, NULL};

AfxClassInit::AfxClassInit(const CRuntimeClass* pNewClass) { class_table().push_back(pNewClass); }

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : NULL; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const
{
  // The walk starts at the class itself, so a class counts as derived from itself. Records are
  // compared by address, and a NULL argument gives FALSE.
  for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass) {
    if (p == pBaseClass)
      return TRUE;
  }
  return FALSE;
}

const CRuntimeClass* CRuntimeClass::FromName(LPCSTR lpszClassName)
{
  if (!lpszClassName)
    return NULL;
  // CObject's record is a plain constant without a registering object, so it is answered here and
  // not from the table.
  if (strcmp(lpszClassName, "CObject") == 0)
    return &CObject::classCObject;
  for (const CRuntimeClass* p : class_table()) {
    if (strcmp(p->m_lpszClassName, lpszClassName) == 0)
      return p;
  }
  return NULL;
}

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const { return GetRuntimeClass()->IsDerivedFrom(pClass); }

// The schema value 0xFFFF marks a class that cannot be serialized, as in CObject's own record.
BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

void AfxTrace(const char* format, ...)
{
  // The variable is looked up on the first call only; changing it later has no effect.
  static const bool enabled = getenv("VRAK_TRACE") != nullptr;
  if (!enabled || !format)
    return;
  va_list args;
  va_start(args, format);
  vfprintf(stderr, format, args);
  va_end(args);
}
