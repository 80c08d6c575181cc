// The data of the framework's notifications (the GN_ codes of framework/protocol/GameCodes.h) as the
// server lays them out and the client's dispatcher reads them. Every byte not named is 0; all
// integers are 32-bit little-endian; texts are zero-terminated in their fields. GN_CHAT carries a
// ChatRequest and GN_CALL_PLAYER a CallPlayerRequest (framework/protocol/RequestBodies.h); GN_PLAYER_ENTERED
// a PlayerInfo.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/protocol/GameRecords.h"

// GN_PLAYER_LEFT.
struct PlayerLeftNotify {
  int32_t nUserID;
  int32_t nChair;
  int32_t nUnused8[5];
  int32_t nTableNo;
};
static_assert(sizeof(PlayerLeftNotify) == 32);
static_assert(offsetof(PlayerLeftNotify, nTableNo) == 28);

// GN_LOOKON_LEFT.
struct LookOnLeftNotify {
  int32_t nUserID;
  int32_t nChair;  // the watched chair
  int32_t nTableNo;
  int32_t nUnused12;
};

// GN_ROOM_TEXT: kind ROOM_TEXT_CHAT is a user's line, ROOM_TEXT_SYSTEM a marked-up text.
#define ROOM_TEXT_SIZE 256
struct RoomTextNotify {
  int32_t nUserID;
  int32_t nTableNo;
  int32_t nKind;
  int32_t nUnused12[6];
  char szText[ROOM_TEXT_SIZE];
};
static_assert(offsetof(RoomTextNotify, nKind) == 8);
static_assert(offsetof(RoomTextNotify, szText) == 36);

// GN_SERVER_TEXT.
#define SERVER_TEXT_SIZE 256
struct ServerTextNotify {
  int32_t nUnused0[4];
  char szText[SERVER_TEXT_SIZE];
};
static_assert(offsetof(ServerTextNotify, szText) == 16);

// GN_SILVER_CHANGED: a SILVER_CHANGE_ kind, the amount moved and the silver now carried.
struct SilverChangedNotify {
  int32_t nUserID;
  int32_t nChair;
  int32_t nKind;  // also the non-zero marker the dispatcher tests
  int32_t nAmount;
  int32_t nSilver;
  int32_t nBaseSilver;   // 0: no base-silver line
  int32_t nDestination;  // allowance: 0 the game, else the trunk
  int32_t nUnused28;
};
static_assert(sizeof(SilverChangedNotify) == 32);

// GN_SCORES: this head and nCount ScoreEntry records.
struct ScoresNotifyHead {
  int32_t nCount;
  int32_t nUnused4[4];
};
static_assert(sizeof(ScoresNotifyHead) == 20);

// GN_GAME_ABORTED.
struct GameAbortedNotify {
  int32_t nUserID;
  int32_t nChair;
  int32_t bForced;
  int32_t nUnused12[2];
  int32_t nScoreChange;
  int32_t nSilverChange;
  int32_t nUnused28;
};
static_assert(offsetof(GameAbortedNotify, nScoreChange) == 20);
static_assert(offsetof(GameAbortedNotify, nSilverChange) == 24);

// GN_TABLE_CHANGED: this head and nCount PlayerInfos.
struct TableChangedNotifyHead {
  int32_t nUserID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;  // the mover's new chair
  int32_t nCount;
  int32_t nUnused20[12];
};
static_assert(sizeof(TableChangedNotifyHead) == 68);
static_assert(offsetof(TableChangedNotifyHead, nTableNo) == 8 && offsetof(TableChangedNotifyHead, nCount) == 16);

// GN_RANDOM_SEAT: this head, nCount PlayerInfos in chair order, then a GameStartInfo.
struct RandomSeatNotifyHead {
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nCount;
  int32_t nUserIDs[8];
  int32_t nUnused44[5];
};
static_assert(sizeof(RandomSeatNotifyHead) == 64);
static_assert(offsetof(RandomSeatNotifyHead, nUserIDs) == 12);

// GN_NAMES_CHANGED: eight of these.
struct NameEntry {
  int32_t nUserID;
  char szName[48];
};
static_assert(sizeof(NameEntry) == 52);

// GN_ASSET_GAIN (the chair at 112) and GN_ASSET_SET (the chair at 152).
#define ASSET_KIND_GAME 2
struct AssetNotify {
  int32_t nUserID;
  int32_t nKind;   // GN_ASSET_SET: 2 = the game's currency; GN_ASSET_GAIN: the destination
  int32_t nWhich;  // GN_ASSET_SET: 0 silver, 1 score; GN_ASSET_GAIN: the asset kind
  int32_t nGameID;
  int32_t nUnused16[2];
  int32_t nValue;
  int32_t nUnused28;
  int32_t nGained;
  int32_t nUnused36;
  int32_t nFlags;
  int32_t nUnused44[17];
  int32_t nGainChair;
  int32_t nUnused116[9];
  int32_t nSetChair;
};
static_assert(offsetof(AssetNotify, nValue) == 24);
static_assert(offsetof(AssetNotify, nGained) == 32);
static_assert(offsetof(AssetNotify, nFlags) == 40);
static_assert(offsetof(AssetNotify, nGainChair) == 112);
static_assert(offsetof(AssetNotify, nSetChair) == 152);
static_assert(sizeof(AssetNotify) == 156);

// GN_GAME_RESULT.
struct GameResultNotify {
  int32_t nUserID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nScoreChange;
};
static_assert(sizeof(GameResultNotify) == 16);

// GN_SESSION_END: "<message>|<link>".
struct SessionEndNotify {
  int32_t nUnused0[8];
  char szText[256];
};
static_assert(offsetof(SessionEndNotify, szText) == 32);

// GN_END_NO_SILVER, GN_END_NO_SCORE, GN_END_SCORE_LIMIT, GN_END_USER_BOUT_LIMIT,
// GN_END_TABLE_BOUT_LIMIT and GN_END_TEXT.
struct TableEndNotify {
  int32_t nUserID;
  int32_t nTableNo;
  int32_t nTableBoutLimit;  // GN_END_TABLE_BOUT_LIMIT; GN_END_TEXT's text starts here
  int32_t nUserBoutLimit;   // GN_END_USER_BOUT_LIMIT
};

// GN_TABLE_EVENT.
struct TableEventNotify {
  int32_t bShow;
  int32_t nUnused4[7];
  char szText[256];
};
static_assert(offsetof(TableEventNotify, szText) == 32);

// GN_CLOTHING_CHANGED and GN_MEMBER_CHANGED.
struct UserChangeNotify {
  int32_t nUserID;
  int32_t nChair;
  int32_t nValue;  // the clothing number, or the member flag
  int32_t nUnused12;
};
