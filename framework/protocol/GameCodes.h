// The framework's numbers on the game-server connection, shared by the client and the stand-in
// server: request codes (word 1 of a request), result codes (word 1 of a reply), notification
// codes (word 1 of a message the server pushes) and the settings both sides must agree on.
// Plain constants only; the game's own codes are in game/protocol/CardCodes.h.
#pragma once

#include <cstdint>

// ---- Settings shared by the client and the server ------------------------------------------

// The AES-128 key of the game connection's cipher stage. Both sides read the setting named
// below (environment, or the key entry of their ini) and fall back to this default; the key is
// never written to a log.
#define VRAK_SERVER_KEY_BYTES 16
inline constexpr uint8_t kDefaultServerKey[VRAK_SERVER_KEY_BYTES] = {'v', 'r', 'a', 'k', '-', 'g', 'a', 'm',
                                                                     'e', '-', 's', 'e', 'r', 'v', 'e', 'r'};
#define VRAK_SERVER_KEY_ENV "VRAK_SERVER_KEY"  // 32 hexadecimal digits

// The server port when the command line names none (or 0).
#define VRAK_DEFAULT_SERVER_PORT 31624

// ---- Framework requests ------------------------------------------------------------------------

#define GR_CHECK_VERSION 201001
#define GR_NET_STATS 201020
#define GR_ACTIVITY_CONFIG 201308
#define GR_ENTER_GAME 200110
#define GR_LEAVE_TABLE 201120
#define GR_LEAVE_GAME 201125
#define GR_QUERY_IN_GAME 201130
#define GR_GET_TABLE_INFO 201140
#define GR_PLAYER_STARTED 201160
#define GR_START_GAME 201161
#define GR_REQUEST_201180 201180
#define GR_CALL_PLAYER 201200
#define GR_CHAT 201210
#define GR_ROOM_CHAT 201211
#define GR_CHANGE_TABLE 201300
#define GR_AUTO_MATCH 201302
#define GR_CLAIM_SILVER_REWARD 201303
#define GR_SAFEBOX_OPEN 200040
#define GR_SAFEBOX_TAKE 200041
#define GR_SAFEBOX_SAVE 200042
#define GR_SAFEBOX_CHALLENGE 200043
#define GR_CLAIM_ALLOWANCE 214000
#define GR_CLAIM_ALLOWANCE2 214001
#define GR_ALLOWANCE_CONFIG 214010
#define GR_LOTTERY_DRAW 214102
#define GR_REQUEST_214104 214104

// ---- Result codes ------------------------------------------------------------------------------

#define GR_RESULT_OK 10
#define GR_RESULT_OBJECT_NOT_EXIST 1000
#define GR_RESULT_OBJECT_EXIST 1001
#define GR_RESULT_FAILED 1010
#define GR_RESULT_BAD_PARAMETER 1011  // also: the safe box's challenge answer is wrong
#define GR_RESULT_BAD_PASSWORD 1020
#define GR_RESULT_TIMEOUT 1030       // set by the client
#define GR_RESULT_DISCONNECTED 1031  // set by the client
#define GR_RESULT_UNSUPPORTED 10000
#define GR_RESULT_REWARD_FAILED 10100
#define GR_RESULT_NO_CHALLENGE 60000
#define GR_RESULT_NOT_ENOUGH 60005
#define GR_RESULT_UNAVAILABLE 60017
#define GR_RESULT_TOO_MANY_WRONG 60029
#define GR_RESULT_SERVER_TEXT 60031
#define GR_RESULT_DEPOSIT_FORBIDDEN 60042
#define GR_RESULT_NEW_USER_BOUTS 60070
#define GR_RESULT_NEW_USER_MINUTES 60071
#define GR_RESULT_DAILY_LIMIT 60086
#define GR_RESULT_NEW_USER_KEEP 60092
#define GR_RESULT_MONTHLY_LIMIT 60095
#define GR_RESULT_ENTER_OK 200500
#define GR_RESULT_ENTER_OK_DATA 200510
#define GR_RESULT_AUTH_FAILED 210008
#define GR_RESULT_LOOKON_NOT_READY 210010
#define GR_RESULT_NO_LOOKON_SEAT 210020
#define GR_RESULT_IN_GAME 210030
#define GR_RESULT_ENTER_FAILED 210060
#define GR_RESULT_ENTER_FAILED2 210070
#define GR_RESULT_ENTER_FAILED3 210078
#define GR_RESULT_LEAVE_WAIT 210085
#define GR_RESULT_KEEP_PLAYING 210086
#define GR_RESULT_RESULT_PENDING 210087
#define GR_RESULT_TOO_LITTLE_SILVER 210090
#define GR_RESULT_TOO_MUCH_SILVER 210091
#define GR_RESULT_CHANGE_TOO_OFTEN 210092
#define GR_RESULT_ENTER_OK_STARTED 210200
#define GR_RESULT_MOVE_WHEN_STARTED 211421
#define GR_RESULT_MOVE_WHEN_PLAYING 211422
#define GR_RESULT_BELOW_ROOM_MIN 211424
#define GR_RESULT_ABOVE_ROOM_MAX 211425

// ---- Framework notifications -------------------------------------------------------------------

#define GN_SERVER_TEXT 60031
#define GN_CALL_PLAYER 201200
#define GN_CHAT 201210
#define GN_GAME_ABORTED 211000
#define GN_PLAYER_LEFT 211010
#define GN_PLAYER_ENTERED 211011
#define GN_LOOKON_LEFT 211020
#define GN_HALL_FORWARD 211025
#define GN_RANDOM_SEAT 211028
#define GN_SCORES 211030
#define GN_END_NO_SILVER 211110
#define GN_END_NO_SCORE 211130
#define GN_END_SCORE_LIMIT 211132
#define GN_END_USER_BOUT_LIMIT 211134
#define GN_END_TABLE_BOUT_LIMIT 211136
#define GN_END_TIME_LIMIT 211137
#define GN_END_TEXT 211138
#define GN_ROOM_TEXT 211200
#define GN_SESSION_END 211410
#define GN_SILVER_CHANGED 211420
#define GN_CLOTHING_CHANGED 211430
#define GN_MEMBER_CHANGED 211440
#define GN_TABLE_CHANGED 211700
#define GN_MEMBER_SKILL 211900
#define GN_NAMES_CHANGED 211910
#define GN_TABLE_EVENT 211920
#define GN_LOTTERY_STATE 214100
#define GN_LOTTERY_STATE2 214101
#define GN_LOTTERY_RESULT 214102
#define GN_LOTTERY_BROADCAST 214103
#define GN_ASSET_GAIN 230000
#define GN_ASSET_SET 230001
#define GN_GAME_RESULT 230002

// Kinds of GN_SILVER_CHANGED.
#define SILVER_CHANGE_TAKE 1       // taken from the safe box into the game
#define SILVER_CHANGE_SAVE 2       // deposited into the safe box
#define SILVER_CHANGE_ALLOWANCE 3  // the low allowance
#define SILVER_CHANGE_REWARD 4     // the silver reward

// Kinds of GN_ROOM_TEXT.
#define ROOM_TEXT_SYSTEM 2  // a marked-up text shown as it stands
#define ROOM_TEXT_CHAT 8    // a user's line: "<name>说：<text>"
