// CGameTableView: the base of the card-table pane. It owns what every game's
// table needs: the cursor the game chooses, the background colour and tiled
// bitmap, the turn clock, the idle timer that makes the main frame ask an idle
// player to leave, the hooks through which the notification handler tells the
// table about seats, silver, names and the like, and thin requests (change
// table, auto-match, low allowance, silver reward). UI thread only.
#pragma once

#include "framework/CGameFormView.h"
#include "framework/protocol/GameRecords.h"

class CDC;

// The turn clock, on the pane's own window; the derived pane handles its
// WM_TIMER.
#define TIMER_CLOCK 1000
#define CLOCK_PERIOD_MS 1000
// The idle timer, on the main window; the main frame handles it.
#define TIMER_IDLE_KICK 1005
#define IDLE_KICK_SECONDS 120

// Cursor modes.
#define TABLE_CURSOR_ARROW 0
#define TABLE_CURSOR_HAND 1
#define TABLE_CURSOR_SIZEALL 2

class CGameTableView : public CGameFormView {
  DECLARE_DYNAMIC(CGameTableView)

public:
  ~CGameTableView() override;

  void DoDataExchange(CDataExchange* pDX) override;
  void OnInitialUpdate() override;

  // ---- Virtual operations, in slot order ----
  // Answers the clock's id; a running clock is killed first, so there is only
  // ever one.
  virtual UINT_PTR StartClockTimer();
  virtual void StopClockTimer();
  // Hooks of the notification handler; the data are the notification's body
  // with its length.
  virtual void OnPlayerEnterTable(const UserRecord* pRecord);
  virtual void OnPlayerLeaveTable(const UserRecord* pRecord);
  virtual void OnRandomSeat();
  virtual void OnTableChanged(const void* pData, int nLength);
  virtual void OnMemberSkill(const void* pData, int nLength);
  virtual void OnSilverChange(const void* pData, int nLength);
  virtual void OnNamesChanged();
  virtual void OnTableEvent(const void* pData, int nLength);
  virtual void OnNewClothes(const void* pData, int nLength);
  virtual void OnMemberChange(const void* pData, int nLength);
  virtual void OnLotteryState(const void* pData, int nLength);
  virtual void OnLotteryState2(const void* pData, int nLength);
  virtual void OnLotteryWin(const void* pData, int nLength);
  virtual void OnLotteryBroadcast(const void* pData, int nLength);
  virtual void OnServerText(const void* pData, int nLength);
  virtual void ClearTable();
  virtual void DrawExtras(CDC* pDC, const CRect& rect);
  // Requests offered to games.
  virtual void ChangeTable();
  virtual void RequestAutoMatch();
  virtual void RestartIdleTimer();
  virtual void InitIdleSeconds();
  virtual UINT_PTR StartIdleTimer();
  virtual void StopIdleTimer();
  virtual void RequestLowAllowanceConfig(int nValue);
  virtual void ClaimLowAllowance(int nValue, int nKind);
  virtual void ClaimLowAllowance2(int nValue, int nKind);
  virtual void ClaimSilverReward(int nRewardIndex);

  int GetViewWidth() const { return m_nLastWidth; }
  int GetViewHeight() const { return m_nLastHeight; }
  void DrawBackground(CDC* pDC, const CRect& rect);
  // TRUE when the size really changed (the pane is then invalidated); derived
  // panes lay out only then.
  afx_msg BOOL OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();

  UINT_PTR GetClockTimerId() const { return m_nClockTimerID; }
  UINT_PTR GetIdleTimerId() const { return m_nIdleTimerID; }
  // The main frame clears it when the idle timer has fired.
  void ClearIdleTimerId() { m_nIdleTimerID = 0; }
  int GetIdleSeconds() const { return m_nIdleSeconds; }
  int GetCursorMode() const { return m_nCursorMode; }
  void SetCursorMode(int nMode) { m_nCursorMode = nMode; }
  COLORREF GetBackgroundColor() const { return m_crBackground; }
  void SetBackgroundColor(COLORREF color) { m_crBackground = color; }
  // The pane owns the bitmap from now on.
  void SetBackgroundBitmap(HBITMAP hBitmap);

protected:
  explicit CGameTableView(UINT nIDTemplate);

  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  DECLARE_MESSAGE_MAP()

  int m_nCursorMode = TABLE_CURSOR_ARROW;
  COLORREF m_crBackground = 0;
  HBITMAP m_hBackground = NULL;
  HCURSOR m_hCursorHand = NULL;
  HCURSOR m_hCursorArrow = NULL;
  HCURSOR m_hCursorSizeAll = NULL;
  UINT_PTR m_nClockTimerID = 0;
  UINT_PTR m_nIdleTimerID = 0;
  int m_nIdleSeconds = 0;

private:
  // A claim's request and its outcome to the application.
  void Claim(BOOL bSecond, int nValue, int nKind);
};
