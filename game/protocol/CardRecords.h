// The bodies of the game's requests, the data of their replies and of the game's notifications,
// as the client and the game server lay them out. Every byte not named is 0; all integers are
// 32-bit little-endian; card lists hold card ids padded with -1. The records of a running game
// (GameStartInfo, GameTableInfo, GameEndInfo) belong to the rules: logic/GameRecords.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/protocol/RequestBodies.h"

// The most cards a throw carries: a whole hand.
#define THROW_CARDS_MAX 27

// GR_THROW_CARDS: 104 + 4 n bytes. With bTimedOut set the head is the timed-out chair's and no
// reply is wanted.
struct ThrowCardsRequest {
  RequestHead head;
  int32_t bTimedOut;
  int32_t nTableNo;
  int32_t nSenderChair;
  int32_t nSenderUserID;
  char szMachineId[32];
  int32_t nUnused64[4];
  int32_t nGroupType;  // a CG_ value
  int32_t nUnused84[4];
  int32_t nCount;
  int32_t nCards[THROW_CARDS_MAX];
};
static_assert(offsetof(ThrowCardsRequest, bTimedOut) == 16);
static_assert(offsetof(ThrowCardsRequest, szMachineId) == 32);
static_assert(offsetof(ThrowCardsRequest, nGroupType) == 80);
static_assert(offsetof(ThrowCardsRequest, nCount) == 100);
static_assert(offsetof(ThrowCardsRequest, nCards) == 104);
#define THROW_REQUEST_HEAD_SIZE 104

// GR_PASS_CARDS.
struct PassCardsRequest {
  RequestHead head;
  int32_t bTimedOut;
  int32_t nTableNo;
  int32_t nSenderChair;
  int32_t nSenderUserID;
  char szMachineId[32];
  int32_t nUnused64[8];
};
static_assert(sizeof(PassCardsRequest) == 96);

// GR_USER_ONLINE.
struct UserOnlineRequest {
  RequestHead head;
  int32_t nZero;
};
static_assert(sizeof(UserOnlineRequest) == 20);

// GR_ALLOW_LOOK_CARDS.
struct AllowLookCardsRequest {
  RequestHead head;
  int32_t nWatcherUserID;
  int32_t bAllow;
  int32_t nUnused24[4];
};
static_assert(sizeof(AllowLookCardsRequest) == 40);

// GR_QUERY_WELFARE.
struct QueryWelfareRequest {
  RequestHead head;
  int32_t nUnused16;
  int32_t nActivityID;
  char unused24[296];
};
static_assert(sizeof(QueryWelfareRequest) == 320);

// ---- Reply data ---------------------------------------------------------------------------------

// GR_THROW_CARDS and GR_PASS_CARDS with GR_RESULT_OK.
struct TurnReply {
  int32_t nNextChair;  // whose turn it is now, -1 when the game is over
  int32_t bNextLeads;  // 1 when that chair leads
};
static_assert(sizeof(TurnReply) == 8);

// GR_THROW_CARDS with GR_RESULT_THROW_RESELECT: the cards to throw instead (at most 276 bytes).
struct ThrowReselectReply {
  int32_t nChair;
  int32_t nClaimedType;
  int32_t nServerType;
  int32_t nUnused12;
  int32_t nCount;
  int32_t nCards[64];
};
static_assert(sizeof(ThrowReselectReply) == 276);
static_assert(offsetof(ThrowReselectReply, nCount) == 16 && offsetof(ThrowReselectReply, nCards) == 20);

// GR_QUERY_DAILY_SILVER: the welfare activity id; GR_QUERY_WELFARE: 1 when a claim is due.
struct ValueReply {
  int32_t nValue;
  int32_t nUnused4[3];
};

// ---- Notifications ------------------------------------------------------------------------------

// GN_CARDS_THROWN.
struct CardsThrownNotify {
  int32_t nUserID;
  int32_t nChair;      // who threw
  int32_t nNextChair;  // whose turn it is now, -1 when the game is over
  int32_t bNextLeads;
  int32_t nTableNo;
  int32_t nCardsLeft;  // in the thrower's hand
  int32_t nUnused24[8];
  int32_t nGroupType;
  int32_t bWasLead;
  int32_t nUnused64[4];
  int32_t nCount;
  int32_t nCards[64];
};
static_assert(sizeof(CardsThrownNotify) == 340);
static_assert(offsetof(CardsThrownNotify, nCardsLeft) == 20);
static_assert(offsetof(CardsThrownNotify, nGroupType) == 56);
static_assert(offsetof(CardsThrownNotify, bWasLead) == 60);
static_assert(offsetof(CardsThrownNotify, nCount) == 80);
static_assert(offsetof(CardsThrownNotify, nCards) == 84);

// GN_CARDS_PASSED.
struct CardsPassedNotify {
  int32_t nUserID;
  int32_t nChair;
  int32_t nNextChair;
  int32_t bNextLeads;
  int32_t nTableNo;
  int32_t nUnused20[5];
};
static_assert(sizeof(CardsPassedNotify) == 40);

// GN_SHOW_CARDS: a chair's hand shown to a looker-on with permission.
struct ShowCardsNotify {
  int32_t nUserID;
  int32_t nChair;
  int32_t nCount;
  int32_t nCards[THROW_CARDS_MAX];
};
static_assert(offsetof(ShowCardsNotify, nCards) == 12);

// GN_REVEAL_CARDS: cards laid open in a chair's thrown row.
struct RevealCardsNotify {
  int32_t nUserID;
  int32_t nChair;
  int32_t nUnused8[18];
  int32_t nCount;
  int32_t nCards[64];
};
static_assert(offsetof(RevealCardsNotify, nCount) == 80 && offsetof(RevealCardsNotify, nCards) == 84);

// GN_PLAYER_STARTED: the request head of the player who started.
struct PlayerStartedNotify {
  RequestHead head;
  int32_t nUnused16[4];
};
static_assert(offsetof(PlayerStartedNotify, head.nChair) == 12);

// GN_ASK_LOOK_CARDS.
struct AskLookCardsNotify {
  int32_t nUserID;  // the asking looker-on
  int32_t nTableNo;
  int32_t nChair;  // the watched chair
  int32_t nUnused12;
};

// GN_LOOK_CARDS_ANSWER.
struct LookCardsAnswerNotify {
  int32_t nPlayerUserID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t nUnused12;
  int32_t nWatcherUserID;
  int32_t bAllowed;
};
static_assert(offsetof(LookCardsAnswerNotify, nWatcherUserID) == 16);

// GN_SEAT_STATES (status words, SEAT_STATE_STARTED) and GN_SEAT_STATUS (the chairs' gains).
struct SeatWordsNotify {
  int32_t nTableNo;
  int32_t nUnused4[4];
  int32_t nWords[4];
};
static_assert(offsetof(SeatWordsNotify, nWords) == 20);

// GN_USER_ONLINE.
struct UserOnlineNotify {
  int32_t nUserID;
  int32_t nRoomID;
  int32_t nTableNo;
  int32_t nChair;
  int32_t bOffline;
};
static_assert(offsetof(UserOnlineNotify, bOffline) == 16);

// GN_ADVERT_URL.
struct AdvertUrlNotify {
  int32_t nUnused0[8];
  char szUrl[256];
};
static_assert(offsetof(AdvertUrlNotify, szUrl) == 32);

// GN_VOUCHER_GAIN.
struct VoucherGainNotify {
  int32_t nUserID;
  int32_t nUnused4[3];
  int32_t nVouchers;
};
static_assert(offsetof(VoucherGainNotify, nVouchers) == 16);
