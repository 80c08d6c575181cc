// Message maps of the class library: the entry records, the maps that chain to their base
// class's map, and the ON_ macros that fill them.
//
// An entry holds a small non-capturing lambda (the thunk) made inside the class's own
// GetThisMessageMap, so it calls the handler by name on the class (`self->OnTimer(id)`), with
// the class's access rights and the usual overload and virtual rules. The thunk unpacks the
// message parameters as the class library documents for each handler.
#pragma once

#include "afx/afx.h"
#include "win/commctrl.h"
#include "win/controls.h"
#include "win/gdi.h"
#include "win/user.h"

// Names alone are enough here because the macros below only expand where a map is written. A
// source file that uses an entry such as ON_WM_ERASEBKGND or ON_WM_INITMENUPOPUP must itself
// include the full CDC, CWnd or CMenu, since the thunk calls their FromHandle.
class CCmdTarget;
class CWnd;
class CDC;
class CCmdUI;
class CScrollBar;
class CMenu;

#define afx_msg
#define AFXAPI
#define AFX_CDECL

// The window layer has no owner-draw sorting, so WM_COMPAREITEM's record is known by its tag only.
typedef struct tagCOMPAREITEMSTRUCT COMPAREITEMSTRUCT;
typedef struct tagCOMPAREITEMSTRUCT* LPCOMPAREITEMSTRUCT;

// The class library's own messages (WM_CTLCOLOR, the WM_CTLCOLORxxx family folded into one
// map entry, is the window layer's).
#define WM_QUERYAFXWNDPROC 0x0360
// The library's own numbers sit between 0x0360 and 0x036A, below WM_USER (0x0400), where window
// classes start their private messages. Keep each one distinct, because a plain window entry
// carries nothing but its number to tell it apart.
#define WM_SIZEPARENT 0x0361
#define WM_SETMESSAGESTRING 0x0362
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_COMMANDHELP 0x0365
#define WM_RECALCPARENT 0x0368
#define WM_SIZECHILD 0x0369
#define WM_KICKIDLE 0x036A
// Added to a message number to form its reflected twin, so a control can map its own notification
// apart from one sent by a child. WM_COMMAND (0x0111) becomes 0xBD11 and WM_NOTIFY (0x004E)
// becomes 0xBC4E. Even 0x03FF only reaches 0xBFFF, just under the registered messages that start
// at 0xC000.
#define WM_REFLECT_BASE 0xBC00

// Shares the value 0 with BN_CLICKED, so a menu command and a button click with the same id
// produce the same kind of entry.
#define CN_COMMAND 0
// Control codes pass through a WORD cast in the ON_CONTROL macros and so end at 0xFFFF. This one
// is 0xFFFFFFFF, which keeps an update request from ever matching a control's notification.
#define CN_UPDATE_COMMAND_UI ((UINT)(-1))

// The WM_CTLCOLOR entry's lParam: the WM_CTLCOLORxxx parameters and which one it was.
struct AFX_CTLCOLOR {
  // The control about to be painted, not the parent that receives the message.
  HWND hWnd;
  HDC hDC;
  // Tells the folded messages apart, since the map entry itself has the same number for all of
  // them.
  UINT nCtlType;
};

// What a thunk receives: the message as the map saw it. For commands, nID is the command id
// and pExtra the command's extra record (AFX_NOTIFY for notifications, CCmdUI for updates).
struct AFX_MSGCALL {
  // Thunks get this record by reference and read only the fields their macro needs, so the caller
  // must fill those that belong to the kind of message it is passing on.
  UINT nMessage;
  WPARAM wParam;
  LPARAM lParam;
  // Range and _EX handlers receive this value, which is how one handler can tell which of several
  // ids it was called for.
  UINT nID;
  // Untyped, and cast back by the thunk without a check. The caller must store exactly a CCmdUI*
  // for CN_UPDATE_COMMAND_UI and an AFX_NOTIFY* for WM_NOTIFY entries; a pointer to a derived type
  // has to be converted to that type before it becomes void*.
  void* pExtra;
  // Where a window message's answer goes. The thunks for window messages write through it without
  // testing it, so it must point to a real LRESULT for them; command and thread message thunks do
  // not touch it.
  LRESULT* pResult;
};

