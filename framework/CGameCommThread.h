// CGameCommThread: the client's second user-interface thread. It owns a hidden window and the
// wait dialog, so wait texts and the moving bar stay alive while the UI thread is blocked in a
// request, and it is the never-blocked receiver of the server's notifications, which it relays
// to the main frame once the frame has told it its window.
//
// Threads: only this thread touches its windows. Others talk to it by posted thread messages:
// the UI thread (target, wait texts, quit), the socket's reader thread (WM_GAME_SERVER_NOTIFY).
// Posted heap blocks are freed by the receiver, and by the sender when the post fails.
//
// Lifetime: the application starts it with AfxBeginThread(RUNTIME_CLASS(CGameCommThread)) and
// ends it with Stop, which asks by message and joins. A thread that does not end in time is
// left alone (never terminated, never deleted under itself) and the process exit ends it.
#pragma once

#include "afx/CWinThread.h"
#include "afx/CWnd.h"
#include "framework/CGameCommDlg.h"

#define WM_GAME_COMM_TARGET (WM_APP + 1357)    // wParam: the window that receives notifications
#define WM_GAME_COMM_QUIT (WM_APP + 1358)      // -
#define WM_GAME_COMM_WAITTEXT (WM_APP + 1360)  // wParam: a malloc'ed text or 0 (hide), lParam: seconds

#define COMM_THREAD_STOP_WAIT_MS 1000

class CGameCommThread : public CWinThread {
  DECLARE_DYNCREATE(CGameCommThread)

public:
  CGameCommThread();
  ~CGameCommThread() override;

  BOOL InitInstance() override;

  // The wait dialog's window: the reply address of the hall's signature answer. 0 until the
  // thread has made it. Any thread may ask.
  HWND GetWaitDialogWnd() const;
  // The window that receives forwarded notifications (0 until set). Any thread may ask.
  HWND GetTargetWnd() const;

  // Posts a malloc'ed copy of the text (length + 2 bytes) as WM_GAME_COMM_WAITTEXT; the thread
  // frees it. A null text hides the dialog. FALSE (and the copy freed here) when the post fails.
  static BOOL PostWaitText(DWORD threadId, const char* text, int seconds);
  // Asks the thread to end and waits for it at most waitMs. TRUE when it ended: the object is
  // deleted. FALSE when it did not: it is left running, the log says so, and the process exit
  // ends it. A null thread answers TRUE.
  static BOOL Stop(CGameCommThread* thread, DWORD waitMs = COMM_THREAD_STOP_WAIT_MS);

protected:
  afx_msg void OnSetTarget(WPARAM wParam, LPARAM lParam);
  afx_msg void OnQuit(WPARAM wParam, LPARAM lParam);
  afx_msg void OnServerNotify(WPARAM wParam, LPARAM lParam);
  afx_msg void OnWaitText(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  CWnd m_wndHidden;
  CGameCommDlg m_dlgWait;
  volatile LONG m_hTarget = 0;      // HWND, read across threads
  volatile LONG m_hWaitDialog = 0;  // HWND of m_dlgWait once made
};
