/*
 * Runs threads as objects: creates them, pumps their messages, does idle work and cleans up at the
 * end. CreateThread hands the new thread a startup record and waits until its message queue
 * exists; the thread then waits on m_hStartEvent before running its plain function or
 * InitInstance, Run and ExitInstance. Per-thread state records the current object for
 * AfxGetThread. An object with m_bAutoDelete set is normally deleted by its own thread; otherwise
 * it stays with its owner. Threads that outlast stop_ui_thread go into a mutex-guarded list, which
 * AfxWinMain checks before a normal exit.
 */
#include <cstdio>
#include <mutex>
#include <vector>

#include "AfxState.h"
#include "afx/afxwin.h"
#include "plat/handles.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

using plat::afx::thread_state;

CWinThread* AFXAPI AfxGetThread()
{
  auto& state = thread_state();
  // thread_set separates a thread whose object is known to be null from one never recorded; after
  // AfxEndThread clears the object, this gives null, not the application.
  if (state.thread_set)
    return state.thread;
  // The main thread before AfxWinInit: the application, when it runs here.
  CWinApp* app = AfxGetApp();
  if (app && (app->m_nThreadID == 0 || app->m_nThreadID == GetCurrentThreadId()))
    return app;
  return nullptr;
}

CWnd* AFXAPI AfxGetMainWnd()
{
  CWinThread* thread = AfxGetThread();
  return thread ? thread->GetMainWnd() : nullptr;
}

void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam)
    : m_pThreadParams(pParam), m_pfnThreadProc(pfnThreadProc)
{
}

CWinThread::~CWinThread()
{
  if (m_hThread != NULL)
    CloseHandle(m_hThread);
  if (m_hStartEvent != NULL)
    CloseHandle(m_hStartEvent);
  auto& state = thread_state();
  // The destructor may run on another thread, whose own record must stay as it is.
  if (state.thread == this)
    state.thread = nullptr;
}

namespace {

// Lives on the stack of CreateThread, which waits for created before it returns.
struct StartupRecord {
  CWinThread* thread;
  HANDLE created;  // set once the thread has its message queue
};

}  // namespace

DWORD WINAPI CWinThread::thread_entry(LPVOID pParam)
{
  auto* startup = static_cast<StartupRecord*>(pParam);
  CWinThread* pThread = startup->thread;
  auto& state = thread_state();
  state.thread = pThread;
  state.thread_set = true;

  // The queue first, so that posts made right after AfxBeginThread arrive.
  MSG msg;
  ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
  HANDLE start = pThread->m_hStartEvent;
  SetEvent(startup->created);  // the creator's record is gone after this
  WaitForSingleObject(start, INFINITE);

  UINT nResult;
  if (pThread->m_pfnThreadProc != nullptr) {
    nResult = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
  } else if (!pThread->InitInstance()) {
    nResult = (UINT)pThread->ExitInstance();
  } else {
    nResult = (UINT)pThread->Run();
  }
  // A thread that TerminateThread marked ended may have lost its object to whoever ended it.
  if (!plat::terminate_requested())
    pThread->Delete();
  // Needed for an object that was not deleted, since its destructor did not clear the record.
  state.thread = nullptr;
  CWnd::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CMenu::DeleteTempMap();
  return nResult;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
  ASSERT(m_hThread == NULL);
  StartupRecord startup{this, CreateEventA(NULL, TRUE, FALSE, NULL)};
  m_hStartEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  if (startup.created == NULL || m_hStartEvent == NULL) {
    if (startup.created)
      CloseHandle(startup.created);
    if (m_hStartEvent)
      CloseHandle(m_hStartEvent);
    // Cleared so that the destructor does not close the same handle again.
    m_hStartEvent = NULL;
    return FALSE;
  }
  // The system thread is started with flags 0 even for CREATE_SUSPENDED: a held thread really runs
  // up to its wait on m_hStartEvent, so it has a queue and can be posted to before ResumeThread.
  m_hThread = ::CreateThread(lpSecurityAttrs, nStackSize, &CWinThread::thread_entry, &startup, 0, &m_nThreadID);
  if (m_hThread == NULL) {
    CloseHandle(startup.created);
    CloseHandle(m_hStartEvent);
    m_hStartEvent = NULL;
    return FALSE;
  }
  WaitForSingleObject(startup.created, INFINITE);
  CloseHandle(startup.created);
  if (dwCreateFlags & CREATE_SUSPENDED)
    m_bHeld = TRUE;
  else
    SetEvent(m_hStartEvent);
  return TRUE;
}