// Answers whether the handler took the message (only the _EX forms can answer FALSE).
typedef BOOL (*AFX_PMSG)(CCmdTarget* pTarget, AFX_MSGCALL& call);

// The macros fill this record by position, so adding or reordering fields means changing every
// macro that spells out an entry, and the terminator in END_MESSAGE_MAP as well.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;             // window message, or WM_COMMAND, WM_NOTIFY and their reflected forms
  // Zero for plain window messages. For notifications it holds only the low 16 bits of the code,
  // so a lookup has to cut the code it searches for in the same way.
  UINT nCode;                // control or notification code
  UINT nID;                  // first control id
  // Inclusive, and equal to nID for an entry that names a single id. Window messages and reflected
  // entries leave both at 0.
  UINT nLastID;              // last control id of a range
  // Null for other entries. The address is kept instead of the number because
  // RegisterWindowMessage hands the number out at run time, possibly after this table was built;
  // the variable must therefore live as long as the table.
  const UINT* pnRegistered;  // ON_REGISTERED_MESSAGE: where the registered number is kept
  AFX_PMSG pfn;
};

// One link of the chain from a class to its bases. A lookup that finds nothing in lpEntries goes
// on with the map that pfnGetBaseMap answers, so a derived class's entry comes before its base's
// entry for the same message.
struct AFX_MSGMAP {
  // A function, not a pointer to the base's map, so that the base's static tables are set up when
  // first asked for and do not depend on the order in which source files are initialised.
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  // Carries no count: the array ends at the all-zero entry that END_MESSAGE_MAP adds.
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// WM_NOTIFY's extra record for OnCmdMsg.
struct AFX_NOTIFY {
  // The notification's answer, which the handler sets itself. It reaches the handler as its last
  // argument.
  LRESULT* pResult;
  // Only the common header of the notification. Handlers cast it to the larger structure that
  // belongs to the code they are mapped to.
  NMHDR* pNMHDR;
};

// The entry of the first map in the chain that takes (message, code, id); NULL when none does.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP_ENTRY* lpEntry, UINT nMsg, UINT nCode, UINT nID);

// GetMessageMap is virtual and answers the map of the object's real class, while the static
// GetThisMessageMap names one class's map and lets a derived map link to it without an object. The
// macro leaves the access at protected, so members declared after it need their own access label.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
  static const AFX_MSGMAP* GetThisMessageMap();                                                                        \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens a function body and an array that only END_MESSAGE_MAP closes, so nothing but entry macros
// may stand between the two. ThisClass is the type every thunk casts its target to, unchecked;
// naming another class as theClass, or running an entry on an object of an unrelated class, would
// call the handler on the wrong type. It is marked maybe_unused because an empty map has no
// thunks.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }                                    \
  const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                      \
  {                                                                                                                    \
    using ThisClass [[maybe_unused]] = theClass;                                                                       \
    using TheBaseClass = baseClass;                                                                                    \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// The zero entry stops the search through the table and also keeps the array from being empty when
// a class maps nothing. Both tables are static, so the address returned stays valid for the rest
// of the process.
#define END_MESSAGE_MAP()                                                                                              \
  {                                                                                                                    \
    0, 0, 0, 0, nullptr, nullptr                                                                                       \
  }                                                                                                                    \
  }                                                                                                                    \
  ;                                                                                                                    \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                        \
  return &messageMap;                                                                                                  \
  }

// The thunk around one handler call; `self` is the object as the map's class.
#define AFX_THUNK(...)                                                                                                 \
  [](CCmdTarget* pTarget, AFX_MSGCALL& call) -> BOOL {                                                                 \
    [[maybe_unused]] ThisClass* self = static_cast<ThisClass*>(pTarget);                                               \
    (void)call;                                                                                                        \
    __VA_ARGS__                                                                                                        \
  }
