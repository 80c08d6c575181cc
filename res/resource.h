// Resource ids of the client, shared by res/vrak.rc and the code. Where the code fixes a number
// (templates, controls, menu commands, pictures, sounds) it is that number; the names are ours.
#pragma once

// ---- Program ------------------------------------------------------------------------------
#define IDR_MAINFRAME 128  // icon; the document template's id

// ---- Dialog templates ---------------------------------------------------------------------
#define IDD_ADVERT_BET 132   // advert and score pane
#define IDD_TABLE_VIEW 140   // card-table pane
#define IDD_DIALOG_BAR 141   // main frame's dialog bar
#define IDD_GAME_COMM 142    // wait dialog of the communication thread
#define IDD_GAME_MSGBOX 143  // countdown message boxes
#define IDD_PLAYER_VIEW 144  // player list pane
#define IDD_GAME_SET 145     // game settings
#define IDD_PLAYER_INFO 146  // player details popup
#define IDD_CHAT_VIEW 147    // chat pane
#define IDD_PLAYER_ASK 148   // look-at-cards request popup
#define IDD_SAFEBOX_SAVE 171
#define IDD_SAFEBOX_TAKE 172
#define IDD_KEYPAD 173  // the keypad's id; the script holds no such template
#define IDD_PROTECT_PWD 174
#define IDD_INNER_WEB 175     // membership web popup
#define IDD_ROLL_BAR 176      // scrolling notice strip
#define IDD_MEMBER 177        // member dialog
#define IDD_REQ_EXIT 241      // exit request
#define IDD_OPERATE_VIEW 257  // operations pane
#define IDD_CHAT_VIEW2 259    // fallback chat pane
#define IDD_RESULT 270        // result window
#define IDD_QUICK_CHAT 271    // quick-chat phrases
#define IDD_DAILY_SILVER 278  // daily silver allowance
#define IDD_EXCH_ACT 3001     // prize exchange web popup

// ---- Menus and their commands -------------------------------------------------------------
#define IDR_USER_MENU 130  // player list's user menu
#define IDR_SKIN_MENU 131  // skin menu
#define ID_USER_HELLO 1900
#define ID_USER_DETAILS 1901
#define ID_USER_LEVEL 1902
#define ID_USER_SCORE 1903
#define ID_USER_SILVER 1904
#define ID_USER_CALL 1905
#define ID_USER_ALLOW_LOOK 32782
#define ID_SKIN_MORE 20000
#define ID_SKIN_FIRST 20001  // skin n is ID_SKIN_FIRST + n, up to 20064

// ---- Icons and bitmaps --------------------------------------------------------------------
#define IDI_DEFAULT_PORTRAIT 151
#define IDI_FACE_BUTTON 152
#define IDB_CLOCK_DIGITS 160
#define IDB_DEFAULT_PORTRAIT 162
#define IDB_PROTECT_PWD 229

// ---- Sounds (type "sound") ----------------------------------------------------------------
#define IDR_SOUND_DEAL 2000
#define IDR_SOUND_REVEAL 2005
#define IDR_SOUND_CLOCK_0 29000
#define IDR_SOUND_CLOCK_1 29001
#define IDR_SOUND_CLOCK_2 29002
#define IDR_SOUND_CLOCK_3 29003
#define IDR_SOUND_LINK_CLICK 29010
#define IDR_SOUND_CALLED 29012
#define IDR_SOUND_CALL 29013
#define IDR_SOUND_MSGBOX 29014
#define IDR_SOUND_ASK 29015

