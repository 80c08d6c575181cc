/*
 * Binds window handles to CWnd objects and carries each window message from the system to a
 * handler and, if nobody takes it, on to the window's earlier procedure or the system default.
 * Per-thread state holds the permanent and temporary handle maps, the object whose window is being
 * created and the message in progress. AfxWndProc looks up the object, AfxCallWndProc records the
 * message, and WindowProc tries OnWndMsg before DefWindowProc. Parents offer control notifications
 * back to the control first through ReflectLastMsg, which replays the recorded message, as Default
 * does. An object must be attached before its messages can reach it, and PostNcDestroy ends its
 * life with a window.
 */
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "AfxState.h"
#include "afx/afxwin.h"
#include "plat/creation.h"

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

namespace plat::afx {

namespace {
thread_local bool t_state_gone = false;  // trivially destructible: readable to the very end
}

ThreadState& thread_state()
{
  // Built on a thread's first call and destroyed when that thread ends, so handle maps are not
  // shared between threads.
  static thread_local ThreadState state;
  return state;
}

// The flag is tested first because thread_state() would hand out a destroyed object once the
// destructor has run. On a thread that has no state yet, this call builds it.
ThreadState* thread_state_if_alive() { return t_state_gone ? nullptr : &thread_state(); }

ThreadState::~ThreadState()
{
  // Set before the deletions, so that destructors and Detach calls reached from here see no state
  // and leave the maps alone while they are being walked.
  t_state_gone = true;
  // Objects of a thread that ends without going idle again.
  for (auto& [hwnd, wnd] : temporary_windows) {
    // A temporary object does not own its window; with the handle cleared, its destructor has
    // nothing to destroy.
    wnd->m_hWnd = NULL;
    delete wnd;
  }
  temporary_windows.clear();
  delete_temporary_gdi(*this);
  delete_temporary_menus(*this);
}

}  // namespace plat::afx

using plat::afx::thread_state;

namespace {

// Looks at direct children only and returns the first match in z-order, so with duplicate ids the
// topmost child wins.
HWND find_child_by_id(HWND parent, int id)
{
  for (HWND child = FindWindowExA(parent, NULL, NULL, NULL); child != NULL;
       child = FindWindowExA(parent, child, NULL, NULL)) {
    if (GetWindowLongA(child, GWL_ID) == id)
      return child;
  }
  return NULL;
}

// Takes a snapshot, so callers can run handlers that create, destroy or reorder children. A live
// walk would lose its place if the child it continues from went away. Entries may be dead by the
// time they are used.
std::vector<HWND> children_of(HWND parent)
{
  std::vector<HWND> children;
  for (HWND child = FindWindowExA(parent, NULL, NULL, NULL); child != NULL;
       child = FindWindowExA(parent, child, NULL, NULL))
    children.push_back(child);
  return children;
}

// Lists the messages that reflect by simply adding WM_REFLECT_BASE with both parameters unchanged.
// WM_COMMAND, WM_NOTIFY and the WM_CTLCOLOR family need repacking, which ReflectChildNotify does
// itself.
bool is_reflectable(UINT message)
{
  switch (message) {
  case WM_HSCROLL:
  case WM_VSCROLL:
  case WM_PARENTNOTIFY:
  case WM_DRAWITEM:
  case WM_MEASUREITEM:
  case WM_DELETEITEM:
  case WM_COMPAREITEM:
    return true;
  default:
    return false;
  }
}

// The header of a WM_NOTIFY record, copied out of the sender's record.
NMHDR read_notify_header(LPARAM lParam)
{
  // Zeroed first, so a null lParam yields a header with a NULL hwndFrom, which OnWndMsg then
  // treats as not handled.
  NMHDR header{};
  if (lParam)
    memcpy(&header, reinterpret_cast<const void*>(lParam), sizeof header);
  return header;
}

}  // namespace

// ---- Message map of CWnd: the defaults that reflect child notifications ----

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_DELETEITEM()
  ON_WM_COMPAREITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_PARENTNOTIFY()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// These wrap the special insert-after values for z-order calls, not real windows. The destructor
// destroys a window only when the permanent map leads back to the object.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd()
{
  // Only the object registered for the handle on this thread destroys the window. Temporary
  // objects, borrowed handles and objects deleted on another thread fail the map test and leave
  // the window alone.
  if (m_hWnd != NULL && plat::afx::thread_state_if_alive() && FromHandlePermanent(m_hWnd) == this) {
    // The object goes before its window: destroy the window, which then finds no object. A
    // window of another class gets its own procedure back first, so that it still hears its
    // WM_DESTROY and WM_NCDESTROY and frees what it holds (a tooltip its tools).
    HWND hwnd = m_hWnd;
    // The old procedure goes back only while AfxWndProc is still the installed one. If someone
    // subclassed the window later, restoring m_pfnSuper would cut their procedure out of the
    // chain, so the object just detaches.
    if (m_pfnSuper != NULL && ::GetWindowLongPtrA(hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&AfxWndProc))
      UnsubclassWindow();
    else
      Detach();
    ::DestroyWindow(hwnd);
  }
}

// ---- Handle maps ----

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
  if (hWnd == NULL)
    return nullptr;
  // The map belongs to the calling thread, so a window attached on another thread gives nullptr
  // here. No object is created, which makes this the lookup to use when only a real, long-lived
  // object will do.
  auto& map = thread_state().permanent_windows;
  auto it = map.find(hWnd);
  return it == map.end() ? nullptr : it->second;
}

