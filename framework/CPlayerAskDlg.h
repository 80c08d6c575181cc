// CPlayerAskDlg: the slide-up popup in which the player answers a looker-on's request to look at
// the own cards: the looker-on's portrait and name, "同意" and "拒绝". The answer goes to the owner
// pane as WM_GAME_PLAYER_ANSWER; a popup left unanswered slides away and sends nothing. Made with
// new; deletes itself when its window is gone. UI thread only.
#pragma once

#include "afx/CGdiObject.h"
#include "widgets/CLinkStatic.h"
#include "widgets/CNoticePopup.h"

// wParam: the looker-on's user id; lParam: 1 allowed, 0 refused.
#define WM_GAME_PLAYER_ANSWER (WM_APP + 1658)

class CPlayerAskDlg : public CNoticePopup {
public:
  explicit CPlayerAskDlg(CWnd* pOwner);
  ~CPlayerAskDlg() override;

  void SetUserId(int nUserID) { m_nUserID = nUserID; }
  int GetUserId() const { return m_nUserID; }

protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  afx_msg void OnAgree();
  afx_msg void OnRefuse();
  DECLARE_MESSAGE_MAP()

  void Answer(BOOL bAllow);

  CWnd* m_pOwner;
  HBITMAP m_hDefaultPortrait;
  HBITMAP m_hPortrait = NULL;  // the looker-on's own picture, when it loaded
  int m_nUserID = 0;
  CLinkStatic m_name;
  CLinkStatic m_refuse;
  CLinkStatic m_agree;
};
