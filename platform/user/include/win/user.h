// The window-manager services of the platform layer, message side: window classes, windows and
// their procedures, per-thread message queues, posted and sent messages, timers, and messages
// to windows of other processes of the same user (plat/message_port in README.md).
//
// Rules kept from Windows because callers rely on them:
// - a thread gets its message queue when it first calls a message function (GetMessage,
//   PeekMessage, SendMessage, PostMessage(NULL, ...), SetTimer, CreateWindowEx, ...); before that
//   PostThreadMessage to it fails with ERROR_INVALID_THREAD_ID;
// - windows belong to the thread that created them; a send to another thread's window waits
//   until that thread handles it, and the waiting thread meanwhile handles sends to its own
//   windows (unless SMTO_BLOCK);
// - WM_TIMER is made only when nothing else is queued and the thread asks for a message, so a
//   blocked thread gets none and missed periods give one message; timers read the plat clock;
// - only messages with plain-number parameters and WM_COPYDATA reach other processes.
//
// Window handles fit in 31 bits and are unique among the processes of one user.
#pragma once

#include "win/base.h"

typedef DWORD_PTR* PDWORD_PTR;

// ---- Callbacks and records ------------------------------------------------------------------
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
} MSG, *PMSG, *LPMSG;

typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA, *PWNDCLASSA, *LPWNDCLASSA;
typedef WNDCLASSA WNDCLASS;
typedef LPWNDCLASSA LPWNDCLASS;

typedef struct tagWNDCLASSEXA {
  UINT cbSize;
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
  HICON hIconSm;
} WNDCLASSEXA, *PWNDCLASSEXA, *LPWNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;
typedef LPWNDCLASSEXA LPWNDCLASSEX;

typedef struct tagCREATESTRUCTA {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;
typedef CREATESTRUCTA CREATESTRUCT;
typedef LPCREATESTRUCTA LPCREATESTRUCT;

// The bytes lpData points to are valid only while the receiver's handler runs.
typedef struct tagCOPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
} COPYDATASTRUCT, *PCOPYDATASTRUCT;

// ---- Messages -------------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_COPYDATA 0x004A
#define WM_NOTIFY 0x004E
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYFIRST 0x0100
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_KEYLAST 0x0109
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSELAST 0x020E
#define WM_USER 0x0400
#define WM_APP 0x8000

// ---- Window classes and windows -------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
#define CS_CLASSDC 0x0040
#define CS_PARENTDC 0x0080
#define CS_NOCLOSE 0x0200
#define CS_SAVEBITS 0x0800
#define CS_GLOBALCLASS 0x4000

#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
  (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_POPUPWINDOW (WS_POPUP | WS_BORDER | WS_SYSMENU)
#define WS_EX_TOPMOST 0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L
#define WS_EX_LAYERED 0x00080000L

#define CW_USEDEFAULT ((int)0x80000000)
#define HWND_MESSAGE ((HWND)(LONG_PTR)-3)
#define MAKEINTATOM(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

#define GWLP_WNDPROC (-4)
#define GWLP_HINSTANCE (-6)
#define GWLP_HWNDPARENT (-8)
#define GWLP_ID (-12)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GWLP_USERDATA (-21)
#define GWL_WNDPROC GWLP_WNDPROC
#define GWL_HINSTANCE GWLP_HINSTANCE
#define GWL_ID GWLP_ID
#define GWL_USERDATA GWLP_USERDATA

#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_WINDOW_OF_OTHER_THREAD 1408L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_MESSAGE_SYNC_ONLY 1159L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#ifndef ERROR_TIMEOUT
#define ERROR_TIMEOUT 1460L
#endif

// Class names match ignoring ASCII case; classes are process-wide (hInstance is not compared).
ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass);
inline ATOM RegisterClass(const WNDCLASSA* wc) { return RegisterClassA(wc); }
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpWndClass);
inline ATOM RegisterClassEx(const WNDCLASSEXA* wc) { return RegisterClassExA(wc); }
// Fails with ERROR_CLASS_HAS_WINDOWS while windows of the class exist.
BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance);
inline BOOL UnregisterClass(LPCSTR name, HINSTANCE instance) { return UnregisterClassA(name, instance); }
BOOL WINAPI GetClassInfoA(HINSTANCE hInstance, LPCSTR lpClassName, LPWNDCLASSA lpWndClass);
inline BOOL GetClassInfo(HINSTANCE instance, LPCSTR name, LPWNDCLASSA wc) { return GetClassInfoA(instance, name, wc); }