// The closing comma belongs to the entry, which is why maps list their macros without separators.
// The body is variadic so that it may contain commas, and it must return TRUE or FALSE on every
// path because it becomes the body of a function returning BOOL.
#define AFX_WM_ENTRY(message, ...) {(UINT)(message), 0, 0, 0, nullptr, AFX_THUNK(__VA_ARGS__)},
// Stores the message's answer but does not leave the thunk. That answer is separate from the
// thunk's own return value, which only says whether the message was taken.
#define AFX_RESULT(value) (*call.pResult = (LRESULT)(value))
// The signed macros matter on desktops with a monitor left of or above the main one: lParam
// 0x0014FFF6 gives (-10, 20), where LOWORD would give 65526. No conversion takes place, so the
// point stays in client or screen coordinates as the message defines it.
#define AFX_PT() CPoint(GET_X_LPARAM(call.lParam), GET_Y_LPARAM(call.lParam))
// May answer a temporary object when no permanent one is attached to the window. Temporaries are
// deleted when the thread goes idle, so a handler should keep the HWND and not the pointer.
#define AFX_WND(h) CWnd::FromHandle((HWND)(h))

// ---- Plain window messages ----
#define ON_MESSAGE(message, memberFxn)                                                                                 \
  AFX_WM_ENTRY(message, AFX_RESULT(self->memberFxn(call.wParam, call.lParam)); return TRUE;)
// For handlers that need neither parameter; the message is answered with 0.
#define ON_MESSAGE_VOID(message, memberFxn) AFX_WM_ENTRY(message, self->memberFxn(); AFX_RESULT(0); return TRUE;)
// 0xC000, the lowest number a registered message can have, only marks the entry as registered. The
// number to compare with is read through the address of nMessageVariable, so the variable must be
// filled before the message can match.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn)                                                             \
  {                                                                                                                    \
    0xC000, 0, 0, 0, &(nMessageVariable),                                                                              \
        AFX_THUNK(AFX_RESULT(self->memberFxn(call.wParam, call.lParam)); return TRUE;)                                 \
  }                                                                                                                    \
  ,
// Writes no result, since a message posted to a thread has no sender waiting for one. Whatever the
// handler returns is dropped, and the message counts as taken.
#define ON_THREAD_MESSAGE(message, memberFxn)                                                                          \
  AFX_WM_ENTRY(message, self->memberFxn(call.wParam, call.lParam); return TRUE;)
#define ON_REGISTERED_THREAD_MESSAGE(nMessageVariable, memberFxn)                                                      \
  {                                                                                                                    \
    0xC000, 0, 0, 0, &(nMessageVariable), AFX_THUNK(self->memberFxn(call.wParam, call.lParam); return TRUE;)           \
  }                                                                                                                    \
  ,

// Sets the answer to 0 after the handler has run. By then only call is used and no longer self, so
// a handler that ends up deleting its own object, as can happen during WM_NCDESTROY, leaves
// nothing here that reads it. call_expr is a single macro argument, so its commas must stay inside
// the call's parentheses.
#define AFX_VOID_ENTRY(message, call_expr) AFX_WM_ENTRY(message, self->call_expr; AFX_RESULT(0); return TRUE;)

// The handler's value becomes the message's answer, so returning -1 makes the window's creation
// fail.
#define ON_WM_CREATE()                                                                                                 \
  AFX_WM_ENTRY(WM_CREATE, AFX_RESULT(self->OnCreate(reinterpret_cast<LPCREATESTRUCT>(call.lParam))); return TRUE;)
#define ON_WM_DESTROY() AFX_VOID_ENTRY(WM_DESTROY, OnDestroy())
#define ON_WM_NCDESTROY() AFX_VOID_ENTRY(WM_NCDESTROY, OnNcDestroy())
#define ON_WM_CLOSE() AFX_VOID_ENTRY(WM_CLOSE, OnClose())
// The id is narrowed to 32 bits on its way to the handler, so timers handled through this entry
// need ids that fit in a UINT.
#define ON_WM_TIMER() AFX_VOID_ENTRY(WM_TIMER, OnTimer((UINT)call.wParam))
#define ON_WM_SIZE()                                                                                                   \
  AFX_VOID_ENTRY(WM_SIZE, OnSize((UINT)call.wParam, (short)LOWORD(call.lParam), (short)HIWORD(call.lParam)))