DWORD CWinThread::ResumeThread()
{
  if (!m_bHeld)
    return 0;
  // Cleared before the event is set, because the thread may finish and delete this object right
  // after. A held thread gives 1 and a running one 0, like the suspend count before the call.
  m_bHeld = FALSE;
  SetEvent(m_hStartEvent);
  return 1;
}

int CWinThread::GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
BOOL CWinThread::SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
  return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
  auto* pThread = new CWinThread(pfnThreadProc, pParam);
  // Held even when the caller wants it running, so that the priority is set while the object still
  // exists. Once resumed, an auto-deleting thread may end and free it at once; a caller who needs
  // the pointer afterwards should ask for CREATE_SUSPENDED and clear m_bAutoDelete before
  // resuming.
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    pThread->Delete();
    return nullptr;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED))
    pThread->ResumeThread();
  return pThread;
}

CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority, UINT nStackSize, DWORD dwCreateFlags,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
  ASSERT(pThreadClass != nullptr && pThreadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)));
  CObject* object = pThreadClass ? pThreadClass->CreateObject() : nullptr;
  if (object == nullptr)
    return nullptr;
  auto* pThread = static_cast<CWinThread*>(object);
  if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
    pThread->Delete();
    return nullptr;
  }
  pThread->SetThreadPriority(nPriority);
  if (!(dwCreateFlags & CREATE_SUSPENDED))
    pThread->ResumeThread();
  return pThread;
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete)
{
  auto& state = thread_state();
  CWinThread* pThread = state.thread;
  // ExitThread below does not return to thread_entry, so its cleanup is repeated here. With
  // bDelete FALSE the object is kept even if m_bAutoDelete is set.
  if (pThread != nullptr && bDelete && !plat::terminate_requested())
    pThread->Delete();
  state.thread = nullptr;
  CWnd::DeleteTempMap();
  CGdiObject::DeleteTempMap();
  CMenu::DeleteTempMap();
  ExitThread(nExitCode);
}

namespace {

std::mutex g_left_mutex;
std::vector<HANDLE> g_left_running;  // our own handles of the threads, closed once they ended

}  // namespace

plat::UiThreadStop plat::stop_ui_thread(CWinThread* thread, DWORD timeout_ms, UINT quit_message)
{
  if (thread == nullptr)
    return UiThreadStop::Ended;
  // A handle of our own: an auto-deleting object closes its handle when the thread ends.
  HANDLE own = add_kernel_handle(find_kernel_object(thread->m_hThread));
  // Copied before the quit message is posted, since an auto-deleting object may be gone at any
  // moment after that.
  DWORD id = thread->m_nThreadID;
  BOOL auto_delete = thread->m_bAutoDelete;
  ::PostThreadMessageA(id, quit_message, 0, 0);
  if (own == NULL || WaitForSingleObject(own, timeout_ms) == WAIT_OBJECT_0) {
    if (own != NULL)
      CloseHandle(own);
    if (!auto_delete)
      delete thread;
    return UiThreadStop::Ended;
  }
  char line[128];
  std::snprintf(line, sizeof line, "thread %lu did not end within %lu ms: left running, its object kept\n",
                (unsigned long)id, (unsigned long)timeout_ms);
  OutputDebugStringA(line);
  std::lock_guard lock(g_left_mutex);
  // The handle stays open so that ui_threads_left_running can later tell whether the thread has
  // ended.
  g_left_running.push_back(own);
  return UiThreadStop::LeftRunning;
}