// The window belongs to the calling thread. WM_NCCREATE (DefWindowProc sets the text) and
// WM_CREATE get the CREATESTRUCT; FALSE from the first or -1 from the second destroys the window
// and answers NULL. hWndParent HWND_MESSAGE makes a message-only window (found only by
// FindWindowEx(HWND_MESSAGE, ...) of its own process). Other top-level windows are registered
// for FindWindow of every process of the user. Position, size and parent are kept for the
// window layer; nothing is shown here.
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam);
inline HWND CreateWindowEx(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx,
                           int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
  return CreateWindowExA(ex_style, class_name, title, style, x, y, cx, cy, parent, menu, instance, param);
}
inline HWND CreateWindow(LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx, int cy, HWND parent,
                         HMENU menu, HINSTANCE instance, LPVOID param)
{
  return CreateWindowExA(0, class_name, title, style, x, y, cx, cy, parent, menu, instance, param);
}
// Only the owning thread may destroy a window (else ERROR_ACCESS_DENIED). Owned windows go
// first; then WM_DESTROY to the window and its children, WM_NCDESTROY children first; timers
// and posted messages of the window go with it.
BOOL WINAPI DestroyWindow(HWND hWnd);
// Also TRUE for a live window of another process of the user.
BOOL WINAPI IsWindow(HWND hWnd);
DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId);
int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount);
inline int GetClassName(HWND hwnd, LPSTR out, int size) { return GetClassNameA(hwnd, out, size); }
HWND WINAPI GetParent(HWND hWnd);

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return DefWindowProcA(hwnd, msg, wp, lp); }
LRESULT WINAPI CallWindowProcA(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT CallWindowProc(WNDPROC prev, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  return CallWindowProcA(prev, hwnd, msg, wp, lp);
}

// Indexes >= 0 address the class's extra window bytes. Windows of other processes: 0 with
// ERROR_ACCESS_DENIED.
LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex);
LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong);
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex);
LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong);
inline LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return GetWindowLongPtrA(hwnd, index); }
inline LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) { return SetWindowLongPtrA(hwnd, index, value); }
inline LONG GetWindowLong(HWND hwnd, int index) { return GetWindowLongA(hwnd, index); }
inline LONG SetWindowLong(HWND hwnd, int index, LONG value) { return SetWindowLongA(hwnd, index, value); }

// Text of own windows goes through WM_SETTEXT/WM_GETTEXT; another process's window answers the
// title it registered.
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
inline BOOL SetWindowText(HWND hwnd, LPCSTR text) { return SetWindowTextA(hwnd, text); }
int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount);
inline int GetWindowText(HWND hwnd, LPSTR out, int size) { return GetWindowTextA(hwnd, out, size); }
int WINAPI GetWindowTextLengthA(HWND hWnd);
inline int GetWindowTextLength(HWND hwnd) { return GetWindowTextLengthA(hwnd); }

// Top-level windows of every process of the user, own process first; class and title match
// ignoring ASCII case, NULL matches anything. FindWindowEx with a parent searches its children,
// with HWND_MESSAGE the own process's message-only windows.
HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName);
inline HWND FindWindow(LPCSTR class_name, LPCSTR title) { return FindWindowA(class_name, title); }
HWND WINAPI FindWindowExA(HWND hWndParent, HWND hWndChildAfter, LPCSTR lpszClass, LPCSTR lpszWindow);
inline HWND FindWindowEx(HWND parent, HWND after, LPCSTR class_name, LPCSTR title)
{
  return FindWindowExA(parent, after, class_name, title);
}

// ---- Message queues -------------------------------------------------------------------------
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

#define QS_KEY 0x0001
#define QS_MOUSEMOVE 0x0002
#define QS_MOUSEBUTTON 0x0004
#define QS_POSTMESSAGE 0x0008
#define QS_TIMER 0x0010
#define QS_PAINT 0x0020
#define QS_SENDMESSAGE 0x0040
#define QS_HOTKEY 0x0080
#define QS_MOUSE (QS_MOUSEMOVE | QS_MOUSEBUTTON)
#define QS_INPUT (QS_MOUSE | QS_KEY)
#define QS_ALLEVENTS (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY)
#define QS_ALLINPUT (QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY | QS_SENDMESSAGE)

