// CWinThread: a thread of the class library. A user-interface thread runs InitInstance, then
// its message loop (Run: idle processing through OnIdle while the queue is empty, every message
// offered to PreTranslateMessage, thread messages to the object's ON_THREAD_MESSAGE map), and
// ExitInstance when WM_QUIT arrives. A worker thread runs one function. AfxBeginThread returns
// once the new thread has its message queue, so thread messages can be posted to it at once;
// with m_bAutoDelete (the default) the object deletes itself when the thread ends.
#pragma once

#include "afx/CWnd.h"
#include "win/kernel.h"

typedef UINT(AFX_CDECL* AFX_THREADPROC)(LPVOID);

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

public:
  CWinThread();
  CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = NULL;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};
  LPVOID m_pThreadParams = nullptr;
  AFX_THREADPROC m_pfnThreadProc = nullptr;

  operator HANDLE() const { return m_hThread; }
  int GetThreadPriority();
  BOOL SetThreadPriority(int nPriority);
  // A thread made with CREATE_SUSPENDED starts its work here (answers the old suspend count).
  DWORD ResumeThread();
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

  virtual BOOL InitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int ExitInstance();
  virtual CWnd* GetMainWnd();
  virtual void Delete();

  // Hands a thread message (hwnd NULL) to the map; TRUE when a handler took it.
  BOOL DispatchThreadMessageEx(MSG* pMsg);

protected:
  DECLARE_MESSAGE_MAP()

private:
  HANDLE m_hStartEvent = NULL;  // released once the thread may run InitInstance
  BOOL m_bHeld = FALSE;
  MSG m_msgLastMouse{};
  static DWORD WINAPI thread_entry(LPVOID pParam);
  friend void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete);
};

CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);
CWinThread* AFXAPI AfxBeginThread(CRuntimeClass* pThreadClass, int nPriority = THREAD_PRIORITY_NORMAL,
                                  UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                                  LPSECURITY_ATTRIBUTES lpSecurityAttrs = NULL);
// Ends the calling thread of the library (deleting its object when bDelete and auto-delete).
void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

namespace plat {

// Stopping a user-interface thread that may not stop. A thread is never killed or deleted under
// itself: stop_ui_thread posts `quit_message` (WM_QUIT, or a message whose handler posts it) to
// the thread, waits at most `timeout_ms` for it to end, and then
// - Ended: the thread is gone; an object without auto-delete is deleted here (one with
//   auto-delete deleted itself);
// - LeftRunning: the thread still runs; its object is left alone (the thread deletes it if it
//   ends later and auto-deletes), a line goes to the debug log, and the thread is counted among
//   those left running. AfxWinMain then ends the process without tearing the library down.
// A null thread has nothing to stop and answers Ended.
enum class UiThreadStop { Ended, LeftRunning };
UiThreadStop stop_ui_thread(CWinThread* thread, DWORD timeout_ms, UINT quit_message = WM_QUIT);
// The threads that stop_ui_thread left running and that have not ended since.
size_t ui_threads_left_running();

}  // namespace plat

// The calling thread's object: the application on the main thread, NULL on foreign threads.
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
void AFXAPI AfxPostQuitMessage(int nExitCode);
