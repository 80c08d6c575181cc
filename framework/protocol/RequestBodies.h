// The bodies of the framework's requests and the data of their replies, as both the client and
// the game server lay them out. Every byte not named is 0. All integers are 32-bit
// little-endian; texts are zero-terminated in their fields.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/protocol/GameRecords.h"

// The common head of most request bodies: the own user id, room id, table number and chair.
struct RequestHead {
  int32_t nUserID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;
};
static_assert(sizeof(RequestHead) == 16);

// "H, 32 bytes": the head and zeros. GR_QUERY_IN_GAME, GR_GET_TABLE_INFO, GR_PLAYER_STARTED,
// GR_START_GAME, GR_CHANGE_TABLE, GR_AUTO_MATCH.
struct HeadRequest {
  RequestHead head;
  int32_t nUnused16[4];
};
static_assert(sizeof(HeadRequest) == 32);

// GR_ENTER_GAME: PlayerInfoEx alone (108 bytes) or followed by the own PlayerInfo (244 bytes,
// random-seat rooms).
struct EnterGameRequest {
  PlayerInfoEx ex;
  PlayerInfo info;
};
static_assert(sizeof(EnterGameRequest) == 244);
#define ENTER_GAME_SHORT_SIZE 108

// GR_LEAVE_TABLE and GR_LEAVE_GAME.
struct LeaveRequest {
  int32_t nUserID;  // who leaves
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;      // that user's chair
  int32_t bOtherUser;  // 1 when the leaver is not the sender
  int32_t nOwnTableNo;
  int32_t nOwnChair;
  int32_t nOwnUserID;
  char szMachineId[32];
  int32_t nUnused64[8];
};
static_assert(sizeof(LeaveRequest) == 96);
static_assert(offsetof(LeaveRequest, szMachineId) == 32);

// GR_CHAT and GR_ROOM_CHAT; GN_CHAT carries the same layout.
#define CHAT_TEXT_SIZE 62
struct ChatRequest {
  RequestHead head;
  char szMachineId[32];
  char szText[CHAT_TEXT_SIZE];
  char unused110[18];
};
static_assert(sizeof(ChatRequest) == 128);
static_assert(offsetof(ChatRequest, szText) == 48);

// GR_CALL_PLAYER; GN_CALL_PLAYER carries the same layout (the caller at 0, the called at 16).
struct CallPlayerRequest {
  RequestHead head;
  int32_t nTargetUserID;
  int32_t nTargetChair;  // -1 when unknown
  int32_t nUnused24[4];
};
static_assert(sizeof(CallPlayerRequest) == 40);

// GR_REQUEST_201180.
struct Value201180Request {
  RequestHead head;
  int32_t nValue;
  int32_t nUnused20[4];
};
static_assert(sizeof(Value201180Request) == 36);

// GR_NET_STATS.
struct NetStatsRequest {
  int32_t nUserID;
  int32_t nAverageMs;
  int32_t nLongestMs;
  int32_t nZero;
};
static_assert(sizeof(NetStatsRequest) == 16);

// GR_LOTTERY_DRAW and GR_REQUEST_214104.
struct LotteryRequest {
  RequestHead head;
  int32_t nUnused16[3];
  char szName[32];
  char szMachineId[32];
  char unused92[336];
};
static_assert(sizeof(LotteryRequest) == 428);
static_assert(offsetof(LotteryRequest, szName) == 28);
static_assert(offsetof(LotteryRequest, szMachineId) == 60);

// GR_CLAIM_SILVER_REWARD.
struct ClaimSilverRewardRequest {
  int32_t nUserID;
  int32_t nGameID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nRewardIndex;
  int32_t nUnused24;
  char szMachineId[32];
  char unused60[132];
};
static_assert(sizeof(ClaimSilverRewardRequest) == 192);
static_assert(offsetof(ClaimSilverRewardRequest, szMachineId) == 28);

// GR_SAFEBOX_OPEN and GR_SAFEBOX_CHALLENGE.
struct SafeBoxOpenRequest {
  int32_t nUserID;
  int32_t nGameID;
  int32_t nUnused8;
  char szMachineId[32];
  char unused44[32];
};
static_assert(sizeof(SafeBoxOpenRequest) == 76);
static_assert(offsetof(SafeBoxOpenRequest, szMachineId) == 12);

// GR_SAFEBOX_SAVE (kind 1) and GR_SAFEBOX_TAKE (kind 2).
#define SAFEBOX_KIND_SAVE 1
#define SAFEBOX_KIND_TAKE 2
struct SafeBoxMoveRequest {
  int32_t nUserID;
  int32_t nGameID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nAmount;
  int32_t nAnswer;  // the challenge answer (take only)
  int32_t nUnused28[5];
  char szMachineId[32];
  int32_t nSeatSilver;  // the own seat's silver as the client has it
  int32_t nKind;
  int32_t nUnused88[6];
};
static_assert(sizeof(SafeBoxMoveRequest) == 112);
static_assert(offsetof(SafeBoxMoveRequest, szMachineId) == 48);
static_assert(offsetof(SafeBoxMoveRequest, nSeatSilver) == 80);
static_assert(offsetof(SafeBoxMoveRequest, nKind) == 84);

// GR_ALLOWANCE_CONFIG.
struct AllowanceConfigRequest {
  RequestHead head;
  int32_t nUnused16;
  int32_t nValue;  // the welfare activity id
  char unused24[296];
};
static_assert(sizeof(AllowanceConfigRequest) == 320);