size_t plat::ui_threads_left_running()
{
  std::lock_guard lock(g_left_mutex);
  std::erase_if(g_left_running, [](HANDLE h) {
    // A timeout of 0 asks without waiting; ended threads leave the list, so the count can fall
    // between calls.
    if (WaitForSingleObject(h, 0) != WAIT_OBJECT_0)
      return false;
    CloseHandle(h);
    return true;
  });
  return g_left_running.size();
}

void CWinThread::Delete()
{
  if (m_bAutoDelete)
    delete this;
}

BOOL CWinThread::InitInstance() { return FALSE; }

CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd != nullptr ? m_pActiveWnd : m_pMainWnd; }

int CWinThread::Run()
{
  BOOL bIdle = TRUE;
  LONG lIdleCount = 0;
  for (;;) {
    // 1. Idle work while the queue is empty.
    while (bIdle && !::PeekMessageA(&m_msgCur, NULL, 0, 0, PM_NOREMOVE)) {
      // With the base OnIdle, an empty queue brings OnIdle(0), which returns TRUE, then OnIdle(1),
      // which returns FALSE; PumpMessage then blocks until a message arrives.
      if (!OnIdle(lIdleCount++))
        bIdle = FALSE;
    }
    // 2. Messages until the queue is empty again; WM_QUIT ends the loop.
    do {
      if (!PumpMessage()) {
        // An object whose thread TerminateThread ended may already be deleted.
        if (plat::terminate_requested())
          return 0;
        return ExitInstance();
      }
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = TRUE;
        lIdleCount = 0;
      }
    } while (::PeekMessageA(&m_msgCur, NULL, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::PumpMessage()
{
  if (!::GetMessageA(&m_msgCur, NULL, 0, 0))
    return FALSE;
  // WM_KICKIDLE is taken off the queue without being dispatched; IsIdleMessage accepts it, so its
  // effect here is to restart idle work.
  if (m_msgCur.message != WM_KICKIDLE && !PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
  // Messages posted to the thread have no window, so the thread's own message map is tried first.
  if (pMsg->hwnd == NULL && DispatchThreadMessageEx(pMsg))
    return TRUE;
  CWnd* pMainWnd = AfxGetMainWnd();
  if (CWnd::WalkPreTranslateTree(pMainWnd ? pMainWnd->m_hWnd : NULL, pMsg))
    return TRUE;
  // A modeless window that does not belong to the main window still passes it its keys.
  if (pMainWnd != nullptr && pMsg->hwnd != NULL) {
    CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
    if (pWnd->GetTopLevelParent() != pMainWnd)
      return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg)
{
  return DispatchMapMessage(pMsg->message, pMsg->wParam, pMsg->lParam, nullptr);
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
  // Mouse moves that do not move and paint messages do not restart idle work.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    if (pMsg->message == m_msgLastMouse.message && pMsg->pt.x == m_msgLastMouse.pt.x &&
        pMsg->pt.y == m_msgLastMouse.pt.y)
      return FALSE;
    m_msgLastMouse = *pMsg;
    return TRUE;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER */;
}

BOOL CWinThread::OnIdle(LONG lCount)
{
  if (lCount <= 0) {
    // Command-update requests to the main window's visible tree.
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd != nullptr && pMainWnd->m_hWnd != NULL && (pMainWnd->GetStyle() & WS_VISIBLE)) {
      AfxCallWndProc(pMainWnd, pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, (WPARAM)TRUE, 0, TRUE, TRUE);
    }
  } else if (lCount == 1) {
    // Temporary wrappers from FromHandle go here, so such pointers must not be kept past the
    // handling of a message.
    CWnd::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
  }
  return lCount < 1;
}

int CWinThread::ExitInstance()
{
  // After Run, m_msgCur still holds the WM_QUIT that ended the loop, so this is the code given to
  // AfxPostQuitMessage.
  int nResult = (int)m_msgCur.wParam;
  return nResult;
}
