// CPlayerView: the game's player list pane. The framework's player list on the game's template,
// with the look-at-cards permission: a looker-on behind the own chair may be allowed to see the
// own cards or forbidden again, from the request popup or the looker-on's row menu. Each answer
// goes to the server and, once sent, changes the allowed watchers and is written to the chat.
// UI thread only.
#pragma once

#include "framework/CGamePlayerView.h"

class CPlayerView : public CGamePlayerView {
  DECLARE_DYNCREATE(CPlayerView)

public:
  CPlayerView();
  ~CPlayerView() override;

  void OnInitialUpdate() override;
  void AddUserMenuItems(int nRow, COwnerMenu* pMenu) override;

protected:
  // wParam: the looker-on's user id, lParam: 1 allow, 0 forbid.
  afx_msg LRESULT OnPlayerAnswer(WPARAM wParam, LPARAM lParam);
  afx_msg void OnToggleWatch();
  DECLARE_MESSAGE_MAP()
};