// The casts to short keep positions left of or above the origin negative: a low word of 0xFFF8
// arrives as -8, not 65528.
#define ON_WM_MOVE() AFX_VOID_ENTRY(WM_MOVE, OnMove((short)LOWORD(call.lParam), (short)HIWORD(call.lParam)))
#define ON_WM_PAINT() AFX_VOID_ENTRY(WM_PAINT, OnPaint())
#define ON_WM_NCPAINT() AFX_VOID_ENTRY(WM_NCPAINT, OnNcPaint())
#define ON_WM_ERASEBKGND()                                                                                             \
  AFX_WM_ENTRY(WM_ERASEBKGND, AFX_RESULT(self->OnEraseBkgnd(CDC::FromHandle((HDC)call.wParam))); return TRUE;)
// The sender's data may be read only during the call, so a handler that needs it later must copy
// it.
#define ON_WM_COPYDATA()                                                                                               \
  AFX_WM_ENTRY(WM_COPYDATA,                                                                                            \
               AFX_RESULT(self->OnCopyData(AFX_WND(call.wParam), reinterpret_cast<COPYDATASTRUCT*>(call.lParam)));     \
               return TRUE;)
// Here lParam must point to an AFX_CTLCOLOR record, so the WM_CTLCOLORxxx messages have to be
// repacked before they reach the map. The message counts as taken whatever brush comes back,
// unlike the reflected form, which declines on a NULL brush.
#define ON_WM_CTLCOLOR()                                                                                               \
  AFX_WM_ENTRY(WM_CTLCOLOR, const AFX_CTLCOLOR* ctl = reinterpret_cast<const AFX_CTLCOLOR*>(call.lParam);              \
               AFX_RESULT(self->OnCtlColor(CDC::FromHandle(ctl->hDC), AFX_WND(ctl->hWnd), ctl->nCtlType));             \
               return TRUE;)
#define ON_WM_DRAWITEM()                                                                                               \
  AFX_VOID_ENTRY(WM_DRAWITEM, OnDrawItem((int)call.wParam, reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam)))
#define ON_WM_MEASUREITEM()                                                                                            \
  AFX_VOID_ENTRY(WM_MEASUREITEM, OnMeasureItem((int)call.wParam, reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam)))
#define ON_WM_DELETEITEM()                                                                                             \
  AFX_VOID_ENTRY(WM_DELETEITEM, OnDeleteItem((int)call.wParam, reinterpret_cast<LPDELETEITEMSTRUCT>(call.lParam)))
// The record's type is declared but not defined, so a handler can receive the pointer and pass it
// on but cannot read its fields.
#define ON_WM_COMPAREITEM()                                                                                            \
  AFX_WM_ENTRY(WM_COMPAREITEM,                                                                                         \
               AFX_RESULT(self->OnCompareItem((int)call.wParam, reinterpret_cast<LPCOMPAREITEMSTRUCT>(call.lParam)));  \
               return TRUE;)
#define ON_WM_SHOWWINDOW() AFX_VOID_ENTRY(WM_SHOWWINDOW, OnShowWindow((BOOL)call.wParam, (UINT)call.lParam))
// The handler gets the live structure, and what it changes there alters the move or resize about
// to happen. The CHANGED form comes after the fact.
#define ON_WM_WINDOWPOSCHANGING()                                                                                      \
  AFX_VOID_ENTRY(WM_WINDOWPOSCHANGING, OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(call.lParam)))
#define ON_WM_WINDOWPOSCHANGED()                                                                                       \
  AFX_VOID_ENTRY(WM_WINDOWPOSCHANGED, OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(call.lParam)))
#define ON_WM_GETMINMAXINFO()                                                                                          \
  AFX_VOID_ENTRY(WM_GETMINMAXINFO, OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(call.lParam)))
#define ON_WM_NCHITTEST() AFX_WM_ENTRY(WM_NCHITTEST, AFX_RESULT(self->OnNcHitTest(AFX_PT())); return TRUE;)
// Low word of lParam is the hit-test code, high word the mouse message that caused it. A TRUE
// answer from the handler ends the cursor search, so the class cursor is not set over the
// handler's choice.
#define ON_WM_SETCURSOR()                                                                                              \
  AFX_WM_ENTRY(WM_SETCURSOR,                                                                                           \
               AFX_RESULT(self->OnSetCursor(AFX_WND(call.wParam), LOWORD(call.lParam), HIWORD(call.lParam)));          \
               return TRUE;)