// Returns the permanent object if there is one, otherwise a temporary one made on demand. A
// temporary pointer must not be stored: DeleteTempMap deletes it, and so does an Attach of the
// same handle. The handle is not checked for being a live window.
CWnd* CWnd::FromHandle(HWND hWnd)
{
  if (hWnd == NULL)
    return nullptr;
  if (CWnd* wnd = FromHandlePermanent(hWnd))
    return wnd;
  auto& temps = thread_state().temporary_windows;
  auto it = temps.find(hWnd);
  if (it != temps.end())
    return it->second;
  CWnd* wnd = new CWnd;
  wnd->m_hWnd = hWnd;
  temps.emplace(hWnd, wnd);
  return wnd;
}

void CWnd::DeleteTempMap()
{
  auto& temps = thread_state().temporary_windows;
  // The map is moved out before anything is deleted, so an object added meanwhile lands in the new
  // map and cannot disturb this loop.
  auto doomed = std::move(temps);
  // A moved-from map is valid but its contents are unspecified; clearing makes it surely empty.
  temps.clear();
  for (auto& [hwnd, wnd] : doomed) {
    wnd->m_hWnd = NULL;
    delete wnd;
  }
}

// Enters the object in the permanent map, which allows one object per handle and one handle per
// object. NULL is refused without changing anything.
BOOL CWnd::Attach(HWND hWndNew)
{
  ASSERT(m_hWnd == NULL);
  if (hWndNew == NULL)
    return FALSE;
  auto& state = thread_state();
  ASSERT(FromHandlePermanent(hWndNew) == nullptr);
  // A temporary object of the same window gives way.
  auto it = state.temporary_windows.find(hWndNew);
  if (it != state.temporary_windows.end()) {
    // Pointers that FromHandle gave out earlier for this window dangle from here on. The handle is
    // cleared first so that deleting the wrapper leaves the window alone.
    it->second->m_hWnd = NULL;
    delete it->second;
    state.temporary_windows.erase(it);
  }
  state.permanent_windows[hWndNew] = this;
  m_hWnd = hWndNew;
  return TRUE;
}

// Breaks the tie without destroying the window and returns the handle, which the caller now looks
// after. It also works when the thread's state is already gone; then only the member is cleared.
HWND CWnd::Detach()
{
  HWND hWnd = m_hWnd;
  auto* state = plat::afx::thread_state_if_alive();
  if (hWnd != NULL && state != nullptr) {
    auto& map = state->permanent_windows;
    auto it = map.find(hWnd);
    // An object that merely holds the same handle must not remove the entry of the registered one.
    if (it != map.end() && it->second == this)
      map.erase(it);
  }
  m_hWnd = NULL;
  return hWnd;
}

// Attaches before swapping the procedure, so that the first message to arrive at AfxWndProc
// already finds its object. PreSubclassWindow runs in between: m_hWnd is set, but messages still
// go to the old procedure.
BOOL CWnd::SubclassWindow(HWND hWnd)
{
  if (!::IsWindow(hWnd) || !Attach(hWnd))
    return FALSE;
  PreSubclassWindow();
  auto old =
      reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // The swap failed, so the attachment is undone and the object can be used again.
  if (old == NULL) {
    Detach();
    return FALSE;
  }
  // A window whose class already uses AfxWndProc keeps m_pfnSuper unset. Storing AfxWndProc there
  // would make DefWindowProc call back into the same dispatch without end.
  if (old != &AfxWndProc)
    m_pfnSuper = old;
  return TRUE;
}

// Finds the control among the direct children of pParent and subclasses it. A null parent, an
// unknown id or a failed subclassing gives FALSE.
BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
  if (pParent == nullptr)
    return FALSE;
  HWND hWndControl = find_child_by_id(pParent->m_hWnd, (int)nID);
  return hWndControl != NULL && SubclassWindow(hWndControl);
}

// Puts the earlier procedure back before detaching, since m_hWnd is needed for that. The window
// lives on and its handle is returned.
HWND CWnd::UnsubclassWindow()
{
  ASSERT(::IsWindow(m_hWnd));
  if (m_pfnSuper != NULL) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = NULL;
  }
  return Detach();
}

// ---- Creation ----

LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
  // The names live in a process-wide list so that the pointers stay valid.
  static std::vector<std::unique_ptr<char[]>> names;
  static CRITICAL_SECTION lock;
  // A static initializer runs exactly once even when several threads arrive together, so the
  // critical section is ready before anyone enters it.
  static bool lock_ready = [] {
    InitializeCriticalSection(&lock);
    return true;
  }();
  (void)lock_ready;
  char name[96];
  // The name encodes all four arguments, so equal arguments lead to the same class: style 8 with
  // three null handles gives "Afx:8:0:0:0". The longest name, with a 64-bit long, is 4 + 8 + 3 *
  // 17 = 63 characters, which fits the buffer.
  snprintf(name, sizeof name, "Afx:%x:%lx:%lx:%lx", nClassStyle, (unsigned long)(uintptr_t)hCursor,
           (unsigned long)(uintptr_t)hbrBackground, (unsigned long)(uintptr_t)hIcon);
  EnterCriticalSection(&lock);
  LPCTSTR result = nullptr;
  for (auto& known : names)
    if (strcmp(known.get(), name) == 0)
      result = known.get();
  // First request for this combination. If registration fails, result stays null, the name is not
  // remembered, and a later call tries again.
  if (!result) {
    WNDCLASSA wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = &AfxWndProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = name;
    WNDCLASSA existing;
    // A class that already exists under this name is accepted as it is.
    if (::GetClassInfoA(wc.hInstance, name, &existing) || ::RegisterClassA(&wc)) {
      // Each name has its own heap block. When the vector grows, only the owning pointers move, so
      // addresses returned earlier remain good.
      auto copy = std::make_unique<char[]>(strlen(name) + 1);
      strcpy(copy.get(), name);
      result = copy.get();
      names.push_back(std::move(copy));
    }
  }
  LeaveCriticalSection(&lock);
  return result;
}

