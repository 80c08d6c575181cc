// The browser control's event sink map, as a class of the HTML view family declares one to hear
// an event (by the browser window's control id and the event's dispatch id) that the view has
// no overridable for, and the few automation types its handlers take.
//
// The view raises an event by building its arguments as VARIANTs in the browser control's order
// and calling AfxFireViewEvent; the first map in the chain (most derived class first) that holds
// an entry for (id, dispid) gets it, and the view's own overridable then does not run. A handler
// is called with each argument converted to the type it declares (LPDISPATCH, VARIANT*,
// VARIANT_BOOL*, BOOL*, LONG, LPCTSTR). Owner thread only.
//
// Unlike the automation types, BSTR here is a GBK text (what CString takes as it stands).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "win/base.h"

#ifndef VRAK_AFX_AUTOMATION_TYPES
#define VRAK_AFX_AUTOMATION_TYPES 1

typedef LONG DISPID;
typedef unsigned short VARTYPE;
typedef short VARIANT_BOOL;
typedef char* BSTR;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I4 = 3,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UI1 = 17,
  VT_ARRAY = 0x2000,
  VT_BYREF = 0x4000,
};

struct IDispatch;
typedef IDispatch* LPDISPATCH;

typedef struct tagVARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONG lVal;
    VARIANT_BOOL boolVal;
    BSTR bstrVal;
    IDispatch* pdispVal;
    VARIANT_BOOL* pboolVal;
    struct tagVARIANT* pvarVal;
  };
} VARIANT, *LPVARIANT;

#define V_VT(v) ((v)->vt)
#define V_I4(v) ((v)->lVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_BOOL(v) ((v)->boolVal)

// The parameter lists of ON_EVENT; they document the handler and are not checked.
#define VTS_NONE ""
#define VTS_I4 "\x03"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_PI4 "\x43"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

#endif  // VRAK_AFX_AUTOMATION_TYPES

class CCmdTarget;

// One raised event: its arguments in the control's order.
struct AFX_EVENTCALL {
  VARIANT* pArgs;
  int nArgs;
};

typedef BOOL (*AFX_PEVENT)(CCmdTarget* pTarget, AFX_EVENTCALL& call);

struct AFX_EVENTSINKMAP_ENTRY {
  UINT nCtlID;
  DISPID dispid;
  AFX_PEVENT pfn;
};

struct AFX_EVENTSINKMAP {
  const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
  const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

namespace afx_event_detail {

// One argument as the handler's parameter type wants it.
template <typename T>
T convert(VARIANT& v)
{
  if constexpr (std::is_same_v<T, VARIANT*>) {
    return (v.vt & VT_BYREF) && v.vt != (VT_BYREF | VT_BOOL) ? v.pvarVal : &v;
  } else if constexpr (std::is_same_v<T, VARIANT_BOOL*>) {
    return v.vt == (VT_BYREF | VT_BOOL) ? v.pboolVal : &v.boolVal;
  } else if constexpr (std::is_same_v<T, LPDISPATCH>) {
    return v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
  } else if constexpr (std::is_same_v<T, LPCSTR>) {
    return v.vt == VT_BSTR && v.bstrVal ? v.bstrVal : "";
  } else if constexpr (std::is_same_v<T, LONG> || std::is_same_v<T, int> || std::is_same_v<T, DWORD>) {
    return (T)v.lVal;
  } else {
    static_assert(sizeof(T) == 0, "an event handler parameter of a type the sink map does not convert");
  }
}

template <typename Class, typename R, typename... Args, size_t... I>
BOOL invoke(Class* self, R (Class::*fn)(Args...), AFX_EVENTCALL& call, std::index_sequence<I...>)
{
  if (call.nArgs < (int)sizeof...(Args))
    return FALSE;
  (self->*fn)(convert<Args>(call.pArgs[I])...);
  return TRUE;
}

template <typename Class, typename R, typename... Args>
BOOL invoke(Class* self, R (Class::*fn)(Args...), AFX_EVENTCALL& call)
{
  return invoke(self, fn, call, std::index_sequence_for<Args...>{});
}

}  // namespace afx_event_detail

#define DECLARE_EVENTSINK_MAP()                                                                                        \
protected:                                                                                                             \
  static const AFX_EVENTSINKMAP* GetThisEventSinkMap();                                                                \
  const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                                                       \
  const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); }                          \
  const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                                                              \
  {                                                                                                                    \
    using TheBaseClass = baseClass;                                                                                    \
    static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {

#define END_EVENTSINK_MAP()                                                                                            \
  {                                                                                                                    \
    0, 0, nullptr                                                                                                      \
  }                                                                                                                    \
  }                                                                                                                    \
  ;                                                                                                                    \
  static const AFX_EVENTSINKMAP eventMap = {&TheBaseClass::GetThisEventSinkMap, &_eventEntries[0]};                    \
  return &eventMap;                                                                                                    \
  }

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                                                          \
  {(UINT)(id), (DISPID)(dispid), [](CCmdTarget* pTarget, AFX_EVENTCALL& call) -> BOOL {                                \
     return afx_event_detail::invoke(static_cast<theClass*>(pTarget), &theClass::pfnHandler, call);                    \
   }},

// The handler of the first map in the chain with an entry for (nCtlID, dispid), called; FALSE
// when none has one.
BOOL AfxFireViewEvent(CCmdTarget* pTarget, const AFX_EVENTSINKMAP* pMap, UINT nCtlID, DISPID dispid, VARIANT* pArgs,
                      int nArgs);
