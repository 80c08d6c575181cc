// The blocks that the client and the game hall exchange by WM_COPYDATA, the window messages
// between them, and the settings both must agree on. One definition for the client and the
// stand-in hall. All integers are 32-bit little-endian; a window travels as its 32-bit handle;
// texts are zero-terminated GBK in their fields. Received blocks are read with plat::Reader
// after their length is checked, never by casting the received buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/protocol/GameRecords.h"

// ---- Settings shared by the client and the hall ------------------------------------------------

// The AES-128 key of the hall's blocks. Both sides read the environment variable below (32
// hexadecimal digits) and fall back to this default; the key is never written to a log.
#define VRAK_HALL_KEY_BYTES 16
inline constexpr uint8_t kDefaultHallKey[VRAK_HALL_KEY_BYTES] = {'v', 'r', 'a', 'k', '-', 'h', 'a', 'l',
                                                                 'l', '-', 'b', 'l', 'o', 'c', 'k', 's'};
#define VRAK_HALL_KEY_ENV "VRAK_HALL_KEY"

// The hall's main window class, its ini in the system folder and its proxy ini in its folder.
#define HALL_FRAME_CLASS "RuriVeveFrame"
#define HALL_SYSTEM_INI "hxqe.ini"
#define HALL_PROXY_INI_NAME "RuriVeve"

// ---- WM_COPYDATA types -------------------------------------------------------------------------

// From the hall (enciphered).
#define COPYDATA_ENTER_INFO 1
#define COPYDATA_LOOKON_ENTER 4
#define COPYDATA_PLAYER_QUIT 6
#define COPYDATA_PLAYER_INFO 7
#define COPYDATA_HOOK13 13
#define COPYDATA_HALL_SIGN 14
// To the hall.
#define COPYDATA_GAME_STATE 2          // HallStateBlock, plain
#define COPYDATA_GAME_STATE_PLAYING 5  // the same, when the user was playing when the line broke
#define COPYDATA_OPEN_PAGE 11          // HallPageRequest, enciphered
#define COPYDATA_CHANGE_ROOM 15        // ChangeRoomRequest, enciphered

// ---- Window messages ---------------------------------------------------------------------------

#define HALL_WM_APP 0x8000  // WM_APP
// To the command-line hall window.
#define WM_HALL_GAME_READY (HALL_WM_APP + 4357)       // sent: main window, table number
#define WM_HALL_FORWARD_NOTIFY (HALL_WM_APP + 4359)   // posted: main window, first data word
#define WM_HALL_GET_PLAYER_INFO (HALL_WM_APP + 4360)  // posted: main window, user id
#define WM_HALL_GET_SIGN (HALL_WM_APP + 4364)         // posted: reply window, HallSignRequest token
// To the window of class HALL_FRAME_CLASS.
#define WM_HALL_CHANGE_CLOTHING (HALL_WM_APP + 1775)  // own user id, 0
#define WM_HALL_BECOME_MEMBER (HALL_WM_APP + 1776)    // own user id, 0
// Within the client: the main frame's own messages for the hall's data.
#define WM_GAME_HALL_ENTER (HALL_WM_APP + 1557)
#define WM_GAME_HALL_DATA (HALL_WM_APP + 1657)

// ---- The head of the enter data ----------------------------------------------------------------

#define HALL_URL_SIZE 64
struct GameEnterInfo {
  int32_t nUnused0[3];
  int32_t nNotifyFileId;
  int32_t nRoomOptions;
  char szAreaName[HALL_URL_SIZE];
  char szAdvertUrl[HALL_URL_SIZE];  // the advert site's root
  char szSiteRoot[HALL_URL_SIZE];   // notices
  char szPlaceName[HALL_URL_SIZE];
  int32_t nHallId;
  int32_t nNotifyPeriod;  // seconds
  int32_t nUnused284[2];
  int32_t nRoomFlags2;
  int32_t nUnused296[2];
  int32_t nEnterWord;  // echoed in the enter request
  int32_t nField14;    // command-line field 14, written back on a restart
  int32_t nUnused312[2];
  int32_t nHasLevelNames;
  int32_t nUnused324;
  int32_t nRoomCount;
  int32_t nUnused332[28];
};
static_assert(sizeof(GameEnterInfo) == 444);
static_assert(offsetof(GameEnterInfo, nNotifyFileId) == 12);
static_assert(offsetof(GameEnterInfo, nRoomOptions) == 16);
static_assert(offsetof(GameEnterInfo, szAreaName) == 20);
static_assert(offsetof(GameEnterInfo, szAdvertUrl) == 84);
static_assert(offsetof(GameEnterInfo, szSiteRoot) == 148);
static_assert(offsetof(GameEnterInfo, szPlaceName) == 212);
static_assert(offsetof(GameEnterInfo, nHallId) == 276);
static_assert(offsetof(GameEnterInfo, nNotifyPeriod) == 280);
static_assert(offsetof(GameEnterInfo, nRoomFlags2) == 292);
static_assert(offsetof(GameEnterInfo, nEnterWord) == 304);
static_assert(offsetof(GameEnterInfo, nField14) == 308);
static_assert(offsetof(GameEnterInfo, nHasLevelNames) == 320);
static_assert(offsetof(GameEnterInfo, nRoomCount) == 328);

