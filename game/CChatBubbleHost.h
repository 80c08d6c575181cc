// CChatBubbleHost: what the chat pane asks of the table pane for the chat lines the table shows
// and voices too: a table chat line (the chat notification's data: sender id at 0, text at 48)
// and a room chat line (the room text's data: sender id at 0, kind 8 at 8, text at 36). The data
// are valid only during the call and are passed with their received length.
#pragma once

class CChatBubbleHost {
public:
  virtual ~CChatBubbleHost() = default;
  virtual void ShowChatBubble(const void* pData, int nLength) = 0;
  virtual void ShowRoomChatBubble(const void* pData, int nLength) = 0;
};