// Succeeds if the class exists afterwards, whoever registered it. An existing class is not
// compared with the requested one.
BOOL AFXAPI AfxRegisterClass(WNDCLASS* lpWndClass)
{
  WNDCLASSA existing;
  if (::GetClassInfoA(lpWndClass->hInstance, lpWndClass->lpszClassName, &existing))
    return TRUE;
  // Another thread may register the class between the lookup and this call, so the already-exists
  // error counts as success.
  return ::RegisterClassA(lpWndClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

namespace plat::afx {

// The library's own classes, registered on first use with AfxWndProc.
BOOL register_library_class(LPCSTR name, UINT style)
{
  WNDCLASSA wc{};
  wc.style = style;
  wc.lpfnWndProc = &AfxWndProc;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hbrBackground = (HBRUSH)(uintptr_t)(5 + 1);  // COLOR_WINDOW + 1
  wc.lpszClassName = name;
  return AfxRegisterClass(&wc);
}

}  // namespace plat::afx

// Overrides may change cs before the window is made, because CreateEx passes on these fields and
// not its own arguments. Returning FALSE cancels the creation. Here only a missing class name is
// filled in, registering the default class when needed.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (cs.lpszClass == NULL) {
    if (!plat::afx::register_library_class(AFX_WND_CLASS, CS_DBLCLKS))
      return FALSE;
    cs.lpszClass = AFX_WND_CLASS;
  }
  return TRUE;
}

namespace {

// The creation hook of CWnd::CreateEx: the object takes the new window before its first
// message, and windows of other classes are subclassed onto AfxWndProc.
void attach_window_being_created(HWND hWnd, void* context)
{
  auto* pWnd = static_cast<CWnd*>(context);
  auto& state = thread_state();
  // Does nothing if AfxWndProc has already attached the object, or if a nested creation has put
  // another object in this slot.
  if (state.window_being_created != pWnd || pWnd->m_hWnd != NULL)
    return;
  // A null slot tells CreateEx that the object has its window. It is cleared before subclassing,
  // so nothing called from there can claim the object a second time.
  state.window_being_created = nullptr;
  if (!pWnd->SubclassWindow(hWnd))
    state.window_being_created = pWnd;  // left to CreateEx, as if the hook had not run
}

}  // namespace

// Creates child windows only: WS_CHILD is added and WS_POPUP is not allowed. The rectangle becomes
// position and size, so left 10, top 20, right 110, bottom 70 gives x 10, y 20, width 100, height
// 50.
BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext)
{
  ASSERT(pParentWnd != nullptr);
  ASSERT((dwStyle & WS_POPUP) == 0);
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : NULL, (HMENU)(UINT_PTR)nID,
                  (LPVOID)pContext);
}

// Converts the rectangle to position and size and passes nID in the menu argument, because for a
// child window the system reads its control id from there.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, pParentWnd ? pParentWnd->m_hWnd : NULL, (HMENU)(UINT_PTR)nID, lpParam);
}

// Creates the window with this object attached before its first message. On failure PostNcDestroy
// has run by the time FALSE is returned, so an object that deletes itself there must not be
// touched by the caller afterwards.
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
  ASSERT(m_hWnd == NULL);
  CREATESTRUCT cs{};
  cs.dwExStyle = dwExStyle;
  cs.lpszClass = lpszClassName;
  cs.lpszName = lpszWindowName;
  cs.style = (LONG)dwStyle;
  cs.x = x;
  cs.y = y;
  cs.cx = nWidth;
  cs.cy = nHeight;
  cs.hwndParent = hWndParent;
  cs.hMenu = nIDorHMenu;
  cs.hInstance = AfxGetInstanceHandle();
  cs.lpCreateParams = lpParam;
  // Refusal still goes through PostNcDestroy, so that self-deleting objects do not leak when no
  // window was ever made.
  if (!PreCreateWindow(cs)) {
    PostNcDestroy();
    return FALSE;
  }

  // The window layer's creation hook attaches and subclasses this object as soon as the
  // handle exists, so WM_NCCREATE and WM_CREATE go through the message map for every class.
  auto& state = thread_state();
  // Creations nest when a handler of one window creates another. The outer object and the outer
  // hook are saved here and put back after the call.
  CWnd* outer = state.window_being_created;
  state.window_being_created = this;
  plat::WindowCreationHook outer_hook = plat::set_window_creation_hook({&attach_window_being_created, this});
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, (DWORD)cs.style, cs.x, cs.y, cs.cx, cs.cy,
                                cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  plat::set_window_creation_hook(outer_hook);
  // Read before the slot is restored. Only pointer values are compared, because the object may
  // already have deleted itself during a failed creation.
  bool unclaimed = state.window_being_created == this;
  state.window_being_created = outer;

  if (hWnd == NULL) {
    // A window refused in WM_NCCREATE or WM_CREATE has been through OnNcDestroy already.
    if (unclaimed)
      PostNcDestroy();
    return FALSE;
  }
  if (unclaimed) {
    // The object could not take the window.
    ::DestroyWindow(hWnd);
    PostNcDestroy();
    return FALSE;
  }
  ASSERT(m_hWnd == hWnd);
  return TRUE;
}