#define ON_WM_MOUSEACTIVATE()                                                                                          \
  AFX_WM_ENTRY(WM_MOUSEACTIVATE,                                                                                       \
               AFX_RESULT(self->OnMouseActivate(AFX_WND(call.wParam), LOWORD(call.lParam), HIWORD(call.lParam)));      \
               return TRUE;)
// wParam goes through unchanged: key and button flags for the client messages, the hit-test code
// for the two non-client ones, whose points are in screen coordinates.
#define AFX_MOUSE_ENTRY(message, fn) AFX_VOID_ENTRY(message, fn((UINT)call.wParam, AFX_PT()))
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_NCLBUTTONDOWN() AFX_MOUSE_ENTRY(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_NCMOUSEMOVE() AFX_MOUSE_ENTRY(WM_NCMOUSEMOVE, OnNcMouseMove)
// The high word of wParam is a signed distance: 0xFF880000 gives -120, one notch towards the user.
// The point is in screen coordinates. A FALSE from the handler becomes the message's answer, yet
// the entry still counts as having taken the message.
#define ON_WM_MOUSEWHEEL()                                                                                             \
  AFX_WM_ENTRY(WM_MOUSEWHEEL,                                                                                          \
               AFX_RESULT(self->OnMouseWheel(LOWORD(call.wParam), (short)HIWORD(call.wParam), AFX_PT()));              \
               return TRUE;)
// When the menu was asked for from the keyboard, lParam is -1 and the point arrives as (-1, -1),
// so the handler has to choose a place itself.
#define ON_WM_CONTEXTMENU() AFX_VOID_ENTRY(WM_CONTEXTMENU, OnContextMenu(AFX_WND(call.wParam), AFX_PT()))
// Splits lParam into repeat count and flags. For the grey down arrow, 0x01500001 gives a count of
// 1 and flags 0x0150: scan code 0x50 with the extended-key bit, which is bit 24 of lParam and so
// bit 8 here.
#define AFX_KEY_ENTRY(message, fn)                                                                                     \
  AFX_VOID_ENTRY(message, fn((UINT)call.wParam, LOWORD(call.lParam), HIWORD(call.lParam)))
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR() AFX_KEY_ENTRY(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_SETFOCUS() AFX_VOID_ENTRY(WM_SETFOCUS, OnSetFocus(AFX_WND(call.wParam)))
#define ON_WM_KILLFOCUS() AFX_VOID_ENTRY(WM_KILLFOCUS, OnKillFocus(AFX_WND(call.wParam)))
// The window gaining the capture is in lParam, unlike the focus messages, which carry the other
// window in wParam.
#define ON_WM_CAPTURECHANGED() AFX_VOID_ENTRY(WM_CAPTURECHANGED, OnCaptureChanged(AFX_WND(call.lParam)))
#define ON_WM_ACTIVATE()                                                                                               \
  AFX_VOID_ENTRY(WM_ACTIVATE, OnActivate(LOWORD(call.wParam), AFX_WND(call.lParam), (BOOL)HIWORD(call.wParam)))
#define ON_WM_ENABLE() AFX_VOID_ENTRY(WM_ENABLE, OnEnable((BOOL)call.wParam))
#define ON_WM_SYSCOLORCHANGE() AFX_VOID_ENTRY(WM_SYSCOLORCHANGE, OnSysColorChange())
#define ON_WM_CANCELMODE() AFX_VOID_ENTRY(WM_CANCELMODE, OnCancelMode())
#define ON_WM_GETDLGCODE() AFX_WM_ENTRY(WM_GETDLGCODE, AFX_RESULT(self->OnGetDlgCode()); return TRUE;)
// Windows uses the low four bits of the command for itself, and they are not removed here.
// Dragging the caption sends 0xF012, so a handler must compare (nID & 0xFFF0) with SC_MOVE
// (0xF010).
#define ON_WM_SYSCOMMAND() AFX_VOID_ENTRY(WM_SYSCOMMAND, OnSysCommand((UINT)call.wParam, call.lParam))
// The position is sign-extended before it turns into a UINT: 0xFFFB becomes 0xFFFFFFFB, and
// casting that to int gives back -5. It is only 16 bits wide and only meaningful for thumb codes.
// lParam is 0 for the window's own scroll bar, and the cast to CScrollBar* checks nothing about
// the object behind it.
#define ON_WM_HSCROLL()                                                                                                \
  AFX_VOID_ENTRY(WM_HSCROLL, OnHScroll(LOWORD(call.wParam), (short)HIWORD(call.wParam),                                \
                                       reinterpret_cast<CScrollBar*>(AFX_WND(call.lParam))))
#define ON_WM_VSCROLL()                                                                                                \
  AFX_VOID_ENTRY(WM_VSCROLL, OnVScroll(LOWORD(call.wParam), (short)HIWORD(call.wParam),                                \
                                       reinterpret_cast<CScrollBar*>(AFX_WND(call.lParam))))
#define ON_WM_INITMENUPOPUP()                                                                                          \
  AFX_VOID_ENTRY(WM_INITMENUPOPUP, OnInitMenuPopup(CMenu::FromHandle((HMENU)call.wParam), LOWORD(call.lParam),         \
                                                   (BOOL)HIWORD(call.lParam)))
// wParam is passed whole. For a child's creation or destruction its high word holds the child's
// id, so 0x03E90001 means WM_CREATE from control 1001, and the handler must take LOWORD before
// comparing.
#define ON_WM_PARENTNOTIFY() AFX_VOID_ENTRY(WM_PARENTNOTIFY, OnParentNotify((UINT)call.wParam, call.lParam))

// ---- Commands and notifications ----
#define ON_COMMAND(id, memberFxn)                                                                                      \
  {                                                                                                                    \
    WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(self->memberFxn(); return TRUE;)                \
  }                                                                                                                    \
  ,
// The handler's own BOOL decides whether the command was taken. Answering FALSE leaves it free for
// other handlers, where ON_COMMAND ends the search once its handler has run.
#define ON_COMMAND_EX(id, memberFxn)                                                                                   \
  {                                                                                                                    \
    WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(return self->memberFxn(call.nID);)              \
  }                                                                                                                    \
  ,
// Both ends belong to the range, and idLast must not be below id or nothing can match.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                                        \
  {                                                                                                                    \
    WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), nullptr, AFX_THUNK(self->memberFxn(call.nID); return TRUE;)    \
  }                                                                                                                    \
  ,
// pExtra is read as a CCmdUI, through which the handler enables, checks or renames the item.
// Taking the request counts as handling it even if the handler changes nothing.
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                            \
  {                                                                                                                    \
    WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id), nullptr,                                                 \
        AFX_THUNK(self->memberFxn(static_cast<CCmdUI*>(call.pExtra)); return TRUE;)                                    \
  }                                                                                                                    \
  ,