#define SMTO_NORMAL 0x0000
#define SMTO_BLOCK 0x0001
#define SMTO_ABORTIFHUNG 0x0002
#define SMTO_NOTIMEOUTIFNOTHUNG 0x0008

// hWnd NULL: every message of the thread; (HWND)-1: thread messages only; a window: that
// window and its children. WM_QUIT comes whatever the filter. GetMessage answers 0 for
// WM_QUIT, -1 for a window of another thread, else nonzero. A thread that TerminateThread
// asked to stop gets WM_QUIT.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
inline BOOL GetMessage(LPMSG msg, HWND hwnd, UINT min, UINT max) { return GetMessageA(msg, hwnd, min, max); }
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
inline BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT min, UINT max, UINT remove)
{
  return PeekMessageA(msg, hwnd, min, max, remove);
}
// Characters come from the display as WM_CHAR already; this only answers whether the message
// is a key message.
BOOL WINAPI TranslateMessage(const MSG* lpMsg);
// WM_TIMER with a TIMERPROC of a live timer of the thread calls that procedure.
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageA(msg); }

// hWnd NULL posts to the calling thread. Messages below WM_USER that carry pointers
// (WM_COPYDATA, WM_SETTEXT, ...) cannot be posted: ERROR_MESSAGE_SYNC_ONLY.
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return PostMessageA(hwnd, msg, wp, lp); }
// Fails with ERROR_INVALID_THREAD_ID while the thread has no message queue.
BOOL WINAPI PostThreadMessageA(DWORD idThread, UINT Msg, WPARAM wParam, LPARAM lParam);
inline BOOL PostThreadMessage(DWORD tid, UINT msg, WPARAM wp, LPARAM lp) { return PostThreadMessageA(tid, msg, wp, lp); }
void WINAPI PostQuitMessage(int nExitCode);

// A window of the calling thread is called directly. Another thread's or process's window:
// the call waits until the owner has handled it. Messages to other processes carry numbers
// only (WM_COPYDATA carries its bytes); others fail with ERROR_NOT_SUPPORTED.
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return SendMessageA(hwnd, msg, wp, lp); }
// 0 on failure; a time-out (or SMTO_ABORTIFHUNG on a thread that has not asked for messages
// for 5 seconds) sets ERROR_TIMEOUT. A window of a process that has ended fails at once.
LRESULT WINAPI SendMessageTimeoutA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam, UINT fuFlags, UINT uTimeout,
                                   PDWORD_PTR lpdwResult);
inline LRESULT SendMessageTimeout(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT flags, UINT timeout,
                                  PDWORD_PTR result)
{
  return SendMessageTimeoutA(hwnd, msg, wp, lp, flags, timeout, result);
}
BOOL WINAPI ReplyMessage(LRESULT lResult);
// TRUE while the thread handles a message sent by another thread or process.
BOOL WINAPI InSendMessage();

// Waits for one of the handles or for input of the mask that is new since the thread last
// looked at its queue: answers WAIT_OBJECT_0 + nCount for input. Only bWaitAll FALSE is
// offered (TRUE fails with ERROR_INVALID_PARAMETER).
DWORD WINAPI MsgWaitForMultipleObjects(DWORD nCount, const HANDLE* pHandles, BOOL fWaitAll, DWORD dwMilliseconds,
                                       DWORD dwWakeMask);
BOOL WINAPI WaitMessage();
// High word: kinds of messages in the queue; low word: kinds added since the last look.
DWORD WINAPI GetQueueStatus(UINT flags);
DWORD WINAPI GetMessageTime();

// Values 0xC000..0xFFFF, the same for the same name (ignoring ASCII case) in every process of
// the user.
UINT WINAPI RegisterWindowMessageA(LPCSTR lpString);
inline UINT RegisterWindowMessage(LPCSTR name) { return RegisterWindowMessageA(name); }

// ---- Timers ---------------------------------------------------------------------------------
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// A window timer needs a window of the calling thread; setting an id again replaces it. With
// hWnd NULL the id is ignored unless it names a timer of the thread, and the answer is the id.
UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc);
BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent);