BOOL CWnd::DestroyWindow()
{
  if (m_hWnd == NULL)
    return FALSE;
  // Must be asked beforehand: OnNcDestroy detaches the object and PostNcDestroy may delete it. The
  // test below checks this local first, so m_hWnd of a permanent object is not read after the
  // destruction.
  bool permanent = FromHandlePermanent(m_hWnd) == this;
  HWND hWndOrig = m_hWnd;
  BOOL result = ::DestroyWindow(m_hWnd);
  // A permanent object may be gone now (PostNcDestroy); a temporary one only lets go.
  if (!permanent && m_hWnd == hWndOrig)
    m_hWnd = NULL;
  return result;
}

// The last call an object gets, from OnNcDestroy or from a failed CreateEx. An override may delete
// the object, so callers touch no member afterwards.
void CWnd::PostNcDestroy() {}

// Called once the handle is attached and before the object handles its first message, for set-up
// that must work for both created and subclassed windows.
void CWnd::PreSubclassWindow() {}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---- The window procedure ----

const MSG* AfxGetCurrentMessage() { return &thread_state().current; }

// Records the message for Default and the reflection functions, then dispatches it. Calls nest
// whenever a handler sends another message, so the previous record is kept on the stack and put
// back at the end; without that, the outer handler's Default would replay the inner message.
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  auto& state = thread_state();
  MSG saved = state.current;
  state.current.hwnd = hWnd;
  state.current.message = nMsg;
  state.current.wParam = wParam;
  state.current.lParam = lParam;
  LRESULT result = pWnd->WindowProc(nMsg, wParam, lParam);
  // The object may have been deleted by its own handler, so pWnd is only compared with the map
  // entry. After OnNcDestroy there is no entry and the branch is skipped.
  if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd) {
    // The map took WM_NCDESTROY without the library's handling: let go of the dead window.
    pWnd->m_pfnSuper = NULL;
    pWnd->Detach();
  }
  state.current = saved;
  return result;
}

// Finds the object for the window. A window without one may be the one CreateEx is making, whose
// class already uses AfxWndProc; then the waiting object is attached on the spot. With no
// candidate, the system default answers.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (pWnd == nullptr) {
    auto& state = thread_state();
    pWnd = state.window_being_created;
    if (pWnd == nullptr || pWnd->m_hWnd != NULL)
      return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    // Clearing the slot reports to CreateEx that the object was claimed. No procedure needs
    // swapping here, because this one is already installed.
    state.window_being_created = nullptr;
    pWnd->Attach(hWnd);
    pWnd->PreSubclassWindow();
  }
  return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

// Gives the message map the first chance and falls back to the default only when the map reports
// the message as not handled.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  LRESULT lResult = 0;
  if (!OnWndMsg(message, wParam, lParam, &lResult))
    lResult = DefWindowProc(message, wParam, lParam);
  return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
  // The earlier procedure of a subclassed window must be called through CallWindowProcA, since the
  // stored value may be a special handle and not a plain function address.
  if (m_pfnSuper != NULL)
    return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

// Replays the message recorded by AfxCallWndProc, not the arguments of the calling handler. A
// handler that changes its own parameters therefore does not affect what the default procedure
// sees.
LRESULT CWnd::Default()
{
  const MSG& msg = thread_state().current;
  return DefWindowProc(msg.message, msg.wParam, msg.lParam);
}

// Sends commands and notifications to their own routes and everything else to the message map.
// FALSE means that nobody handled the message, and WindowProc then calls the default.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  LRESULT lResult = 0;
  if (message == WM_COMMAND) {
    if (!OnCommand(wParam, lParam))
      return FALSE;
    if (pResult)
      *pResult = 1;
    return TRUE;
  }
  if (message == WM_NOTIFY) {
    NMHDR header = read_notify_header(lParam);
    if (header.hwndFrom == NULL || !OnNotify(wParam, lParam, &lResult))
      return FALSE;
    if (pResult)
      *pResult = lResult;
    return TRUE;
  }
  // The WM_CTLCOLORxxx family reaches the map as WM_CTLCOLOR with its kind.
  AFX_CTLCOLOR ctl;
  // The family is a run of consecutive numbers, so subtraction gives the kind: WM_CTLCOLORSTATIC,
  // 0x138, minus WM_CTLCOLORMSGBOX, 0x132, is 6, which is CTLCOLOR_STATIC. The record lives on
  // this stack frame and is valid only during the dispatch.
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    ctl.hDC = (HDC)wParam;
    ctl.hWnd = (HWND)lParam;
    ctl.nCtlType = message - WM_CTLCOLORMSGBOX;
    return DispatchMapMessage(WM_CTLCOLOR, wParam, (LPARAM)&ctl, pResult);
  }
  return DispatchMapMessage(message, wParam, lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
  // The low word is the id and the high word the notification code: 0x030003E9 means id 1001 with
  // code 0x0300, which is EN_CHANGE.
  UINT nID = LOWORD(wParam);
  HWND hWndCtrl = (HWND)lParam;
  int nCode = HIWORD(wParam);
  if (hWndCtrl == NULL) {
    // A menu item or accelerator.
    if (nID == 0)
      return FALSE;
    // Menus and accelerators send different high words; replacing both with CN_COMMAND lets one
    // handler serve either.
    nCode = CN_COMMAND;
  } else {
    // Reflection comes before the id test, so a control with id 0 can still handle its own
    // notification.
    if (ReflectLastMsg(hWndCtrl))
      return TRUE;  // the control took its own notification
    if (nID == 0)
      return FALSE;
  }
  return OnCmdMsg(nID, nCode, NULL, NULL);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
  NMHDR header = read_notify_header(lParam);
  HWND hWndCtrl = header.hwndFrom;
  // The id is read from the sending window, not from the idFrom field of the record.
  UINT nID = (UINT)::GetWindowLongA(hWndCtrl, GWL_ID);
  if (ReflectLastMsg(hWndCtrl, pResult))
    return TRUE;
  // Handlers get the sender's own record, not the header copy, so they can read the fields after
  // the header and write answers into it.
  AFX_NOTIFY notify{pResult, reinterpret_cast<NMHDR*>(lParam)};
  // Code and message share one int: NM_CLICK, which is -2, becomes 0xFFFE in the low word under
  // WM_NOTIFY, 0x004E, giving 0x004EFFFE.
  return OnCmdMsg(nID, (int)MAKELONG(header.code, WM_NOTIFY), &notify, NULL);
}

