// The records of users that the client, the hall and the game server exchange: the 320-byte
// UserRecord (the hall's and the application's form), the 136-byte PlayerInfo (the server's
// form), the 108-byte PlayerInfoEx of the enter request and the 52-byte ScoreEntry of GN_SCORES.
// All integers are 32-bit little-endian; texts are zero-terminated GBK in their fields. Readers
// copy received bytes in with memcpy after checking the length, never by casting a buffer.
#pragma once

#include <cstddef>
#include <cstdint>

struct UserRecord {
  int32_t nUserID;  // 0 = empty record
  int32_t nFlags;   // bit 0 member
  int32_t nState;   // 12 matters in random-seat rooms
  int32_t nUnused12[2];
  char szName[32];
  char szName2[16];  // shown in brackets after the name when not empty
  int32_t nGender;   // 0 male, 1 female
  int32_t nPortrait;
  int32_t nClothing;
  int32_t nSilver;
  int32_t nLevel;
  char szLevelName[16];
  int32_t nScore;
  int32_t nMinutes;  // nSeconds / 60
  int32_t nDisconnects;
  int32_t nNetSpeed;
  int32_t nWins;
  int32_t nLosses;
  int32_t nDraws;
  int32_t nOpaque132;
  int32_t nSeconds;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nLookOn;
  int32_t nUnused152[2];
  int32_t nFriend;
  int32_t nUnwelcome;
  int32_t nKnown;
  int32_t nUnused172[5];
  char szDetails[128];  // shown by the player details; a looker-on's watched seat name
};
static_assert(sizeof(UserRecord) == 320);
static_assert(offsetof(UserRecord, szName) == 20);
static_assert(offsetof(UserRecord, szName2) == 52);
static_assert(offsetof(UserRecord, nGender) == 68);
static_assert(offsetof(UserRecord, nSilver) == 80);
static_assert(offsetof(UserRecord, szLevelName) == 88);
static_assert(offsetof(UserRecord, nScore) == 104);
static_assert(offsetof(UserRecord, nNetSpeed) == 116);
static_assert(offsetof(UserRecord, nWins) == 120);
static_assert(offsetof(UserRecord, nSeconds) == 136);
static_assert(offsetof(UserRecord, nTableNo) == 140);
static_assert(offsetof(UserRecord, nLookOn) == 148);
static_assert(offsetof(UserRecord, nFriend) == 160);
static_assert(offsetof(UserRecord, nKnown) == 168);
static_assert(offsetof(UserRecord, szDetails) == 192);

struct PlayerInfo {
  int32_t nUserID;
  int32_t nFlags;  // bit 0 member
  int32_t nState;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nGender;
  int32_t nPortrait;
  int32_t nNetSpeed;
  int32_t nClothing;
  char szName[32];
  char szName2[16];
  int32_t nSilver;
  int32_t nLevel;
  int32_t nScore;
  int32_t nDisconnects;
  int32_t nWins;
  int32_t nLosses;
  int32_t nDraws;
  int32_t nOpaque112;
  int32_t nSeconds;
  int32_t nUnused120[4];
};
static_assert(sizeof(PlayerInfo) == 136);
static_assert(offsetof(PlayerInfo, nTableNo) == 12);
static_assert(offsetof(PlayerInfo, nGender) == 20);
static_assert(offsetof(PlayerInfo, nNetSpeed) == 28);
static_assert(offsetof(PlayerInfo, szName) == 36);
static_assert(offsetof(PlayerInfo, szName2) == 68);
static_assert(offsetof(PlayerInfo, nSilver) == 84);
static_assert(offsetof(PlayerInfo, nLevel) == 88);
static_assert(offsetof(PlayerInfo, nScore) == 92);
static_assert(offsetof(PlayerInfo, nDisconnects) == 96);
static_assert(offsetof(PlayerInfo, nWins) == 100);
static_assert(offsetof(PlayerInfo, nSeconds) == 116);

// The head of the enter request: who enters where.
struct PlayerInfoEx {
  int32_t nUserID;
  int32_t nFlags;
  int32_t nGameID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;
  char szMachineId[32];
  int32_t nLookOn;
  int32_t nUnused60[3];
  int32_t nPlayerExtra;  // 0 in this program
  int32_t nUnused76[3];
  int32_t nEnterWord;  // the GameEnterInfo word at offset 304, echoed
  int32_t nUnused92[4];
};
static_assert(sizeof(PlayerInfoEx) == 108);
static_assert(offsetof(PlayerInfoEx, szMachineId) == 24);
static_assert(offsetof(PlayerInfoEx, nLookOn) == 56);
static_assert(offsetof(PlayerInfoEx, nPlayerExtra) == 72);
static_assert(offsetof(PlayerInfoEx, nEnterWord) == 88);

struct ScoreEntry {
  int32_t nUserID;
  int32_t nUnused4;
  int32_t nScore;
  int32_t nSilver;
  int32_t nLevel;
  char szLevelName[32];
};
static_assert(sizeof(ScoreEntry) == 52);
