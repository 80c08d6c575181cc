// CMainFrame: the game's main window: a dialog bar at the top, the table pane on the left and
// four panes stacked on the right (operations, advert and score, players, chat), the pane
// getters, WM_GAME_ENTERED for every pane, the re-skinning of splitters and panes, and the exit
// question. CFixedSplitterWnd is the right column's splitter, whose outer bars do not drag.
#pragma once

#include "afx/CDialogBar.h"
#include "framework/CGameFrameWnd.h"
#include "game/CPlayerInfoDlg.h"
#include "widgets/CSkinSplitter.h"

class CTableView;
class CAdvertBetView;
class CCardSkin;
class CCardNotifyHandler;
class CCardConnection;

class CFixedSplitterWnd : public CSkinSplitter {
  DECLARE_DYNAMIC(CFixedSplitterWnd)

public:
  CFixedSplitterWnd() = default;

protected:
  afx_msg UINT OnNcHitTest(CPoint point);
  DECLARE_MESSAGE_MAP()
};

class CMainFrame : public CGameFrameWnd {
  DECLARE_DYNCREATE(CMainFrame)

public:
  CMainFrame();
  ~CMainFrame() override;

  BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
  CDialogBar* GetDialogBar() override { return &m_dialogBar; }
  CGameTableView* GetTableView() override;
  CGameChatView* GetChatView() override;
  CGamePlayerView* GetPlayerView() override;
  void OnSkinApplied() override;
  BOOL ConfirmExit() override;

  CCardSkin* GetCardSkin();
  CCardNotifyHandler* GetCardNotifyHandler();
  CCardConnection* GetCardConnection();
  // The advert and score pane, for the table pane's player rows and the game's results.
  CAdvertBetView* GetAdvertView() { return m_pAdvertView; }

  // The column widths and row heights the layout gives (screen width, height).
  static int LeftColumnWidth(int nScreenWidth, BOOL bSmall);
  CSkinSplitter& GetOuterSplitter() { return m_outer; }
  CFixedSplitterWnd& GetRightSplitter() { return m_right; }
  CWnd* GetRightPane(int nRow) { return m_right.GetSafeHwnd() ? m_right.GetPane(nRow, 0) : nullptr; }
  CPlayerInfoDlg& GetPlayerInfoDlg() { return m_playerInfoDlg; }

  // The commands of the operations pane, which hands them here.
  afx_msg void OnRules();
  afx_msg void OnSettings();
  afx_msg void OnForum();
  afx_msg void OnExit();

protected:
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg LRESULT OnGameEntered(WPARAM wParam, LPARAM lParam);
  // wParam: the hall's player details (a user record), lParam: their length.
  afx_msg LRESULT OnShowPlayerInfo(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  CTableView* m_pTableView = nullptr;
  CAdvertBetView* m_pAdvertView = nullptr;
  CWnd* m_pPlayerView = nullptr;
  CWnd* m_pChatView = nullptr;
  CWnd* m_pOperateView = nullptr;
  CPlayerInfoDlg m_playerInfoDlg;
  CDialogBar m_dialogBar;
  CSkinSplitter m_outer;
  CFixedSplitterWnd m_right;
};