// Offers the message the parent is handling to the child's object. Only a permanent object on this
// thread can take it; otherwise FALSE leaves the work to the parent.
BOOL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
  CWnd* pWnd = FromHandlePermanent(hWndChild);
  return pWnd != nullptr && pWnd->SendChildNotifyLastMsg(pResult);
}

BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult)
{
  // Still the parent's message, since reflection is a plain call and not a new send. This works
  // only while that message is being handled.
  const MSG& msg = thread_state().current;
  return OnChildNotify(msg.message, msg.wParam, msg.lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Runs on the control's object and looks for a handler of its parent's message, shifted by
// WM_REFLECT_BASE so that it cannot be mistaken for one sent to the control itself. The
// class-qualified calls bypass overrides in derived classes, which could route the message
// further.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
  if (is_reflectable(message))
    return CWnd::OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
  if (message == WM_COMMAND) {
    int nCode = HIWORD(wParam);
    // A control does not know its own id in its map, so reflected entries are looked up under id
    // 0.
    if (CCmdTarget::OnCmdMsg(0, (int)MAKELONG(nCode, WM_REFLECT_BASE + WM_COMMAND), NULL, NULL)) {
      if (pResult)
        *pResult = 1;
      return TRUE;
    }
    return FALSE;
  }
  if (message == WM_NOTIFY) {
    NMHDR header = read_notify_header(lParam);
    // Gives handlers a valid place to write their result even when the caller wants none.
    LRESULT ignored = 0;
    AFX_NOTIFY notify{pResult ? pResult : &ignored, reinterpret_cast<NMHDR*>(lParam)};
    return CCmdTarget::OnCmdMsg(0, (int)MAKELONG(header.code, WM_REFLECT_BASE + WM_NOTIFY), &notify, NULL);
  }
  if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    AFX_CTLCOLOR ctl{m_hWnd, (HDC)wParam, message - WM_CTLCOLORMSGBOX};
    return CWnd::OnWndMsg(WM_REFLECT_BASE + WM_CTLCOLOR, 0, (LPARAM)&ctl, pResult);
  }
  return FALSE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Walks from the message's target up through its parents and lets each permanent object claim the
// message before it is dispatched. hWndStop itself is still asked; if it is not on the path, the
// walk ends at the top.
BOOL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
  for (HWND hWnd = pMsg->hwnd; hWnd != NULL; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd && pWnd->PreTranslateMessage(pMsg))
      return TRUE;
    if (hWnd == hWndStop)
      break;
  }
  return FALSE;
}

// ---- Messages ----

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

static void send_to_descendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
  for (HWND child : children_of(hWnd)) {
    if (!::IsWindow(child))
      continue;  // went away while an earlier sibling handled the message
    // Permanent objects are called directly, bypassing whatever procedure is installed on the
    // window; otherwise the message is sent to each child in the normal way.
    if (bOnlyPerm) {
      if (CWnd* pWnd = CWnd::FromHandlePermanent(child))
        AfxCallWndProc(pWnd, child, message, wParam, lParam);
    } else {
      ::SendMessageA(child, message, wParam, lParam);
    }
    // Asked again because the message just delivered may have destroyed the child. Each child gets
    // the message before its own descendants.
    if (bDeep && ::IsWindow(child))
      send_to_descendants(child, message, wParam, lParam, bDeep, bOnlyPerm);
  }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm)
{
  send_to_descendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

// A missing child gives 0, which looks the same as a real answer of 0.
LRESULT CWnd::SendDlgItemMessage(int nID, UINT message, WPARAM wParam, LPARAM lParam) const
{
  HWND child = find_child_by_id(m_hWnd, nID);
  return child ? ::SendMessageA(child, message, wParam, lParam) : 0;
}

UINT_PTR CWnd::SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD))
{
  return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
}

BOOL CWnd::KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

// ---- Window words, relations and text ----

DWORD CWnd::GetStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_STYLE); }
DWORD CWnd::GetExStyle() const { return (DWORD)::GetWindowLongA(m_hWnd, GWL_EXSTYLE); }

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT)
{
  DWORD style = GetStyle();
  // Removal comes first, so a bit named in both masks ends up set: 0x50 with 0x10 removed and 0x01
  // added gives 0x41. FALSE means that nothing had to change.
  DWORD changed = (style & ~dwRemove) | dwAdd;
  if (style == changed)
    return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_STYLE, (LONG)changed);
  return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT)
{
  DWORD style = GetExStyle();
  DWORD changed = (style & ~dwRemove) | dwAdd;
  if (style == changed)
    return FALSE;
  ::SetWindowLongA(m_hWnd, GWL_EXSTYLE, (LONG)changed);
  return TRUE;
}

int CWnd::GetDlgCtrlID() const { return (int)::GetWindowLongA(m_hWnd, GWL_ID); }
int CWnd::SetDlgCtrlID(int nID) { return (int)::SetWindowLongA(m_hWnd, GWL_ID, nID); }

