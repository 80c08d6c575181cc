// The game's own numbers on the game-server connection, shared by the client and the stand-in
// server: its request codes, its result code and its notification codes. The framework's are in
// framework/protocol/GameCodes.h. Plain constants only.
#pragma once

// ---- Game requests -----------------------------------------------------------------------------

#define GR_ASK_LOOK_CARDS 221050
#define GR_ALLOW_LOOK_CARDS 221052
#define GR_THROW_CARDS 221080
#define GR_PASS_CARDS 223000
#define GR_QUERY_SEAT_STATES 400010
#define GR_USER_ONLINE 401030
#define GR_QUERY_DAILY_SILVER 230000
#define GR_QUERY_WELFARE 230001

// ---- Game result codes -------------------------------------------------------------------------

// The reply names the cards the server wants thrown; the client selects them and throws again.
#define GR_RESULT_THROW_RESELECT 221100

// ---- Game notifications ------------------------------------------------------------------------

#define GN_PLAYER_STARTED 201160
#define GN_GAME_START 211040  // a GameStartInfo (logic/GameRecords.h)
#define GN_GAME_END 211080    // a GameEndInfo (logic/GameRecords.h)
#define GN_SEAT_STATUS 211090
#define GN_TABLE_RESET 211300
#define GN_ADVERT_URL 211400
#define GN_ASK_LOOK_CARDS 221050
#define GN_LOOK_CARDS_ANSWER 221160
#define GN_CARDS_THROWN 221170
#define GN_REVEAL_CARDS 221175
#define GN_SHOW_CARDS 221200
#define GN_CARDS_PASSED 223100
#define GN_SEAT_STATES 400010
#define GN_USER_ONLINE 401030
#define GN_VOUCHER_GAIN 402001
#define GN_SHOW_TABLE_BUTTON 402003

// A chair's status word in GN_SEAT_STATES and GR_RESULT_ENTER_OK_STARTED: the player started.
#define SEAT_STATE_STARTED 2
