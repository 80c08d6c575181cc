// The window messages by which the main frame and the panes talk to each other (WM_APP range).
// A text passed in wParam is valid only during a sent message; a CGameLink passed in
// WM_GAME_HTML_LINK belongs to the window that receives it.
#pragma once

#include "framework/protocol/HallBlocks.h"
#include "win/user.h"

#define WM_GAME_ENTERED (HALL_WM_APP + 1457)
#define WM_GAME_CHAT_CLEAR (WM_APP + 1459)
#define WM_GAME_CHAT_APPEND (HALL_WM_APP + 1461)  // wParam: marked-up text
#define WM_GAME_CHAT_SETINPUT (WM_APP + 1462)     // wParam: text for the input box
#define WM_GAME_FACE_CHOSEN (WM_APP + 1463)       // wParam: face number
#define WM_GAME_CHAT_LINK (WM_APP + 1464)         // wParam: link text, lParam: its first character
#define WM_GAME_HTML_LINK (WM_APP + 1465)         // wParam: CGameLink*, lParam: 0
#define WM_GAME_ADVERT_URL (WM_APP + 1466)