// May return a temporary object, or nullptr if there is no such child. The overload with phWnd
// hands out the bare handle and creates no object.
CWnd* CWnd::GetDlgItem(int nID) const { return FromHandle(find_child_by_id(m_hWnd, nID)); }
void CWnd::GetDlgItem(int nID, HWND* phWnd) const { *phWnd = find_child_by_id(m_hWnd, nID); }

CWnd* CWnd::GetParent() const { return FromHandle(::GetParent(m_hWnd)); }

CWnd* CWnd::SetParent(CWnd* pWndNewParent)
{
  HWND old =
      (HWND)::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, (LONG_PTR)(pWndNewParent ? pWndNewParent->m_hWnd : NULL));
  return FromHandle(old);
}

// The owner is kept as a handle, so deleting the owner's object leaves no dangling pointer here.
// Without an explicit owner, the parent serves.
CWnd* CWnd::GetOwner() const { return m_hWndOwner != NULL ? FromHandle(m_hWndOwner) : GetParent(); }
void CWnd::SetOwner(CWnd* pOwnerWnd) { m_hWndOwner = pOwnerWnd ? pOwnerWnd->m_hWnd : NULL; }

CWnd* CWnd::GetTopLevelParent() const
{
  HWND hWnd = m_hWnd;
  // The style test stops at the first window that is not a child. GetParent alone would go on from
  // a popup to its owner.
  while (hWnd != NULL && (::GetWindowLongA(hWnd, GWL_STYLE) & WS_CHILD)) {
    HWND parent = ::GetParent(hWnd);
    if (parent == NULL)
      break;
    hWnd = parent;
  }
  return FromHandle(hWnd);
}

void CWnd::SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
  return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount);
}
void CWnd::GetWindowText(CString& rString) const
{
  int length = ::GetWindowTextLengthA(m_hWnd);
  // One more than the length, for the terminator. ReleaseBuffer then measures the text again,
  // since the reported length may be larger than what was copied.
  LPTSTR buffer = rString.GetBuffer(length + 1);
  ::GetWindowTextA(m_hWnd, buffer, length + 1);
  rString.ReleaseBuffer();
}
int CWnd::GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }

void CWnd::SetDlgItemText(int nID, LPCTSTR lpszString)
{
  if (HWND child = find_child_by_id(m_hWnd, nID))
    ::SetWindowTextA(child, lpszString);
}

int CWnd::GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const
{
  HWND child = find_child_by_id(m_hWnd, nID);
  if (child == NULL) {
    // A missing control reads as empty text, but the terminator needs at least one byte of room.
    if (nMaxCount > 0)
      lpStr[0] = '\0';
    return 0;
  }
  return ::GetWindowTextA(child, lpStr, nMaxCount);
}

int CWnd::GetDlgItemText(int nID, CString& rString) const
{
  // Emptied first, so a missing control does not leave the caller's old text behind.
  rString.Empty();
  HWND child = find_child_by_id(m_hWnd, nID);
  if (child == NULL)
    return 0;
  FromHandle(child)->GetWindowText(rString);
  return rString.GetLength();
}

void CWnd::SetDlgItemInt(int nID, UINT nValue, BOOL bSigned)
{
  // The longest result, "-2147483648", takes 12 bytes with its terminator. The flag decides how
  // the bits read: 0xFFFFFFFF becomes "-1" signed and "4294967295" unsigned.
  char text[16];
  if (bSigned)
    snprintf(text, sizeof text, "%d", (int)nValue);
  else
    snprintf(text, sizeof text, "%u", nValue);
  SetDlgItemText(nID, text);
}

// Accepts blanks, an optional minus when bSigned is set, digits, then blanks up to the end.
// Anything else, including a plus sign or a missing control, returns 0 with *lpTrans FALSE; only
// that flag tells a failure from a real 0.
UINT CWnd::GetDlgItemInt(int nID, BOOL* lpTrans, BOOL bSigned) const
{
  char text[64];
  GetDlgItemText(nID, text, sizeof text);
  const char* p = text;
  while (*p == ' ' || *p == '\t')
    ++p;
  bool negative = false;
  if (bSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (*p < '0' || *p > '9') {
    if (lpTrans)
      *lpTrans = FALSE;
    return 0;
  }
  unsigned long long value = 0;
  // Stays set once raised. A long run of digits could wrap the 64-bit value back into range, but
  // the flag is raised long before that.
  bool overflow = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (unsigned)(*p - '0');
    if (value > 0xFFFFFFFFull)
      overflow = true;
  }
  while (*p == ' ' || *p == '\t')
    ++p;
  // The negative range reaches one further: "-2147483648" passes, while "2147483648" is too large
  // when signed.
  if (bSigned && value > (negative ? 0x80000000ull : 0x7FFFFFFFull))
    overflow = true;
  if (*p != '\0' || overflow) {
    if (lpTrans)
      *lpTrans = FALSE;
    return 0;
  }
  if (lpTrans)
    *lpTrans = TRUE;
  // Negated in 64 bits, where 0x80000000 has a counterpart, then cut to 32: "-5" returns
  // 0xFFFFFFFB.
  return negative ? (UINT)(-(long long)value) : (UINT)value;
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
  SendMessage(WM_SETFONT, (WPARAM)(pFont ? pFont->GetSafeHandle() : NULL), bRedraw);
}

CFont* CWnd::GetFont() const
{
  HGDIOBJ font = (HGDIOBJ)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
  return static_cast<CFont*>(CGdiObject::FromHandle(font));
}

void CWnd::SetRedraw(BOOL bRedraw) { SendMessage(0x000B /* WM_SETREDRAW */, (WPARAM)bRedraw, 0); }

// ---- Default handlers ----

