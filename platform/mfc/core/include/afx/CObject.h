// The root of the class library: CObject with run-time class information. Each class that
// declares DECLARE_DYNAMIC has one static CRuntimeClass naming its base, so IsKindOf walks the
// chain; DECLARE_DYNCREATE adds a factory used by CRuntimeClass::CreateObject (documents, views
// and frames are made that way by the templates).
#pragma once

#include <cstddef>

#include "afx/debug.h"
#include "win/base.h"

class CObject;
class CArchive;
class CDumpContext;

struct CRuntimeClass {
  LPCSTR m_lpszClassName;
  int m_nObjectSize;
  UINT m_wSchema;
  CObject* (*m_pfnCreateObject)();
  const CRuntimeClass* m_pBaseClass;

  // A new object of the class, or NULL when the class has no factory.
  CObject* CreateObject() const;
  BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;
  // The class of that name among those created so far through CreateObject or FromName's table;
  // NULL when unknown.
  static const CRuntimeClass* FromName(LPCSTR lpszClassName);
};

#define RUNTIME_CLASS(class_name) (const_cast<CRuntimeClass*>(&class_name::class##class_name))

#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
  static const CRuntimeClass class##class_name;                                                                        \
  CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                                  \
  DECLARE_DYNAMIC(class_name)                                                                                          \
  static CObject* CreateObject();

#define DECLARE_SERIAL(class_name) DECLARE_DYNCREATE(class_name)

#define AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, pfnNew)                                        \
  const CRuntimeClass class_name::class##class_name = {#class_name, int(sizeof(class_name)), schema, pfnNew,           \
                                                       RUNTIME_CLASS(base_class_name)};                                \
  static const AfxClassInit afxInit##class_name(&class_name::class##class_name);                                       \
  CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, NULL)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
  CObject* class_name::CreateObject() { return new class_name; }                                                       \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                                                         \
  CObject* class_name::CreateObject() { return new class_name; }                                                       \
  AFX_IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)

// Registers a run-time class by name at static construction, for CRuntimeClass::FromName.
struct AfxClassInit {
  explicit AfxClassInit(const CRuntimeClass* pNewClass);
};

class CObject {
public:
  virtual CRuntimeClass* GetRuntimeClass() const;
  virtual ~CObject() = default;
  // Archives are not supported; the hook exists so that classes can keep their overrides.
  virtual void Serialize(CArchive& ar);
  virtual void AssertValid() const;
  virtual void Dump(CDumpContext& dc) const;

  BOOL IsKindOf(const CRuntimeClass* pClass) const;
  BOOL IsSerializable() const;

  static const CRuntimeClass classCObject;

protected:
  CObject() = default;

private:
  CObject(const CObject&) = delete;
  CObject& operator=(const CObject&) = delete;
};

#define DYNAMIC_DOWNCAST(class_name, object)                                                                           \
  ((object) && (object)->IsKindOf(RUNTIME_CLASS(class_name)) ? static_cast<class_name*>(object) : NULL)
#define STATIC_DOWNCAST(class_name, object) (static_cast<class_name*>(object))
