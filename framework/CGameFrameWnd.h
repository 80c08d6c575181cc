// CGameFrameWnd: the framework's main window. It takes the hall's WM_COPYDATA
// blocks and turns accepted enter data into the enter request, relays the
// server's notifications of the current connection to the notification handler,
// handles a lost connection, runs the hall-watch, notice, close, skin and
// heartbeat timers, owns the close logic with its confirmation, downloads the
// game's notice text on a worker thread and switches skins. The game derives
// its frame from it and builds the panes. UI thread only, but for the notice
// threads, which touch nothing but their task and its file.
#pragma once

#include <atomic>
#include <vector>

#include "afx/CFrameWnd.h"
#include "framework/GameMessages.h"
#include "framework/protocol/GameRecords.h"
#include "framework/protocol/HallBlocks.h"

class CDialogBar;
class CGameChatView;
class CGamePlayerView;
class CGameTableView;
struct OskMessage;
struct OskRoute;

#define TIMER_HALL_WATCH 1
#define TIMER_NOTIFY_DOWNLOAD 2
#define TIMER_CLOSE_AFTER_QUIT 3
#define TIMER_APPLY_SKIN 4
#define TIMER_HEARTBEAT 5
#define HALL_WATCH_MS 1000
#define CLOSE_AFTER_QUIT_MS 3000
#define HEARTBEAT_SECONDS 60

#define WM_GAME_ENTER (HALL_WM_APP + 1558)
#define WM_GAME_NOTIFY_READY (HALL_WM_APP + 1559)  // wParam: the NoticeTask
#define WM_GAME_SKIN_MENU (0x0400 + 804)           // wParam: the skin button's RECT, in frame coordinates

// The skinning flag of the main window.
#define FRAME_SKIN_FLAGS 128

// One notice download, shared by the frame and its thread. Each holds a
// reference; the last to let go frees it, so the thread never writes into a
// freed block.
struct NoticeTask {
  HWND hWnd;
  int nZero;                  // the result is used only while this is 0
  std::atomic<int> bWritten;  // set by the thread when the file is complete
  char szSiteRoot[HALL_URL_SIZE];
  char szPath[260];      // "/notify/game/%d.txt"
  char szTempFile[260];  // "%s%d_%d.txt"
  std::atomic<int> nRefs;
};

// Fetches the task's notice into its file and posts WM_GAME_NOTIFY_READY; runs
// on its own thread and lets go of the task's reference at the end.
void NotifyDownloadThread(NoticeTask* pTask);
// Lets go of one reference; the last frees the task.
void ReleaseNoticeTask(NoticeTask* pTask);

class CGameFrameWnd : public CFrameWnd {
  DECLARE_DYNCREATE(CGameFrameWnd)

public:
  CGameFrameWnd();
  ~CGameFrameWnd() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int nCmdShow = -1) override;

  // ---- Virtual operations, in slot order ----
  virtual CDialogBar* GetDialogBar();
  virtual CGameTableView* GetTableView();
  // NULL when the frame has no such pane (or only a stand-in that is none).
  virtual CGameChatView* GetChatView();
  virtual CGamePlayerView* GetPlayerView();
  virtual CWnd* GetSafeBoxTarget();
  virtual void OnHallData13(const void* pData, int nLength);
  virtual void OnSkinApplied();
  virtual void OnConnectionLost();
  virtual void OnPlayerQuit(const PlayerQuitData& block);
  virtual BOOL ConfirmExit();
  virtual int GetDialogBarHeight();
  virtual void StartHeartbeatTimer(int nSeconds);
  virtual void StartHeartbeat();

  // ---- The hall's blocks, deciphered ----
  void OnLookOnEnter(const void* pData, int nLength);
  void OnPlayerQuitData(const void* pData, int nLength);

  void StartNotifyDownload();
  void ApplySkin(LPCTSTR pszSkinIni);

  BOOL IsMayClose() const { return m_bMayClose; }
  void ClearMayClose() { m_bMayClose = FALSE; }
  // The last notice text the download brought (also given to the chat pane).
  const CString& GetNoticeText() const { return m_strNoticeText; }
  int GetNoticeTaskCount() const { return int(m_noticeTasks.size()); }

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg BOOL OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg LRESULT OnHallEnter(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnGameEnter(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSkinMenu(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnSkin(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnNotifyReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnHideWait(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnServerNotify(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  // The relay's step for one message of the current connection.
  void HandleServerMessage(const OskRoute* pRoute, const OskMessage* pMessage);
  void OnIdleKick();

  UINT_PTR m_nHallWatchTimer = 0;
  UINT_PTR m_nNotifyTimer = 0;
  UINT_PTR m_nCloseTimer = 0;
  UINT_PTR m_nHeartbeatTimer = 0;
  std::vector<NoticeTask*> m_noticeTasks;
  BOOL m_bMayClose = TRUE;
  // A download runs (or its file waits to be read): the next one waits its
  // turn, so two never write one temporary file.
  NoticeTask* m_pRunningNotice = nullptr;
  CString m_strNoticeText;
};
