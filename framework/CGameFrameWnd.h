// CGameFrameWnd: the framework's main window, as far as the framework reaches it so far: the
// getters of its panes, in their slot order after the class library's virtuals. A game's frame
// answers them; the framework's defaults answer NULL (no pane), and every caller skips a pane
// that is not there. The panes' own classes come with the panes; until then they are windows.
#pragma once

#include "afx/CFrameWnd.h"

#define WM_GAME_CHAT_APPEND (WM_APP + 1461)  // wParam: a marked-up text, valid during the call

class CGameFrameWnd : public CFrameWnd {
public:
  virtual CWnd* GetDialogBar() { return nullptr; }
  virtual CWnd* GetTableView() { return nullptr; }
  virtual CWnd* GetChatView() { return nullptr; }
  virtual CWnd* GetPlayerView() { return nullptr; }
};
