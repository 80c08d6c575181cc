// CTableView: the card-table pane. It owns the card board and the seat board, paints the table
// off screen in one blit, and applies the server's game notifications to them. It owns the result
// window, which a game over brings up and whose closing clears the table for the next game, and
// the member popup. The play buttons, the other popups, voices and the deal animation are not
// here yet: a deal is laid out at once.
#pragma once

#include "framework/CGameTableView.h"
#include "game/CCardBoard.h"
#include "game/CMemberDlg.h"
#include "game/CPopupOwner.h"
#include "game/CResultDlg.h"
#include "game/CSeatBoard.h"
#include "game/CTableElement.h"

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

  // Notifications, with the received data and its length (refused when short or out of range).
  void OnGameStart();
  void OnGameEnd(const void* pData, int nLength);
  void OnCardsThrown(const void* pData, int nLength);
  void OnCardsPassed(const void* pData, int nLength);
  void OnPlayerStarted(const void* pData, int nLength);
  void OnSeatStates(const void* pData, int nLength);
  void OnSeatStatus(const void* pData, int nLength);
  void OnTableReset();
  void LoadFromTableInfo();

protected:
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT nIDEvent);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnStartButton();
  afx_msg BOOL OnSize(UINT nType, int cx, int cy);
  DECLARE_MESSAGE_MAP()

private:
  CCardBoard m_cardBoard;
  CSeatBoard m_seatBoard;
  BOOL m_bReadyMarks = TRUE;
  BOOL m_bSessionEnded = FALSE;
  CResultDlg m_resultDlg;
  CMemberDlg m_memberDlg;

  // The turn moves on: the clock to the next chair's seat, its leading flag, its old row gone.
  void MoveTurn(int nFromSeat, int nNextChair, BOOL bNextLeads);
};
