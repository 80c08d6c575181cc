// CReqExitDlg: asked while a game runs for the player: leave by force (OK), keep playing
// (Cancel), or announce an exit request in the own chat pane. At a table where any chair may
// be taken the forced exit is not offered. Modal; UI thread only.
#pragma once

#include "afx/CDialog.h"

#define REQ_EXIT_REASON_BYTES 60  // 30 double-byte characters
#define REQ_EXIT_REQUESTS 2
#define REQ_EXIT_CHAT_COLOR 2906200
#define REQ_EXIT_SOUND 29013

class CReqExitDlg : public CDialog {
public:
  // bAnyChair: the game state's any-chair flag.
  explicit CReqExitDlg(BOOL bAnyChair, CWnd* pParent = NULL);

  BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnRequestExit();
  DECLARE_MESSAGE_MAP()

  BOOL m_bAnyChair;
};
