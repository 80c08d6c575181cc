// The fixed-layout records that the rules classes fill for the clients and the server: the
// start record (with GN_GAME_START), the whole table state (the reply of GR_GET_TABLE_INFO),
// the end record (with GN_GAME_END), and the server's table summary and snapshot.
// All fields are 32-bit little-endian signed integers; chairs are 0..3, -1 for none; card
// lists hold card ids padded with -1. Receivers copy the bytes in with memcpy after checking
// the length, never by casting a buffer.
#pragma once

#include <cstddef>

#include "logic/CardModel.h"
#include "win/base.h"

struct GameStartInfo {
  int nBoutNumber;
  int nSilverStake;
  int nScoreStake;
  int nCurrentChair;
  int nDealStartChair;
  int nFirstLeadChair;
  int nFirstChair;
  int nFirstThrowTime;   // seconds
  int nSecondThrowTime;  // seconds
  int nAnyFlag4000;      // 1 when any chair's player flags have 0x4000
  int nHand[27];         // the receiving chair's hand; all -1 for a looker-on
  int nRevealCard;       // the card that decided the first lead, -1 when none
};
static_assert(sizeof(GameStartInfo) == 152);
static_assert(offsetof(GameStartInfo, nFirstThrowTime) == 28);
static_assert(offsetof(GameStartInfo, nAnyFlag4000) == 36);
static_assert(offsetof(GameStartInfo, nHand) == 40);
static_assert(offsetof(GameStartInfo, nRevealCard) == 148);

struct GameTableInfo {
  GameStartInfo start;
  int nStatus;
  int nObserverValue;
  int nThrowCount;
  int nLastThrower;  // -1 when no group lies on the table
  int nLastType;
  int nLastCards[27];
  int nCardsLeft[4];
  int nPartnerCards[27];  // filled only for a player without cards whose partner still has some
  int nFinishedCount;
  int nFinishOrder[4];
  int nBoutResults[4][100];
  int nTotals[4];
  int nMultipliers[4];
  int nBombBonus[4];
  int nLastPoints[4];
  int nRunningTotals[4];
};
static_assert(sizeof(GameTableInfo) == 2104);
static_assert(offsetof(GameTableInfo, nStatus) == 152);
static_assert(offsetof(GameTableInfo, nObserverValue) == 156);
static_assert(offsetof(GameTableInfo, nThrowCount) == 160);
static_assert(offsetof(GameTableInfo, nLastThrower) == 164);
static_assert(offsetof(GameTableInfo, nLastType) == 168);
static_assert(offsetof(GameTableInfo, nLastCards) == 172);
static_assert(offsetof(GameTableInfo, nCardsLeft) == 280);
static_assert(offsetof(GameTableInfo, nPartnerCards) == 296);
static_assert(offsetof(GameTableInfo, nFinishedCount) == 404);
static_assert(offsetof(GameTableInfo, nFinishOrder) == 408);
static_assert(offsetof(GameTableInfo, nBoutResults) == 424);
static_assert(offsetof(GameTableInfo, nTotals) == 2024);
static_assert(offsetof(GameTableInfo, nMultipliers) == 2040);
static_assert(offsetof(GameTableInfo, nBombBonus) == 2056);
static_assert(offsetof(GameTableInfo, nLastPoints) == 2072);
static_assert(offsetof(GameTableInfo, nRunningTotals) == 2088);

// Result flags of a finished game (GameEndInfo::nResultFlags).
enum {
  GAME_RESULT_FIRST_THIRD = 0x10000,   // the first and third finishers are partners
  GAME_RESULT_FIRST_SECOND = 0x20000,  // the first and second finishers are partners
  GAME_RESULT_SECOND_THIRD = 0x40000,  // the second and third finishers are partners
  GAME_RESULT_OVER = 0x80000,
};

struct GameEndInfo {
  int nResultFlags;
  int nEndFlags;
  int nChairCount;
  int nBoutNumber;
  int nFirstChair;
  int nTeams[8];
  int nWinningSide;
  int nReserved56[8];
  int nTrickPoints[8];
  int nFactors[8];
  int nScoreStake;
  int nSilverStake;
  int nScoreBefore[8];
  int nSilverBefore[8];
  int nScoreStakes[8];
  int nSilverStakes[8];
  int nScoreResults[8];
  int nSilverResults[8];  // after losses are capped and fees taken
  int nFees[8];
  int nLevels[8];  // level after the game
  char szLevelNames[8][16];
  int nBaseStake;
  int nReserved548[3];
  int nReserved560[5];
  int nFirstFinisher;
  int nLastHolder;  // with at most one chair left: the first chair still holding cards
  int nReserved588[4];
  int nHands[4][27];  // the four hands at the end
  int nBombBonus[4];
  int nMultiplier;  // bomb multiplier applied (the first finisher's)
  int nLastPoints[4];
  int nRunningTotals[4];
};
static_assert(sizeof(GameEndInfo) == 1088);
static_assert(offsetof(GameEndInfo, nTeams) == 20);
static_assert(offsetof(GameEndInfo, nWinningSide) == 52);
static_assert(offsetof(GameEndInfo, nTrickPoints) == 88);
static_assert(offsetof(GameEndInfo, nFactors) == 120);
static_assert(offsetof(GameEndInfo, nScoreStake) == 152);
static_assert(offsetof(GameEndInfo, nScoreBefore) == 160);
static_assert(offsetof(GameEndInfo, nSilverBefore) == 192);
static_assert(offsetof(GameEndInfo, nScoreStakes) == 224);
static_assert(offsetof(GameEndInfo, nSilverStakes) == 256);
static_assert(offsetof(GameEndInfo, nScoreResults) == 288);
static_assert(offsetof(GameEndInfo, nSilverResults) == 320);
static_assert(offsetof(GameEndInfo, nFees) == 352);
static_assert(offsetof(GameEndInfo, nLevels) == 384);
static_assert(offsetof(GameEndInfo, szLevelNames) == 416);
static_assert(offsetof(GameEndInfo, nBaseStake) == 544);
static_assert(offsetof(GameEndInfo, nReserved560) == 560);
static_assert(offsetof(GameEndInfo, nFirstFinisher) == 580);
static_assert(offsetof(GameEndInfo, nLastHolder) == 584);
static_assert(offsetof(GameEndInfo, nHands) == 604);
static_assert(offsetof(GameEndInfo, nBombBonus) == 1036);
static_assert(offsetof(GameEndInfo, nMultiplier) == 1052);
static_assert(offsetof(GameEndInfo, nLastPoints) == 1056);
static_assert(offsetof(GameEndInfo, nRunningTotals) == 1072);

