/*
 * Runs a second message loop that relays server notifications to a target window and shows or
 * hides wait texts. Other threads reach it by posted messages and read its two published window
 * handles through interlocked calls. A heap block has one owner at a time: a successful post hands
 * it on, a failed one leaves it with the sender. Notifications that arrive before a target is set
 * are freed.
 */
#include "framework/CGameCommThread.h"

#include <cstdlib>
#include <cstring>

#include "net/OskLog.h"
#include "net/OskMessage.h"
#include "res/resource.h"
#include "win/kernel.h"
#include "win/user.h"

IMPLEMENT_DYNCREATE(CGameCommThread, CWinThread)

BEGIN_MESSAGE_MAP(CGameCommThread, CWinThread)
  ON_THREAD_MESSAGE(WM_GAME_COMM_TARGET, OnSetTarget)
  ON_THREAD_MESSAGE(WM_GAME_COMM_QUIT, OnQuit)
  ON_THREAD_MESSAGE(WM_GAME_SERVER_NOTIFY, OnServerNotify)
  ON_THREAD_MESSAGE(WM_GAME_COMM_WAITTEXT, OnWaitText)
END_MESSAGE_MAP()

namespace {

// Both parameters must come from new. FreeMessageData needs the message alive, so it runs before
// the delete.
void free_notification(WPARAM wParam, LPARAM lParam)
{
  auto* message = reinterpret_cast<OskMessage*>(lParam);
  FreeMessageData(message);
  delete message;
  delete reinterpret_cast<OskRoute*>(wParam);
}

}  // namespace

CGameCommThread::CGameCommThread()
{
  // Stop deletes the object once the thread has ended; a thread that does not end keeps it.
  m_bAutoDelete = FALSE;
}

CGameCommThread::~CGameCommThread() = default;

BOOL CGameCommThread::InitInstance()
{
  LPCTSTR windowClass = AfxRegisterWndClass(0);
  if (!m_wndHidden.CreateEx(0, windowClass, "", 0, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, NULL,
                            NULL))
    return FALSE;
  m_pMainWnd = &m_wndHidden;
  if (!m_dlgWait.Create(IDD_GAME_COMM, &m_wndHidden))
    return FALSE;
  // Published only after creation, so readers get 0 or a finished window. Window handles fit in 32
  // bits, so the LONG loses nothing.
  InterlockedExchange(&m_hWaitDialog, LONG(reinterpret_cast<intptr_t>(m_dlgWait.GetSafeHwnd())));
  return TRUE;
}

HWND CGameCommThread::GetWaitDialogWnd() const
{
  // An atomic read: 0 is replaced by 0, another value stays, and the current value is returned
  // either way.
  return reinterpret_cast<HWND>(intptr_t(InterlockedCompareExchange(const_cast<LONG*>(&m_hWaitDialog), 0, 0)));
}

HWND CGameCommThread::GetTargetWnd() const
{
  return reinterpret_cast<HWND>(intptr_t(InterlockedCompareExchange(const_cast<LONG*>(&m_hTarget), 0, 0)));
}

void CGameCommThread::OnSetTarget(WPARAM wParam, LPARAM) { InterlockedExchange(&m_hTarget, LONG(wParam)); }

void CGameCommThread::OnQuit(WPARAM, LPARAM)
{
  // Withdrawn before the window is destroyed, so later callers get 0 instead of a dead handle.
  InterlockedExchange(&m_hWaitDialog, 0);
  if (m_dlgWait.GetSafeHwnd())
    m_dlgWait.DestroyWindow();
  if (m_wndHidden.GetSafeHwnd())
    m_wndHidden.DestroyWindow();
  m_pMainWnd = nullptr;
  PostQuitMessage(0);
}

void CGameCommThread::OnServerNotify(WPARAM wParam, LPARAM lParam)
{
  // The frame owns the blocks once the post went through; otherwise they end here.
  HWND target = GetTargetWnd();
  // Once the post succeeds the receiver may already have freed both blocks, so they aren't touched
  // again.
  if (target && IsWindow(target) && PostMessageA(target, WM_GAME_SERVER_NOTIFY, wParam, lParam))
    return;
  free_notification(wParam, lParam);
}

void CGameCommThread::OnWaitText(WPARAM wParam, LPARAM lParam)
{
  auto* block = reinterpret_cast<char*>(wParam);
  if (!block) {
    if (m_dlgWait.GetSafeHwnd())
      m_dlgWait.HideText();
    return;
  }
  // Copied first, so the block is freed even when the dialog no longer exists.
  CString text(block);
  free(block);
  if (m_dlgWait.GetSafeHwnd())
    m_dlgWait.ShowText(text, int(lParam));
}

BOOL CGameCommThread::PostWaitText(DWORD threadId, const char* text, int seconds)
{
  if (!text)
    return PostThreadMessageA(threadId, WM_GAME_COMM_WAITTEXT, 0, 0);
  size_t length = std::strlen(text);
  // Zeroed memory supplies the terminator: "abc" takes 5 bytes, three of text and two zeros.
  auto* block = static_cast<char*>(calloc(1, length + 2));
  if (!block)
    return FALSE;
  std::memcpy(block, text, length);
  if (PostThreadMessageA(threadId, WM_GAME_COMM_WAITTEXT, reinterpret_cast<WPARAM>(block), LPARAM(seconds)))
    return TRUE;
  free(block);
  return FALSE;
}

// This relies on m_bAutoDelete being off: an object that deleted itself at the thread's end would
// vanish during the wait.
BOOL CGameCommThread::Stop(CGameCommThread* thread, DWORD waitMs)
{
  // Never ended under itself: it may hold a lock. One that does not end is left to the process's
  // exit, which then does not tear the class library down beneath it.
  if (plat::stop_ui_thread(thread, waitMs, WM_GAME_COMM_QUIT) == plat::UiThreadStop::Ended)
    return TRUE;
  OskLogWrite("The communication thread did not end within %u ms; it is left to end with the process.",
              unsigned(waitMs));
  return FALSE;
}