// The WORD cast brings the code to the 16 bits that the high word of WM_COMMAND's wParam can
// carry. The handler gets no arguments, so it must know its control from the id it was mapped to.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                                         \
  {                                                                                                                    \
    WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr, AFX_THUNK(self->memberFxn(); return TRUE;) \
  }                                                                                                                    \
  ,
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn)                                                           \
  {                                                                                                                    \
    WM_COMMAND, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr,                                        \
        AFX_THUNK(self->memberFxn(call.nID); return TRUE;)                                                             \
  }                                                                                                                    \
  ,
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
// Codes are unique only within one kind of control: LBN_SELCHANGE and CBN_SELCHANGE are both 1.
// The id alone keeps the entries apart, so the macro has to suit the control that owns the id.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

// Expands to two arguments, so it can only stand inside a call's argument list. The notification
// thunks set no answer themselves; if the handler leaves pResult alone, the value stored there
// earlier stands.
#define AFX_NOTIFY_ARGS static_cast<AFX_NOTIFY*>(call.pExtra)->pNMHDR, static_cast<AFX_NOTIFY*>(call.pExtra)->pResult
// Common control codes are negative numbers, and the WORD cast keeps their low half: NM_CLICK (-2)
// is stored as 0xFFFE and TCN_SELCHANGE (-551) as 0xFDD9.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                          \
  {                                                                                                                    \
    WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr,                                             \
        AFX_THUNK(self->memberFxn(AFX_NOTIFY_ARGS); return TRUE;)                                                      \
  }                                                                                                                    \
  ,
#define ON_NOTIFY_RANGE(wNotifyCode, id, idLast, memberFxn)                                                            \
  {                                                                                                                    \
    WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(idLast), nullptr,                                         \
        AFX_THUNK(self->memberFxn(call.nID, AFX_NOTIFY_ARGS); return TRUE;)                                            \
  }                                                                                                                    \
  ,
