// CGamePlayerView: the framework's player list pane. One report list with a row per seated
// player (in chair order) and per looker-on (in the order they came): name with portrait,
// silver, level, score and, for a looker-on, the seat watched; cells are found by their
// column's caption, never by position. The rows follow the application's user records as the
// notifications report seats, scores, silver and game ends, and a few of them write the new
// values into the records too. A click puts the name into the chat input, a double click asks
// the hall for the player's details, the context menu offers greeting, details and call. It
// also keeps the lookers-on allowed to look at the own cards and shows the popup in which the
// player answers a looker-on's request. The game derives its player pane from it. UI thread
// only.
//
// Notification operations take the data block with its length; records shorter than what an
// operation reads change nothing, and chairs outside 0..7 are ignored.
#pragma once

#include "afx/afxtempl.h"
#include "framework/CGameFormView.h"
#include "framework/GameMessages.h"
#include "framework/protocol/GameRecords.h"
#include "widgets/COwnerMenu.h"
#include "widgets/CSkinListCtrl.h"

#define IDC_PLAYER_LIST 1

class CGamePlayerView : public CGameFormView {
  DECLARE_DYNAMIC(CGamePlayerView)

public:
  ~CGamePlayerView() override;

  void OnInitialUpdate() override;

  // ---- Virtual operations, in slot order ----
  virtual void AddLookerOn(UserRecord* pRecord);
  virtual void RemoveUser(UserRecord* pRecord);
  virtual void OnGameEnd(const void* pData, int nLength);
  virtual void AddUser(const UserRecord* pRecord);
  virtual void RemovePlayerRow(const UserRecord* pRecord);
  virtual void OnScores(const void* pData, int nLength);
  virtual void OnRandomSeat();
  virtual void OnTableChanged(const void* pData, int nLength);
  virtual void OnSilverChange(const void* pData, int nLength);
  virtual void OnAssetGain(const void* pData, int nLength);
  virtual void OnGameResult(const void* pData, int nLength);
  virtual void OnAssetSet(const void* pData, int nLength);
  virtual void OnNewClothes(const void* pData, int nLength);
  virtual void OnMemberChange(const void* pData, int nLength);
  virtual void OnLotteryState(const void* pData, int nLength);
  virtual void OnLotteryState2(const void* pData, int nLength);
  virtual void OnLotteryWin(const void* pData, int nLength);
  virtual void OnLotteryBroadcast(const void* pData, int nLength);
  virtual void OnServerText(const void* pData, int nLength);
  virtual void CreateFonts();
  virtual void OnRowClick(int nRow);
  virtual void OnRowDoubleClick(int nRow);
  virtual void ShowUserMenu(int nRow, CPoint point);
  virtual void AddUserMenuItems(int nRow, COwnerMenu* pMenu);
  virtual BOOL CreateList();
  virtual void SetupColumns();

  // A looker-on asks to look at the own cards: the popup in the main window's corner.
  void ShowWatchRequest(int nUserID);
  BOOL HasAllowedWatcher(int nUserID);
  void EnableRelationColors(BOOL bEnable) { m_bRelationColors = bEnable; }

  CSkinListCtrl& GetList() { return m_list; }
  CMap<DWORD, DWORD, DWORD, DWORD>& GetAllowedWatchers() { return m_allowedWatchers; }
  // The text of a row's cell by column caption; "" when either is missing.
  CString GetCell(int nRow, LPCTSTR pszColumn);
  int GetMenuRow() const { return m_nMenuRow; }
  DWORD GetMenuUser() const { return m_dwMenuUser; }
  COLORREF GetKnownColor() const { return m_crKnown; }
  COLORREF GetFriendColor() const { return m_crFriend; }
  COLORREF GetUnwelcomeColor() const { return m_crUnwelcome; }

protected:
  explicit CGamePlayerView(UINT nIDTemplate);

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
  afx_msg void OnCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnListDoubleClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnUserHello();
  afx_msg void OnUserDetails();
  afx_msg void OnUserCall();
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

  void SetCell(int nRow, LPCTSTR pszColumn, LPCTSTR pszText);
  void SetCellNumber(int nRow, LPCTSTR pszColumn, int nValue);
  void DeleteUserRow(int nUserID);
  BOOL IsHiddenForMe();
  // The seat record of the chair read at that offset, when the chair is 0..7 and the user at
  // offset 0 has a row; else NULL.
  UserRecord* SeatOfNotify(const void* pData, int nLength, int nChairOffset, int* pnRow);
  void SendToChatInput(LPCTSTR pszText);
  void PostPlayerInfo(int nUserID);

  COLORREF m_crKnown = 10715996;
  COLORREF m_crFriend = 8421440;
  COLORREF m_crUnwelcome = 3158064;
  BOOL m_bRelationColors = FALSE;
  CFont m_fontNormal;
  CFont m_fontBold;
  int m_nMenuRow = 0;
  DWORD m_dwMenuUser = 0;
  CSkinListCtrl m_list;
  CMap<DWORD, DWORD, DWORD, DWORD> m_allowedWatchers;
};
