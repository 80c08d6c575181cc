// CTableView: the card-table pane. It owns the card board and the seat board, paints the table
// off screen in one blit, and applies the server's game notifications to them. It runs the play
// at the own chair (CTableViewPlay.cpp: throws, passes, the turn clock, trusteeship, the start
// button, the reset between games) and the notifications (CTableViewNotify.cpp). It owns the
// result window, which a game over brings up and whose closing clears the table for the next
// game, and the member popup.
#pragma once

#include "framework/CGameTableView.h"
#include "game/CCardBoard.h"
#include "game/CMemberDlg.h"
#include "game/CPopupOwner.h"
#include "game/CResultDlg.h"
#include "game/CSeatBoard.h"
#include "game/CTableElement.h"

// The play flow's timers on the pane's window (the deal's is the card board's TIMER_DEAL).
#define TIMER_AUTO_PASS 8
#define TIMER_TRUSTEE_PLAY 20
#define TIMER_PASS_TIP 334
#define TIMER_START_TIMEOUT 336
#define AUTO_PASS_MS 2000
#define TRUSTEE_PLAY_MS 1700
#define PASS_TIP_MS 2000
#define START_TIMEOUT_MS 30000
// How often one throw is sent again with the cards the server names before the table state is
// fetched instead.
#define THROW_RESELECT_LIMIT 3

class CTableView : public CGameTableView, public CTableHost, public CPopupOwner {
  DECLARE_DYNCREATE(CTableView)

public:
  CTableView();
  ~CTableView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void ClearTable() override;
  void DrawExtras(CDC* pDC, const CRect& rect) override;
  void OnPlayerEnterTable(const UserRecord* pRecord) override;
  void OnPlayerLeaveTable(const UserRecord* pRecord) override;
  void OnRandomSeat() override;

  // CTableHost.
  CWnd* GetTableWnd() override { return this; }
  int GetViewWidth() override { return CGameTableView::GetViewWidth(); }
  int GetViewHeight() override { return CGameTableView::GetViewHeight(); }
  void StartTurnClock() override { CGameTableView::StartClockTimer(); }
  CCardBoard* GetCardBoard() override { return &m_cardBoard; }
  CSeatBoard* GetSeatBoard() override { return &m_seatBoard; }
  void InitIdleSeconds() override { CGameTableView::InitIdleSeconds(); }
  void SetReadyMarks() override { m_bReadyMarks = TRUE; }

  // CPopupOwner.
  CWnd* GetPopupAnchor() override { return this; }
  void ResetForNextGame() override;
  void OpenMembershipPage() override;

  CResultDlg& GetResultDlg() { return m_resultDlg; }
  CMemberDlg& GetMemberDlg() { return m_memberDlg; }

  void LoadSkinImages();
  BOOL IsDealing() const { return m_cardBoard.IsAnimating(); }
  void SetSessionEnded(BOOL bEnded) { m_bSessionEnded = bEnded; }

  // Notifications, with the received data and its length (refused, with a log line, when short
  // or out of range).
  void OnGameStart();
  void OnGameEnd(const void* pData, int nLength);
  void OnCardsThrown(const void* pData, int nLength);
  void OnCardsPassed(const void* pData, int nLength);
  void OnPlayerStarted(const void* pData, int nLength);
  void OnSeatStates(const void* pData, int nLength);
  void OnSeatStatus(const void* pData, int nLength);
  void OnTableReset();
  void OnShowCards(const void* pData, int nLength);
  void OnLookCardsAnswer(const void* pData, int nLength);
  void OnRevealCards(const void* pData, int nLength);
  void LoadFromTableInfo();

  // The play at the own chair.
  BOOL CanThrowSelection();
  BOOL CanPass();
  void ThrowSelected();
  void PassTurn();
  void RefreshTableState();
  void OnTurnTimeout();
  void TrusteePlay();
  void OnTrusteeButton();
  void OnHintButton();
  void OnStartButton();
  // A click of the user ends trusteeship; FALSE when clicks are ignored (the fourth time-out).
  BOOL CancelTrusteeship();
  void ClearSelection();
  void SetFinishPlace(int nChair, int nCardsLeft);
  int GetFinishPlace(int nChair) const { return nChair >= 0 && nChair < 4 ? m_nFinishPlaces[nChair] : 0; }
  int GetTrusteeCount() const { return m_nTrusteeCount; }
  BOOL IsPassTipShown() const { return m_bPassTip; }
  BOOL IsStartTimeoutRunning() const { return m_nStartTimeout != 0; }
  void FinishDeal();
  // The play buttons (throw, pass, hint) and the hand buttons (select, sort, trustee).
  void ShowPlayButtons(BOOL bShow);
  void UpdateThrowButton();
  void UpdatePassButtons();
  void ShowHandButtons(BOOL bShow);
  // Handles the play flow's timers; FALSE for any other id.
  BOOL OnPlayTimer(UINT_PTR nIDEvent);

  // Sounds, voices and the small pictures of the play (CTableViewSounds.cpp).
  void PlaySoundFile(LPCTSTR pszName);
  void PlayThrowVoice(int nChair, const int* pIDs, BOOL bWasLead);
  void PlayPassVoice(int nChair);
  void ShowPassTip(BOOL bOn);
  void SetWaitAnimation(BOOL bOn);
  BOOL CheckWelfare();
  void OnLowSilver(int a, int b);

protected:
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg BOOL OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  CCardBoard m_cardBoard;
  CSeatBoard m_seatBoard;
  BOOL m_bReadyMarks = TRUE;
  BOOL m_bSessionEnded = FALSE;
  CResultDlg m_resultDlg;
  CMemberDlg m_memberDlg;

  // Play flow.
  BOOL m_bSelectToggles[4] = {};
  BOOL m_bPassTip = FALSE;
  int m_nTrusteeCount = 0;
  UINT_PTR m_nTrusteeTimer = 0;
  int m_nFinishPlaces[4] = {};
  UINT_PTR m_nStartTimeout = 0;
  BOOL m_bWaitAnimation = FALSE;

  BOOL IsPlayer();
  // Step of the turn reaching the own seat: buttons, the pass tip and automatic pass, the
  // trustee's play.
  void OnTurnAtOwnSeat();
  void StartTrusteeTimer();
  void StartStartTimeout();
  void StopStartTimeout();
  void ShowStartButton();
  void SetTrusteeOn();
  void RedrawTrusteePicture();
  // The own throw's success: hand, rows, clock and voice.
  void ApplyOwnThrow(int* pIDs, int n, BOOL bLed, int nNextChair, BOOL bNextLeads);
  // The turn moves on: the clock to the next chair's seat, its leading flag, its old row gone.
  void MoveTurn(int nFromSeat, int nNextChair, BOOL bNextLeads);
  // Hand-clicks are ignored for lookers-on, while dealing, and after the fourth time-out.
  BOOL ClicksIgnored();
  BOOL HitOwnSlot(CPoint point, int* pnSlot);
};