// ---- Controls -----------------------------------------------------------------------------
// Operations pane
#define IDC_OP_RULES 1001
#define IDC_OP_SETTINGS 1002
#define IDC_OP_FORUM 1003
#define IDC_OP_EXIT 1004
// Chat pane
#define IDC_CHAT_BOX 1005
// Wait dialog
#define IDC_WAIT_BAR 1008
#define IDC_WAIT_TEXT 1009
// Countdown message boxes
#define IDC_MSG_TEXT 1010
#define IDC_MSG_SECONDS 1011
#define IDC_MSG_ICON 1012
// Look-at-cards request popup
#define IDC_ASK_NAME 1015
#define IDC_ASK_PORTRAIT 1016
#define IDC_ASK_AGREE 1017
#define IDC_ASK_REFUSE 1018
// Table pane
#define IDC_TRUSTEE 1025
#define IDC_START 1046
#define IDC_THROW 1048
#define IDC_PASS 1049
#define IDC_SELECT_SINGLES 1068
#define IDC_SELECT_PAIRS 1069
#define IDC_SELECT_TRIPLES 1070
#define IDC_SELECT_BOMBS 1071
#define IDC_HINT 1072
#define IDC_SORT_RIGHT 1075
#define IDC_SORT_LEFT 1076
#define IDC_SORT_COUNT 1077
#define IDC_ASK_LOOK 1078
#define IDC_PHONE 1098
#define IDC_APP_PAGE 1099
#define IDC_PHONE_CLOSE 1100
#define IDC_SEAT_BUTTON_0 1101  // one per screen seat (left, top, right, bottom), hidden on entering
#define IDC_SEAT_BUTTON_1 1102
#define IDC_SEAT_BUTTON_2 1103
#define IDC_SEAT_BUTTON_3 1104
#define IDC_MEMBERSHIP 1111
#define IDC_QUICK_CHAT 1123
#define IDC_EXCHANGE 3000
// Game settings
#define IDC_SET_SILENCE 1032
#define IDC_SET_FORBID_CHAT 1033
#define IDC_SET_REJECT_LOOK 1067
#define IDC_SET_SILENCE_FOR_CARD 1069
// Exit request
#define IDC_EXIT_REASON 1036
#define IDC_EXIT_REQUEST 1037
// Player details
#define IDC_INFO_PORTRAIT 1033
#define IDC_INFO_CLOSE 1034
#define IDC_INFO_REFRESH 1035
#define IDC_INFO_NAME 1040
#define IDC_INFO_NICKNAME 1042
#define IDC_INFO_WEALTH 1043
#define IDC_INFO_SILVER 1044
#define IDC_INFO_EXPERIENCE 1045
#define IDC_INFO_NET_SPEED 1046
#define IDC_INFO_LEVEL 1047
#define IDC_INFO_BREAK_RATE 1048
#define IDC_INFO_SCORE 1049
#define IDC_INFO_WINS 1050
#define IDC_INFO_LOSSES 1051
#define IDC_INFO_DRAWS 1052
#define IDC_INFO_WIN_RATE 1053
#define IDC_INFO_FRIEND 1054
#define IDC_INFO_UNWELCOME 1055
#define IDC_INFO_WATCHING 1056
// Result window and member dialog
#define IDC_RESULT_CLOSE 1084
#define IDC_MEMBER_CLOSE 1096
#define IDC_MEMBER_OPEN 1122
// Advert and score pane
#define IDC_ADVERT_PLACE 135
#define IDC_ADVERT_UNUSED 1092
// Web popups
#define IDC_INNER_WEB_CLOSE 1120
#define IDC_WEB_PLACE 3002
#define IDC_EXCH_ACT_CLOSE 3003
// Quick chat
#define IDC_QUICK_CHAT_CLOSE 1124
#define IDC_QUICK_PHRASE_FIRST 2100  // phrase i is IDC_QUICK_PHRASE_FIRST + i, 32 of them
// Daily silver
#define IDC_DAILY_SILVER_TEXT 1815
// Safe box, protect password and keypad
#define IDC_SEPARATOR 204
#define IDC_PWD_HELP_LINK 205
#define IDC_PWD_PICTURE 206
#define IDC_PWD_ANSWER 207
#define IDC_SAFEBOX_NAME 208
#define IDC_SAVE_AMOUNT 209
#define IDC_TAKE_AMOUNT 210
#define IDC_PWD_CHALLENGE 211
#define IDC_KEYPAD_DIGIT_FIRST 230  // digits 230 to 239
#define IDC_KEYPAD_BACK 240
#define IDC_KEYPAD_ENTER 241
#define IDC_KEYPAD_DISPLAY 242
// Props screens and the game's keypad
#define IDD_PROPS_RECOMMEND 163
#define IDC_RECOMMEND_CLOSE 164
#define IDC_RECOMMEND_BUY 165
#define IDD_RECOMMEND_RESULT 166
#define IDC_RECOMMEND_RESULT_CLOSE 167
#define IDC_RECOMMEND_RESULT_OK 168
#define IDD_PROPS_VIEW 343
#define IDD_PROPS_BUY 344
#define IDD_PROPS_BUY_RESULT 345
#define IDD_PROPS_TIP 346
#define IDD_GAME_KEYPAD 347
#define IDC_GAME_KEYPAD_DIGIT_FIRST 348  // digits 348 to 357, then back 358 and enter 359
#define IDC_GAME_KEYPAD_BACK 358
#define IDC_GAME_KEYPAD_ENTER 359
#define IDC_GAME_KEYPAD_DISPLAY 360
#define IDC_PROPS_SLOT1 1152
#define IDC_PROPS_SLOT2 1153
#define IDC_PROPS_BUY 1154
#define IDC_PROPS_BECOME_MEMBER 1155
#define IDC_PROPS_BUY_CLOSE 1156
#define IDC_PROPS_SHOP 1157
#define IDC_PROPS_RESULT_CLOSE 1158
#define IDC_PROPS_RESULT_PROTECT 1159
#define IDC_PROPS_RESULT_PAY 1160
#define IDC_PROPS_FORGOT_PWD 1161