// GR_CLAIM_ALLOWANCE (104 bytes) and GR_CLAIM_ALLOWANCE2 (136 bytes, with the machine id).
struct ClaimAllowanceRequest {
  RequestHead head;
  char szName[36];
  int32_t nValue;  // the welfare activity id
  int32_t nKind;   // 0 or 1
  int32_t nUnused60[3];
  char szMachineId[32];
  int32_t nUnused104[8];
};
static_assert(sizeof(ClaimAllowanceRequest) == 136);
static_assert(offsetof(ClaimAllowanceRequest, nValue) == 52);
static_assert(offsetof(ClaimAllowanceRequest, nKind) == 56);
static_assert(offsetof(ClaimAllowanceRequest, szMachineId) == 72);
#define CLAIM_ALLOWANCE_SHORT_SIZE 104

// ---- Reply data ---------------------------------------------------------------------------------

// GR_CHECK_VERSION.
struct VersionReply {
  int32_t nMajor;
  int32_t nMinor;
  int32_t nUnused8[5];
};
static_assert(sizeof(VersionReply) == 28);

// GR_ACTIVITY_CONFIG: entry i's item is the i-th '|' field of the text: "<w>x<h>!<address>".
struct ActivityConfigReply {
  int32_t bEnabled;
  int32_t nCount;  // at most 10
  int32_t nIndex[10];
  char szItems[1056];
};
static_assert(sizeof(ActivityConfigReply) == 1104);

// GR_START_GAME and GR_AUTO_MATCH with GR_RESULT_TOO_LITTLE_SILVER / GR_RESULT_TOO_MUCH_SILVER.
struct SilverLimitReply {
  int32_t nUserID;
  int32_t nChair;
  int32_t nCarried;  // the silver the player carries
  int32_t nLimit;    // the room's minimum or maximum
};
static_assert(sizeof(SilverLimitReply) == 16);

// GR_ENTER_GAME with GR_RESULT_ENTER_OK_DATA: this head, nCount PlayerInfos in chair order (an
// empty chair is a zero record), then the table record of a running game (GameTableInfo).
struct EnterGameReplyHead {
  int32_t nUserID;
  int32_t nTableNo;
  int32_t nCount;
  int32_t nChair;
  int32_t nLookOn;
  int32_t nUnused20[10];
};
static_assert(sizeof(EnterGameReplyHead) == 60);
static_assert(offsetof(EnterGameReplyHead, nCount) == 8);

// GR_ENTER_GAME with GR_RESULT_ENTER_OK_STARTED: the chairs' status words (2 = started).
struct EnterStartedReply {
  int32_t nUnused0[5];
  int32_t nChairStatus[4];
};
static_assert(offsetof(EnterStartedReply, nChairStatus) == 20);

// GR_LEAVE_GAME with GR_RESULT_LEAVE_WAIT: the seconds to wait.
struct LeaveWaitReply {
  int32_t nSeconds;
};

// GR_SAFEBOX_OPEN.
struct SafeBoxInfo {
  int32_t nUserID;
  int32_t nSafeBoxSilver;
  int32_t nSafeBoxValue;  // the same amount, handed to the take dialog
  int32_t nGameSilver;    // the silver carried at the table
  int32_t nUnused16[4];
};
static_assert(sizeof(SafeBoxInfo) == 32);
static_assert(offsetof(SafeBoxInfo, nSafeBoxSilver) == 4 && offsetof(SafeBoxInfo, nSafeBoxValue) == 8);

// GR_SAFEBOX_CHALLENGE: an eight-digit random number to answer with the protect password.
struct SafeBoxChallenge {
  int32_t nUserID;
  int32_t nChallenge;
  int32_t nUnused8[4];
};
static_assert(sizeof(SafeBoxChallenge) == 24);
static_assert(offsetof(SafeBoxChallenge, nChallenge) == 4);

// GR_SAFEBOX_TAKE with GR_RESULT_DAILY_LIMIT.
struct DailyLimitReply {
  int32_t nMovedToday;
  int32_t nDailyLimit;
};
// GR_SAFEBOX_TAKE with GR_RESULT_MONTHLY_LIMIT.
struct MonthlyLimitReply {
  int64_t nMovedThisMonth;
  int64_t nMonthlyLimit;
};
static_assert(sizeof(MonthlyLimitReply) == 16);

// GR_ALLOWANCE_CONFIG: the welfare activity (the client caches it for an hour).
#define WELFARE_STATUS_CLOSED 2
struct AllowanceConfig {
  int32_t nRecordTime;  // seconds since 1970 when the server made the record
  int32_t nActivityID;  // > 0 when an activity runs
  int32_t nBeginTime;   // seconds since 1970
  int32_t nEndTime;
  int32_t nWelfareLine;  // game and safe-box silver below which a claim is allowed
  int32_t nStatus;       // WELFARE_STATUS_CLOSED: no claims
  int32_t nDailyLimit;   // claims allowed per day
  int32_t nSendLine;     // silver a claim tops up to
  int32_t nClaimedToday;
  int32_t nUnused36[22];
};
static_assert(sizeof(AllowanceConfig) == 124);

// The safe box's challenge rule: the typed protect password is cut into groups of four digits
// from the left (at most four groups, the last may be shorter); the answer is the sum of the
// groups' numbers plus the challenge's first four digits and its last four as numbers.
inline int32_t SafeBoxAnswer(const char* pszDigits, int32_t nChallenge)
{
  int32_t nSum = 0, nGroup = 0, nInGroup = 0, nGroups = 0;
  for (const char* p = pszDigits; p && *p && nGroups < 4; p++) {
    if (*p < '0' || *p > '9')
      continue;
    nGroup = nGroup * 10 + (*p - '0');
    if (++nInGroup == 4) {
      nSum += nGroup;
      nGroup = nInGroup = 0;
      nGroups++;
    }
  }
  if (nInGroup > 0 && nGroups < 4)
    nSum += nGroup;
  return nSum + nChallenge / 10000 + nChallenge % 10000;
}
