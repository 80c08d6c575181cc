// Free functions shared by the rules classes, the robot and the game client: random numbers,
// dice, permutations, elapsed time, the level and stake tables, name lookups, flag tests,
// card-list functions and the chat emotion codes.
//
// The generator behind GameSrand/GameRand stands for the C library's srand/rand: one state per
// thread (so the server's tables do not disturb each other), with the classic constants so that
// a seeded deal is the same on every machine. The random helpers reseed it on every call, from
// the clock or from the CRandomSource given (null: the clock).
#pragma once

#include <map>
#include <vector>

#include "logic/CRandomSource.h"
#include "logic/CardModel.h"
#include "win/base.h"

enum { GAME_RAND_MAX = 0x7FFF };
void GameSrand(DWORD seed);
int GameRand();  // 0..GAME_RAND_MAX

// Seeds with the current time in seconds and answers GameRand() % n; 0 when n <= 0.
int RandomBelow(int n, CRandomSource* pSource = nullptr);
// Seeds with time + k * 1000; each die is GameRand() % 6 + 1; answers 1.
int RollDice(int* pDie1, int* pDie2, int k, CRandomSource* pSource = nullptr);
// Seeds with time + k * 1000 and appends 0..count-1 in drawn order; answers 1.
int RandomPermutation(std::vector<int>& numbers, int nCount, int k, CRandomSource* pSource = nullptr);
// Seconds and minutes since a tick count (0: both 0, answers 0); seconds above the cap become 0.
int ElapsedSince(DWORD dwStart, int* pSeconds, int* pMinutes, int nCap);

enum { LEVEL_COUNT = 20 };
extern const int g_nLevelThresholds[LEVEL_COUNT];
extern const int g_nLevelValues[LEVEL_COUNT];
int LevelFromScore(int nScore, int nUnit);
int LevelValue(const int* pValues, int n, int nUnit);
int StakeMultiplier(const int* pValues, int n, int a);

// A name record of the level-name map: an id word, then a zero-terminated text.
struct IdNameRecord {
  int nID;
  char szName[32];
};
static_assert(sizeof(IdNameRecord) == 36);
typedef std::map<int, IdNameRecord> CIdNameMap;

// Copies the record's text into out (at most nOutSize - 1 bytes, cut on a GBK character
// boundary, always terminated); leaves out untouched when the id is absent.
void FindNameById(const CIdNameMap& map, int nID, char* pOut, int nOutSize);
int TryFindNameById(const CIdNameMap& map, int nID, char* pOut, int nOutSize);
// Bounded copy of a GBK text: never splits a double-byte character, always terminates.
void CopyTextBounded(char* pOut, int nOutSize, const char* pText);

int AllHaveFlags(const DWORD* pWords, int n, DWORD dwBits);
int AnyHasFlags(const DWORD* pWords, int n, DWORD dwBits);
int AllHaveFlag2(const DWORD* pWords, int n);
int AllHaveFlag4(const DWORD* pWords, int n);
int AllHaveFlag4000(const DWORD* pWords, int n);

int FillEmpty(int* pList, int n);
int CountValid(const int* pList, int n);
int FirstValid(const int* pList, int n);
int SumInts(const int* pInts, int n);
int HasNoDuplicates(const int* pList, int n);
int ZeroInts(int* pInts, int n);
int CopyCardRecords(std::vector<CardRecord>& dest, const std::vector<CardRecord>& src);

enum { CHAT_EMOTION_COUNT = 11 };
// The chat emotion codes, in their fixed order (GBK texts).
const char* const* GetChatEmotionCodes();