// Unlike ON_NOTIFY, the handler also receives the id and may answer FALSE to let the notification
// go on. Its return value is not the notification's answer, which still goes through pResult.
#define ON_NOTIFY_EX(wNotifyCode, id, memberFxn)                                                                       \
  {                                                                                                                    \
    WM_NOTIFY, (UINT)(WORD)(wNotifyCode), (UINT)(id), (UINT)(id), nullptr,                                             \
        AFX_THUNK(return self->memberFxn(call.nID, AFX_NOTIFY_ARGS);)                                                  \
  }                                                                                                                    \
  ,

// ---- Notifications reflected back to the control that sent them ----
#define ON_CONTROL_REFLECT(wNotifyCode, memberFxn)                                                                     \
  {                                                                                                                    \
    WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, nullptr, AFX_THUNK(self->memberFxn(); return TRUE;) \
  }                                                                                                                    \
  ,
// Answering FALSE declines the reflected notification, so that the parent can still have its turn;
// ON_CONTROL_REFLECT keeps it in the control. The ids are 0 because the control is handling its
// own message.
#define ON_CONTROL_REFLECT_EX(wNotifyCode, memberFxn)                                                                  \
  {                                                                                                                    \
    WM_COMMAND + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, nullptr, AFX_THUNK(return self->memberFxn();)       \
  }                                                                                                                    \
  ,
#define ON_NOTIFY_REFLECT(wNotifyCode, memberFxn)                                                                      \
  {                                                                                                                    \
    WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, nullptr,                                             \
        AFX_THUNK(self->memberFxn(AFX_NOTIFY_ARGS); return TRUE;)                                                      \
  }                                                                                                                    \
  ,
// The BOOL returned here says only whether the control keeps the notification; the value the
// sender sees is the one written through pResult.
#define ON_NOTIFY_REFLECT_EX(wNotifyCode, memberFxn)                                                                   \
  {                                                                                                                    \
    WM_NOTIFY + WM_REFLECT_BASE, (UINT)(WORD)(wNotifyCode), 0, 0, nullptr,                                             \
        AFX_THUNK(return self->memberFxn(AFX_NOTIFY_ARGS);)                                                            \
  }                                                                                                                    \
  ,
// The control names its own brush through a method that must be called CtlColor. On NULL the thunk
// returns FALSE without touching the result, which leaves the choice of colours to whoever is
// asked next.
#define ON_WM_CTLCOLOR_REFLECT()                                                                                       \
  AFX_WM_ENTRY(WM_CTLCOLOR + WM_REFLECT_BASE,                                                                          \
               const AFX_CTLCOLOR* ctl = reinterpret_cast<const AFX_CTLCOLOR*>(call.lParam);                           \
               HBRUSH brush = self->CtlColor(CDC::FromHandle(ctl->hDC), ctl->nCtlType);                                \
               if (brush == NULL) return FALSE; AFX_RESULT(brush); return TRUE;)
// The control id in wParam is dropped, since the object drawing is the control itself. The class
// must have a DrawItem that takes just the record.
#define ON_WM_DRAWITEM_REFLECT()                                                                                       \
  AFX_VOID_ENTRY(WM_DRAWITEM + WM_REFLECT_BASE, DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(call.lParam)))
#define ON_WM_MEASUREITEM_REFLECT()                                                                                    \
  AFX_VOID_ENTRY(WM_MEASUREITEM + WM_REFLECT_BASE, MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(call.lParam)))
// No scroll bar argument, as self is the scroll bar. The position is sign-extended in the same way
// as for ON_WM_HSCROLL.
#define ON_WM_HSCROLL_REFLECT()                                                                                        \
  AFX_VOID_ENTRY(WM_HSCROLL + WM_REFLECT_BASE, HScroll(LOWORD(call.wParam), (short)HIWORD(call.wParam)))
#define ON_WM_VSCROLL_REFLECT()                                                                                        \
  AFX_VOID_ENTRY(WM_VSCROLL + WM_REFLECT_BASE, VScroll(LOWORD(call.wParam), (short)HIWORD(call.wParam)))
