// CAdvertBetView: the second pane of the right column. A strip of two trapezoid tabs runs across
// its top; below it the pane shows the platform's advert page or the score board of the players
// at the table (their total and each finished bout, the newest first). Resting the mouse on a
// tab switches to it; the score tab turns back to the advert by itself on timer 1, but only once
// the page has loaded and while the mouse is elsewhere, and at most [GAMESET] AdvertACMaxCount
// times in the pane's life.
//
// The board is fed from outside: the table pane calls AddPlayerRow, RemovePlayerRow and
// ResetPlayerRows as players sit down, leave or are seated at random, and the game's
// notification handler calls AddBoutResult at each game over. Results are written into the row
// of the player at the result's chair, whatever order the rows came in. UI thread only.
#pragma once

#include "afx/CImageList.h"
#include "framework/CGameFormView.h"
#include "framework/CGameHtmlCtrl.h"
#include "logic/GameRecords.h"
#include "widgets/CSkinListCtrl.h"

struct UserRecord;

// The pane's browser control: the framework's link-aware control that also tells whether its
// page loaded and whether a navigation failed. Both flags stay set once set.
class CAdvertHtmlCtrl : public CGameHtmlCtrl {
  DECLARE_DYNAMIC(CAdvertHtmlCtrl)

public:
  CAdvertHtmlCtrl() = default;

  void OnBeforeNavigate2(LPCTSTR lpszURL, DWORD nFlags, LPCTSTR lpszTargetFrameName, CByteArray& baPostedData,
                         LPCTSTR lpszHeaders, BOOL* pbCancel) override;
  void OnDocumentComplete(LPCTSTR lpszURL) override;

  // ---- Virtual operations, in slot order after the base's ----
  virtual void OnNavigateErrorEvent(LPDISPATCH pDisp, VARIANT* pvURL, VARIANT* pvFrame, VARIANT* pvStatusCode,
                                    VARIANT_BOOL* pvbCancel);
  virtual void OnNavigateFailed(LPCTSTR lpszURL, LPCTSTR lpszFrame, DWORD dwError, BOOL* pbCancel);

  BOOL IsPageLoaded() const { return m_bPageLoaded; }
  BOOL HasNavigationFailed() const { return m_bNavigateFailed; }

protected:
  BOOL m_bNavigateFailed = FALSE;
  BOOL m_bPageLoaded = FALSE;

  DECLARE_EVENTSINK_MAP()
};

class CAdvertBetView : public CGameFormView {
  DECLARE_DYNCREATE(CAdvertBetView)

public:
  // The score board keeps at most this many bout columns: the table record stores no more.
  static constexpr int kMaxBouts = 100;
  static constexpr UINT kReturnTimer = 1;

  CAdvertBetView();
  ~CAdvertBetView() override;

  void OnInitialUpdate() override;
  void OnDraw(CDC* pDC) override;
  void DoDataExchange(CDataExchange* pDX) override;

  // ---- Virtual operations, in slot order after the pane base's ----
  virtual void PaintTabs(CDC* pDC);
  virtual void AddTab(LPCTSTR lpszTitle);
  virtual int HitTestTab(int x, int y);
  virtual void SetTabHeight(int nHeight);
  virtual void InitTabs();
  // Drops every bout column; totals back to 0.
  virtual void ClearBouts();
  // A game over: a column for the state box's bout with each chair's result, totals raised.
  virtual void AddBoutResult(const GameEndInfo& info);
  // A row for the player (moved to the end when already there); a record without id or name, or
  // of a chair outside 0..3, adds none.
  virtual void AddPlayerRow(const UserRecord& record);
  virtual void RemovePlayerRow(const UserRecord& record);
  // The rows again from the application's seat records, bouts cleared.
  virtual void ResetPlayerRows();

  CSkinListCtrl& GetScoreList() { return m_list; }
  CAdvertHtmlCtrl& GetWebCtrl() { return m_web; }
  int GetSelectedTab() const { return m_nSelectedTab; }
  int GetTabHeight() const { return m_nTabHeight; }
  int GetReturnDelay() const { return m_nReturnDelay; }
  int GetReturnsLeft() const { return m_nReturnsLeft; }
  COLORREF GetSelectedColor() const { return m_crSelected; }
  COLORREF GetUnselectedColor() const { return m_crUnselected; }
  int GetTotal(int nChair) const { return nChair >= 0 && nChair < 4 ? m_nTotals[nChair] : 0; }
  int GetTabCount() const { return (int)m_tabWidths.GetSize(); }
  // The left end of a tab's top edge, as PaintTabs and HitTestTab place it.
  int GetTabLeft(int nTab);
  int GetTabWidth(int nTab) const { return nTab >= 0 && nTab < GetTabCount() ? m_tabWidths[nTab] : 0; }
  // The row that shows the player of this chair, -1 when none does.
  int RowOfChair(int nChair);

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAdvertUrl(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void ShowSelected();
  void DrawTab(CDC* pDC, int x, int nTab, COLORREF crFill);
  void InsertBoutColumn(int nBout);
  void SetChairCells(int nChair, int nTotal, const int* pnResult);
  void RebuildFromTable();
  // Copies the heap text of a message, frees it and navigates to the copy.
  void NavigateHeapText(WPARAM wParam);

  CSkinListCtrl m_list;
  CAdvertHtmlCtrl m_web;
  int m_nSelectedTab = 1;
  CImageList m_rowImages;
  int m_nReturnDelay = 10;
  int m_nReturnsLeft = 3;
  int m_nTotals[4] = {};
  int m_nBoutWidth = 75;
  int m_nTabHeight = 20;
  CFont m_boldFont;
  CFont m_normalFont;
  COLORREF m_crSelected = RGB(189, 202, 148);
  COLORREF m_crUnselected = RGB(165, 178, 120);
  CArray<int, int> m_tabWidths;
  CStringArray m_tabTitles;
  // The user id of the row of each chair, 0 for none.
  int m_nChairUser[4] = {};
};