void CWnd::OnNcDestroy()
{
  // The thread's pointers to this window are dropped first, because the object may be deleted at
  // the end of this handler.
  CWinThread* pThread = AfxGetThread();
  if (pThread != nullptr && pThread->m_pMainWnd == this) {
    // The thread's main window is gone: the thread ends its message loop.
    AfxPostQuitMessage(0);
    pThread->m_pMainWnd = nullptr;
  }
  if (pThread != nullptr && pThread->m_pActiveWnd == this)
    pThread->m_pActiveWnd = nullptr;
  // Runs while the object is still attached, because DefWindowProc needs m_hWnd and m_pfnSuper to
  // let the earlier procedure free what it holds. Only then is that procedure put back.
  Default();
  if (m_pfnSuper != NULL) {
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = NULL;
  }
  Detach();
  // Must stay last: an override may delete the object.
  PostNcDestroy();
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
  LRESULT lResult;
  // The recorded message is still the original WM_CTLCOLORxxx, not the WM_CTLCOLOR made for the
  // map, so both the reflection and Default see the real one.
  if (pWnd != nullptr && ReflectLastMsg(pWnd->m_hWnd, &lResult))
    return (HBRUSH)lResult;
  return (HBRUSH)Default();
}

namespace {

// The popup among hMenu and its sub-menus that holds the item nID (a command, or a popup's
// handle), or NULL.
HMENU find_popup_holding(HMENU hMenu, UINT nID, int depth = 0)
{
  // The depth limit ends the recursion even if a menu should contain itself.
  if (hMenu == NULL || depth > 16)
    return NULL;
  int count = ::GetMenuItemCount(hMenu);
  for (int i = 0; i < count; ++i) {
    HMENU sub = ::GetSubMenu(hMenu, i);
    // GetMenuItemID has no command id to give for an item that opens a popup, so such items are
    // matched by the sub-menu's handle cut to UINT. All items of one menu are compared before any
    // sub-menu is entered.
    if (::GetMenuItemID(hMenu, i) == nID || (sub != NULL && (UINT)(UINT_PTR)sub == nID))
      return hMenu;
  }
  for (int i = 0; i < count; ++i)
    if (HMENU found = find_popup_holding(::GetSubMenu(hMenu, i), nID, depth + 1))
      return found;
  return NULL;
}

}  // namespace

