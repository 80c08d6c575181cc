// CChatBubbleHost: what the chat pane asks of the table pane for the chat lines the table shows
// and voices too: a table chat line (its sender and text) and a room chat line (its sender and
// the whole line as the server sent it). The texts are valid only during the call.
#pragma once

#include "win/base.h"

class CChatBubbleHost {
public:
  virtual ~CChatBubbleHost() = default;
  virtual void ShowChatBubble(int nUserID, LPCTSTR pszText) = 0;
  virtual void ShowRoomChatBubble(int nUserID, LPCTSTR pszLine) = 0;
};