// Sizes of the end record as each level of the rules classes fills it.
enum {
  END_INFO_SIZE_TABLE = 560,
  END_INFO_SIZE_CARD = 580,
  END_INFO_SIZE_THROW = 604,
  END_INFO_SIZE_GAME = 1088,
};

struct TableStateInfo {
  int nRoomID;
  int nTableNo;
  int nChairCount;
  int nScoreStake;
  int nSilverStake;
  int nChairState[8];
  int nBoutNumber;
  int nConstant120;
  int nReserved[7];
};
static_assert(sizeof(TableStateInfo) == 88);
static_assert(offsetof(TableStateInfo, nChairState) == 20);
static_assert(offsetof(TableStateInfo, nBoutNumber) == 52);

// The whole state of the logic, for the server (the throw level's form, 6080 bytes).
struct TableSnapshot {
  // table level
  int nTableNo, nScoreUnit, nChairCount, nOptions, nCounterLimit;
  int nChairWords[8];
  int nPlayerFlags[8];
  int nAllFlag2, nAllFlag4, nAllFlag4000;
  int nGameSettings[5];
  int nReserved116;
  int nFirstBout, nBoutNumber, nFirstChair;
  int nTeams[8];
  int nDice[4];
  int nStatus;
  int nCurrentChair;
  int nThinkTime[8];
  int nChairBlocks[3][8];  // the last are the chair state words
  int nScoreStake, nSilverStake;
  int nResultFlags;
  int nTrickPoints[8], nFactors[8], nCounters[8];
  int nTurnMilliseconds;
  int nUserIdAnswer;
  int nAnyState1;
  int nReserved436[2];
  // card level
  int nDeckSize, nDecks, nHandSize, nBottomCards, nKindSlots, nKindsPerSuit, nRankSlots;
  int nMinRun[16];
  int nSecondThrowTime;
  int nReservedValues[5];
  int nDealStartChair, nFirstLeadChair;
  int nBottom[32];
  int nHands[8][CARD_LIST_SIZE];
  int nBidCount;
  int nBids[32][7];
  int nBidValue, nDealOffset, nRevealPos, nRevealCard;
  int nTablePoints;
  BYTE reserved3664[2080];
  int nThrowCount;
  int nReserved5748[4];
  // throw level
  int nLastThrower, nLastType;
  int nLastCards[CARD_LIST_SIZE];
  int nFinishOrder[8];
  int nFinishedCount;
  int nReserved6064[4];
};
static_assert(sizeof(TableSnapshot) == 6080);
static_assert(offsetof(TableSnapshot, nAllFlag2) == 84);
static_assert(offsetof(TableSnapshot, nGameSettings) == 96);
static_assert(offsetof(TableSnapshot, nFirstBout) == 120);
static_assert(offsetof(TableSnapshot, nTeams) == 132);
static_assert(offsetof(TableSnapshot, nDice) == 164);
static_assert(offsetof(TableSnapshot, nStatus) == 180);
static_assert(offsetof(TableSnapshot, nThinkTime) == 188);
static_assert(offsetof(TableSnapshot, nChairBlocks) == 220);
static_assert(offsetof(TableSnapshot, nScoreStake) == 316);
static_assert(offsetof(TableSnapshot, nTrickPoints) == 328);
static_assert(offsetof(TableSnapshot, nTurnMilliseconds) == 424);
static_assert(offsetof(TableSnapshot, nAnyState1) == 432);
static_assert(offsetof(TableSnapshot, nDeckSize) == 444);
static_assert(offsetof(TableSnapshot, nMinRun) == 472);
static_assert(offsetof(TableSnapshot, nSecondThrowTime) == 536);
static_assert(offsetof(TableSnapshot, nDealStartChair) == 560);
static_assert(offsetof(TableSnapshot, nBottom) == 568);
static_assert(offsetof(TableSnapshot, nHands) == 696);
static_assert(offsetof(TableSnapshot, nBidCount) == 2744);
static_assert(offsetof(TableSnapshot, nBids) == 2748);
static_assert(offsetof(TableSnapshot, nBidValue) == 3644);
static_assert(offsetof(TableSnapshot, nTablePoints) == 3660);
static_assert(offsetof(TableSnapshot, reserved3664) == 3664);
static_assert(offsetof(TableSnapshot, nThrowCount) == 5744);
static_assert(offsetof(TableSnapshot, nLastThrower) == 5764);
static_assert(offsetof(TableSnapshot, nLastCards) == 5772);
static_assert(offsetof(TableSnapshot, nFinishOrder) == 6028);
static_assert(offsetof(TableSnapshot, nFinishedCount) == 6060);

enum {
  SNAPSHOT_SIZE_TABLE = 444,
  SNAPSHOT_SIZE_CARD = 5764,
  SNAPSHOT_SIZE_THROW = 6080,
};