void CWnd::OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
  (void)nIDCtl;
  // An owner-drawn menu item is drawn by the object of its menu; a control is offered the message
  // through its window. If no object takes it, the default runs.
  if (lpDrawItemStruct->CtlType == ODT_MENU) {
    // For menu items hwndItem is the popup holding the item.
    if (CMenu* pMenu = CMenu::FromHandlePermanent(reinterpret_cast<HMENU>(lpDrawItemStruct->hwndItem))) {
      pMenu->DrawItem(lpDrawItemStruct);
      return;
    }
  } else if (ReflectLastMsg(lpDrawItemStruct->hwndItem)) {
    return;
  }
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
  if (lpMeasureItemStruct->CtlType == ODT_MENU) {
    // The record does not name the menu: look the item up in the popup being tracked (or the
    // window's menu bar) and hand it to the object of the popup that holds it.
    HMENU root = plat::afx::thread_state().tracking_menu;
    if (root == NULL)
      root = ::GetMenu(m_hWnd);
    HMENU holder = find_popup_holding(root, lpMeasureItemStruct->itemID);
    CMenu* pMenu = CMenu::FromHandlePermanent(holder);
    // If the popup holding the item has no permanent object, the root menu's object measures it
    // instead.
    if (pMenu == nullptr)
      pMenu = CMenu::FromHandlePermanent(root);
    if (pMenu != nullptr) {
      pMenu->MeasureItem(lpMeasureItemStruct);
      return;
    }
  } else if (nIDCtl != 0) {
    // This record carries no window handle either, so the control is found by its id among the
    // direct children.
    HWND child = find_child_by_id(m_hWnd, (int)lpMeasureItemStruct->CtlID);
    if (child && ReflectLastMsg(child))
      return;
  }
  Default();
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT lpDeleteItemStruct)
{
  if (ReflectLastMsg(lpDeleteItemStruct->hwndItem))
    return;
  Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT lpCompareItemStruct)
{
  // Must match the first three fields of COMPAREITEMSTRUCT in order and type, because those bytes
  // are copied straight over it.
  struct CompareItemHead {
    UINT CtlType, CtlID;
    HWND hwndItem;
  } head;
  memcpy(&head, lpCompareItemStruct, sizeof head);
  LRESULT lResult;
  if (ReflectLastMsg(head.hwndItem, &lResult))
    return (int)lResult;
  return (int)Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
  // A null pointer means one of the window's own scroll bars, which has no control to reflect to.
  // The cast adjusts no address, so it relies on the CWnd part lying at the very start of
  // CScrollBar; OnVScroll relies on the same.
  if (pScrollBar != nullptr && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
    return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
  if (pScrollBar != nullptr && ReflectLastMsg(reinterpret_cast<CWnd*>(pScrollBar)->m_hWnd))
    return;
  Default();
}

void CWnd::OnParentNotify(UINT message, LPARAM lParam)
{
  // Only for these two events is lParam a child handle; for mouse events it holds coordinates. The
  // event is in the low word, as the high word can carry the child's id.
  if ((LOWORD(message) == WM_CREATE || LOWORD(message) == WM_DESTROY) && ReflectLastMsg((HWND)lParam))
    return;
  Default();
}

// This and the handlers below ignore their unpacked arguments, because Default replays the
// recorded message. An override that calls its base version thus passes on the original message,
// whatever it did with its own parameters.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnTimer(UINT) { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
BOOL CWnd::OnCopyData(CWnd*, COPYDATASTRUCT*) { return (BOOL)Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
UINT CWnd::OnNcHitTest(CPoint) { return (UINT)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnCancelMode() { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnInitMenuPopup(CMenu*, UINT, BOOL) { Default(); }

void CWnd::CheckDlgButton(int nIDButton, UINT nCheck)
{
  SendDlgItemMessage(nIDButton, 0x00F1 /* BM_SETCHECK */, nCheck, 0);
}

UINT CWnd::IsDlgButtonChecked(int nIDButton) const
{
  // A missing button reads as 0, the same as an unchecked one.
  return (UINT)SendDlgItemMessage(nIDButton, 0x00F0 /* BM_GETCHECK */, 0, 0);
}

// ---- Frames, descendants, scroll bars and menus ----

CFrameWnd* CWnd::GetParentFrame() const
{
  // Starts at the parent, so a frame does not find itself. Windows without a permanent object are
  // passed over and the climb goes on.
  for (HWND hWnd = ::GetParent(m_hWnd); hWnd != NULL; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
      return static_cast<CFrameWnd*>(pWnd);
  }
  return nullptr;
}

// Starts with this window if it is itself a frame, then climbs from frame to frame and keeps the
// last one found. Returns nullptr if there is no frame on the way.
CFrameWnd* CWnd::GetTopLevelFrame() const
{
  CFrameWnd* pFrame = nullptr;
  if (CWnd* self = FromHandlePermanent(m_hWnd); self && self->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    pFrame = static_cast<CFrameWnd*>(self);
  for (CFrameWnd* above = pFrame ? pFrame->GetParentFrame() : GetParentFrame(); above; above = above->GetParentFrame())
    pFrame = above;
  return pFrame;
}

// Searches depth first for the id. Under a direct child that matches, a deeper window with the
// same id wins over the child itself; after that, the subtrees of all children are searched.
CWnd* CWnd::GetDescendantWindow(HWND hWnd, int nID, BOOL bOnlyPerm)
{
  HWND child = find_child_by_id(hWnd, nID);
  if (child != NULL) {
    if (::GetTopWindow(child) != NULL) {
      if (CWnd* inner = GetDescendantWindow(child, nID, bOnlyPerm))
        return inner;
    }
    if (!bOnlyPerm)
      return FromHandle(child);
    // With bOnlyPerm, a matching child that has no permanent object does not end the search; it
    // continues in the loop below.
    if (CWnd* pWnd = FromHandlePermanent(child))
      return pWnd;
  }
  for (HWND sub : children_of(hWnd)) {
    if (CWnd* found = GetDescendantWindow(sub, nID, bOnlyPerm))
      return found;
  }
  return nullptr;
}

CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const { return GetDescendantWindow(m_hWnd, nID, bOnlyPerm); }

void CWnd::ShowScrollBar(UINT nBar, BOOL bShow) { ::ShowScrollBar(m_hWnd, (int)nBar, bShow); }
int CWnd::GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
int CWnd::SetScrollPos(int nBar, int nPos, BOOL bRedraw) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
void CWnd::SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw)
{
  ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
}
BOOL CWnd::SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw)
{
  // The size is written into the caller's structure, so callers need not set it.
  lpScrollInfo->cbSize = sizeof(SCROLLINFO);
  // The system call returns the scroll position, for which 0 is a normal value, so a call with a
  // non-empty mask also counts as success.
  return ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw) != 0 || lpScrollInfo->fMask != 0;
}
CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const { return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert)); }
BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : NULL); }
void CWnd::DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
CWnd* CWnd::GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious) const
{
  return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl ? pWndCtl->m_hWnd : NULL, bPrevious));
}
void CWnd::CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton)
{
  ::CheckRadioButton(m_hWnd, nIDFirstButton, nIDLastButton, nIDCheckButton);
}
BOOL CWnd::IsChild(const CWnd* pWnd) const { return pWnd != nullptr && ::IsChild(m_hWnd, pWnd->m_hWnd); }

void CWnd::UpdateDialogControls(CCmdTarget* pTarget, BOOL bDisableIfNoHndler)
{
  // Every child control with a command id asks pTarget whether its command is enabled.
  CCmdUI state;
  // Lent to each child without an object of its own, which avoids filling the temporary map on
  // every update.
  CWnd wndTemp;
  for (HWND child : children_of(m_hWnd)) {
    int id = (int)::GetWindowLongA(child, GWL_ID);
    // These ids name no command: -1 is the usual id of static controls, and 0xFFFF is the same
    // value in 16 bits.
    if (id == 0 || id == 0xFFFF || id == -1)
      continue;
    CWnd* pCtrl = FromHandlePermanent(child);
    if (pCtrl == nullptr) {
      wndTemp.m_hWnd = child;
      pCtrl = &wndTemp;
    }
    state.m_nID = (UINT)id;
    state.m_pOther = pCtrl;
    // Only buttons are disabled for want of a handler; other controls keep their state.
    char cls[16] = {};
    ::GetClassNameA(child, cls, sizeof cls);
    BOOL bButton = lstrcmpiA(cls, "Button") == 0;
    // The low four bits of a button's style hold its type. Check boxes, radio buttons and group
    // boxes have other values, so they are not disabled for lack of a handler.
    UINT type = (UINT)::GetWindowLongA(child, GWL_STYLE) & 0x0F;
    BOOL bCommandButton = bButton && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW);
    state.DoUpdate(pTarget, bDisableIfNoHndler && bCommandButton);
  }
  // The last handle was only borrowed, so it is dropped before the destructor runs.
  wndTemp.m_hWnd = NULL;
}
