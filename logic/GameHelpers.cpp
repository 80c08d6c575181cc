/*
 * Small shared helpers for seeded random draws, level and stake lookups, bounded text copies and
 * scans of integer lists. Each random helper first reseeds the calling thread's generator through
 * SeedNow and then draws from GameRand, so its result depends only on the seed and its arguments.
 * The level functions reduce a set of values to the smallest one and look that up in two parallel
 * tables. The list scans treat -1 as an empty slot.
 */
#include "logic/GameHelpers.h"

#include <algorithm>
#include <cstring>

#include "net/OskUtil.h"
#include "win/crt.h"
#include "win/kernel.h"

namespace {
thread_local DWORD t_randState = 1;

DWORD SeedNow(CRandomSource* pSource)
{
  if (pSource)
    return pSource->SeedTime();
  CClockRandomSource clock;
  return clock.SeedTime();
}
}  // namespace

DWORD CClockRandomSource::SeedTime() { return (DWORD)_time64(nullptr); }

DWORD CSeededRandomSource::SeedTime()
{
  // This is a SplitMix64 step: the state advances on every call, so successive seeds vary, while
  // an equal starting state repeats the same sequence.
  ULONGLONG z = (m_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (DWORD)(z ^ (z >> 31));
}

void GameSrand(DWORD seed) { t_randState = seed; }

int GameRand()
{
  // The state wraps modulo 2^32, and bits 16 to 30 form the answer. From state 1 the next state is
  // 2745024, which gives 41.
  t_randState = t_randState * 214013u + 2531011u;
  return (int)((t_randState >> 16) & GAME_RAND_MAX);
}

int RandomBelow(int n, CRandomSource* pSource)
{
  // With the clock as source, calls within the same second and with the same n give the same
  // answer.
  GameSrand(SeedNow(pSource));
  if (n <= 0)
    return 0;
  return GameRand() % n;
}

int RollDice(int* pDie1, int* pDie2, int k, CRandomSource* pSource)
{
  // The k term separates draws made in the same second: k = 2 shifts the seed by 2000.
  GameSrand(SeedNow(pSource) + (DWORD)k * 1000u);
  *pDie1 = GameRand() % 6 + 1;
  *pDie2 = GameRand() % 6 + 1;
  return 1;
}

int RandomPermutation(std::vector<int>& numbers, int nCount, int k, CRandomSource* pSource)
{
  GameSrand(SeedNow(pSource) + (DWORD)k * 1000u);
  if (nCount <= 0)
    return 1;
  std::vector<char> drawn(nCount, 0);
  int nLeft = nCount;
  // The generator reaches every residue of a small count quickly; a count beyond its range
  // (never asked for) is completed in order rather than looping for ever.
  int nMisses = 0;
  // Numbers already drawn are rejected and drawn again. The miss counter restarts after each
  // success, so it limits consecutive misses only. Results are appended, and earlier contents of
  // the vector stay.
  while (nLeft > 0 && nCount <= GAME_RAND_MAX + 1 && nMisses < 1000000) {
    int x = GameRand() % nCount;
    if (drawn[x]) {
      nMisses++;
      continue;
    }
    drawn[x] = 1;
    numbers.push_back(x);
    nLeft--;
    nMisses = 0;
  }
  for (int x = 0; x < nCount && nLeft > 0; x++) {
    if (!drawn[x]) {
      numbers.push_back(x);
      nLeft--;
    }
  }
  return 1;
}

int ElapsedSince(DWORD dwStart, int* pSeconds, int* pMinutes, int nCap)
{
  if (dwStart == 0) {
    *pSeconds = 0;
    *pMinutes = 0;
    return 0;
  }
  // The unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFF00 to 0x700 is
  // 2048 ms, hence 2 seconds.
  int nSeconds = (int)((GetTickCount() - dwStart) / 1000);
  if (nSeconds > nCap)
    nSeconds = 0;
  *pSeconds = nSeconds;
  *pMinutes = nSeconds / 60;
  return 1;
}

const int g_nLevelThresholds[LEVEL_COUNT] = {0,    10,   30,   60,    100,   200,   400,   640,   920,   1240,
                                             2140, 4640, 7390, 10390, 13640, 20640, 35640, 51640, 68640, 86640};
const int g_nLevelValues[LEVEL_COUNT] = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                         50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

int LevelFromScore(int nScore, int nUnit)
{
  if (nScore <= 0)
    return 0;
  // Searching from the top finds the highest threshold reached. With unit 100, a score of 3500
  // passes 30 * 100 but not 60 * 100, so the level is 2. The 64-bit product avoids overflow.
  for (int level = LEVEL_COUNT - 1; level >= 0; level--) {
    if ((LONGLONG)nScore >= (LONGLONG)nUnit * g_nLevelThresholds[level])
      return level;
  }
  return 0;
}

static int SmallestOf(const int* pValues, int n)
{
  int m = n > 0 ? pValues[0] : 0;
  for (int i = 1; i < n; i++)
    m = std::min(m, pValues[i]);
  return m;
}

int LevelValue(const int* pValues, int n, int nUnit)
{
  return g_nLevelValues[LevelFromScore(SmallestOf(pValues, n), nUnit)];
}

int StakeMultiplier(const int* pValues, int n, int a)
{
  // The floor of 100 keeps m / 100 at 1 or more, even for an empty list. The second factor grows
  // by one per ten of a, so a = 25 gives 3.
  int m = std::max(SmallestOf(pValues, n), 100);
  return PowerOfTwo(IntLog2(m / 100)) * (a / 10 + 1);
}

void CopyTextBounded(char* pOut, int nOutSize, const char* pText)
{
  if (!pOut || nOutSize <= 0)
    return;
  int i = 0;
  while (pText && pText[i]) {
    unsigned char c = (unsigned char)pText[i];
    // A lead byte directly before the terminator counts as one byte, so the scan can't step past
    // the end. With nOutSize 4, two double-byte characters yield only the first, because the
    // second would leave no room for the terminator.
    int nChar = (c >= 0x81 && c <= 0xFE && pText[i + 1]) ? 2 : 1;
    if (i + nChar > nOutSize - 1)
      break;
    memcpy(pOut + i, pText + i, nChar);
    i += nChar;
  }
  pOut[i] = 0;
}

int TryFindNameById(const CIdNameMap& map, int nID, char* pOut, int nOutSize)
{
  auto it = map.find(nID);
  if (it == map.end())
    return 0;
  char szName[sizeof(it->second.szName) + 1];
  memcpy(szName, it->second.szName, sizeof(it->second.szName));
  szName[sizeof(it->second.szName)] = 0;  // a record that lacks its terminator stays bounded
  CopyTextBounded(pOut, nOutSize, szName);
  return 1;
}

void FindNameById(const CIdNameMap& map, int nID, char* pOut, int nOutSize)
{
  TryFindNameById(map, nID, pOut, nOutSize);
}

int AllHaveFlags(const DWORD* pWords, int n, DWORD dwBits)
{
  // An empty list answers 1 here but 0 in AnyHasFlags.
  for (int i = 0; i < n; i++) {
    if ((pWords[i] & dwBits) != dwBits)
      return 0;
  }
  return 1;
}

int AnyHasFlags(const DWORD* pWords, int n, DWORD dwBits)
{
  for (int i = 0; i < n; i++) {
    // One word must hold all the bits; bits spread over several words don't count.
    if ((pWords[i] & dwBits) == dwBits)
      return 1;
  }
  return 0;
}

int AllHaveFlag2(const DWORD* pWords, int n) { return AllHaveFlags(pWords, n, 2); }
int AllHaveFlag4(const DWORD* pWords, int n) { return AllHaveFlags(pWords, n, 4); }
int AllHaveFlag4000(const DWORD* pWords, int n) { return AllHaveFlags(pWords, n, 0x4000); }

int FillEmpty(int* pList, int n)
{
  for (int i = 0; i < n; i++)
    pList[i] = -1;
  return -1;
}

int CountValid(const int* pList, int n)
{
  int c = 0;
  for (int i = 0; i < n; i++)
    c += pList[i] >= 0;
  return c;
}

int FirstValid(const int* pList, int n)
{
  for (int i = 0; i < n; i++) {
    // Only -1 is skipped, so another negative entry is returned, although CountValid doesn't count
    // it.
    if (pList[i] != -1)
      return pList[i];
  }
  return -1;
}

int SumInts(const int* pInts, int n)
{
  LONGLONG sum = 0;
  for (int i = 0; i < n; i++)
    sum += pInts[i];
  return (int)sum;
}

int HasNoDuplicates(const int* pList, int n)
{
  for (int i = 0; i < n; i++) {
    // Empty slots may repeat without counting as duplicates.
    if (pList[i] == -1)
      continue;
    for (int j = i + 1; j < n; j++) {
      if (pList[j] == pList[i])
        return 0;
    }
  }
  return 1;
}

int ZeroInts(int* pInts, int n)
{
  for (int i = 0; i < n; i++)
    pInts[i] = 0;
  return 0;
}

int CopyCardRecords(std::vector<CardRecord>& dest, const std::vector<CardRecord>& src)
{
  // The two vectors must be distinct, because clearing the destination comes before reading the
  // source.
  dest.clear();
  dest.insert(dest.end(), src.begin(), src.end());
  return (int)dest.size();
}

const char* const* GetChatEmotionCodes()
{
  static const char* const codes[CHAT_EMOTION_COUNT] = {"#电话", "#便便", "#beated",   "#cool",  "#cry", "#embarrassed",
                                                        "#en",   "#hurt", "#innocent", "#loser", "#sexy"};
  return codes;
}
