// CChatView: the game's chat pane. The framework's chat pane on the game's template, with the
// face button's icon, three game lines (a bout starts, a player has started, a looker-on was
// allowed or forbidden to look at cards), a send that keeps no input history, no member-skill
// lines, link clicks that open only the membership page, and the chat lines that the table pane
// also shows as bubbles and voices handed on to it (CChatBubbleHost). UI thread only.
//
// CChatView2: the bare white pane the main frame puts in the chat pane's cell when the chat pane
// cannot be created; it is no chat pane, so no line is written and nothing can be sent.
#pragma once

#include "framework/CGameChatView.h"

class CChatView : public CGameChatView {
  DECLARE_DYNCREATE(CChatView)

public:
  CChatView();
  ~CChatView() override;

  void OnInitialUpdate() override;
  void SendChat() override;
  void OnChatText(const void* pData, int nLength) override;
  void OnRoomText(const void* pData, int nLength) override;
  void OnMemberSkill(const void* pData, int nLength) override;

  // ---- Added, in slot order ----
  virtual void ShowRoundStart();
  // The data's first word is the user who started; refused when shorter than the notification.
  virtual void ShowPlayerStarted(const void* pData, int nLength);
  // The permitting player's id at 0, the looker-on's at 16, the flag at 20; refused when shorter.
  virtual void ShowLookCardsPermission(const void* pData, int nLength);

  // Copies the source leaving out every "<>" pair into the destination of nDestSize bytes (cut
  // on a character boundary, always terminated). TRUE when at least one character was copied.
  static BOOL StripResetTags(LPCTSTR pszSource, LPTSTR pszDest, size_t nDestSize);

protected:
  afx_msg LRESULT OnChatLink(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()
};

class CChatView2 : public CGameFormView {
  DECLARE_DYNCREATE(CChatView2)

public:
  CChatView2();

protected:
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  DECLARE_MESSAGE_MAP()
};