struct TableInfo {
  int32_t nTableNo;
  int32_t nUnused4;
  int32_t nSeatCount;    // seat records that follow (the client's copy: records taken)
  int32_t nLookOnCount;  // looker-on records that follow
  int32_t nUnused16[40];
};
static_assert(sizeof(TableInfo) == 176);
static_assert(offsetof(TableInfo, nSeatCount) == 8);
static_assert(offsetof(TableInfo, nLookOnCount) == 12);

// Seats and lookers-on the client keeps.
#define MAX_SEAT_COUNT 8
#define MAX_LOOKON_COUNT 64

// The enter data after the two heads: s seat records, k looker-on records, the level area, and
// when GameEnterInfo::nRoomCount r > 0 a room block of 64 * (r + 2) bytes.
#define ENTER_HEAD_SIZE (sizeof(GameEnterInfo) + sizeof(TableInfo))  // 620
#define LEVEL_AREA_SIZE 360
#define MAX_LEVEL_NAMES 60

struct RoomListEntry {
  int32_t nRoomID;
  int32_t nSilverMin;
  int32_t nSilverMax;
  int32_t nScoreMin;
  int32_t nScoreMax;
  int32_t nUnused20[11];
};
static_assert(sizeof(RoomListEntry) == 64);

struct RoomListHead {
  int32_t nUnused0[2];
  int32_t nCount;  // must equal GameEnterInfo::nRoomCount
  int32_t nMode;   // 0 score range, 1 silver range, else no range test
  int32_t nUnused16[28];
};
static_assert(sizeof(RoomListHead) == 128);
static_assert(offsetof(RoomListHead, nCount) == 8);
static_assert(offsetof(RoomListHead, nMode) == 12);
#define ROOM_MODE_SCORE 0
#define ROOM_MODE_SILVER 1

// ---- Blocks to the hall ------------------------------------------------------------------------

struct HallStateBlock {
  int32_t nWindow;  // the main window; 0 when the start failed
  int32_t nUserID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nVersionMajor;  // the server's, when the client is too old; else 0
  int32_t nLookOn;
  int32_t nLostWhilePlaying;
  int32_t nGameID;
  int32_t nVersionMinor;  // the server's, when the client needs an update; else 0
  int32_t nRoomID;
  int32_t nUnused40[37];
};
static_assert(sizeof(HallStateBlock) == 188);
static_assert(offsetof(HallStateBlock, nVersionMinor) == 32);
static_assert(offsetof(HallStateBlock, nRoomID) == 36);

#define HALL_PAGE_URL_SIZE 256
struct HallPageRequest {
  int32_t nWindow;
  int32_t nUserID;
  int32_t nGameID;
  int32_t nRoomID;
  char szUrl[HALL_PAGE_URL_SIZE];
  int32_t nUnused272[67];
  int32_t nSign;  // 1
};
static_assert(sizeof(HallPageRequest) == 544);
static_assert(offsetof(HallPageRequest, szUrl) == 16);
static_assert(offsetof(HallPageRequest, nSign) == 540);

struct ChangeRoomRequest {
  int32_t nMode;
  int32_t nUserID;
  int32_t nGameID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nTargetRoomID;
  int32_t nUnused28[33];
};
static_assert(sizeof(ChangeRoomRequest) == 160);
static_assert(offsetof(ChangeRoomRequest, nTargetRoomID) == 24);

// ---- Blocks from the hall ----------------------------------------------------------------------

// COPYDATA_PLAYER_QUIT.
struct PlayerQuitData {
  int32_t nHallWnd;
  int32_t nUserID;
  int32_t nTableNo;
  int32_t nChair;
};
static_assert(sizeof(PlayerQuitData) == 16);

// COPYDATA_HALL_SIGN: the answer to WM_HALL_GET_SIGN. nRequest is the lParam token the client
// posted; the hall hands it back unchanged.
#define HALL_SIGN_SIZE 256
struct HallSignAnswer {
  int32_t nUserID;
  int32_t nUnused4;
  char szSign[HALL_SIGN_SIZE];
  int32_t nUnused264;
  int32_t nRequest;
};
static_assert(sizeof(HallSignAnswer) == 272);
static_assert(offsetof(HallSignAnswer, szSign) == 8);
static_assert(offsetof(HallSignAnswer, nRequest) == 268);

// Room option bits (GameEnterInfo::nRoomOptions and nRoomFlags2, command-line fields 12, 13).
#define ROOM_OPT_SAFEBOX 0x4
#define ROOM_OPT_KEEP_PLAYING 0x4000
#define ROOM_FLAG2_AUTO_MATCH 0x2
#define ROOM_FLAG2_HIDDEN_TABLE 0x8
#define ROOM_FLAG2_RANDOM_SEAT 0x40
#define ROOM_FLAG2_IDLE_KICK 0x80
#define ROOM_FLAG2_SAFEBOX_ALLOWED 0x1000000

// The state of a seat record that random-seat rooms leave out of the enter data.
#define USER_STATE_RANDOM_WAIT 12
