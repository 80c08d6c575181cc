// The card model and the shared helpers.
#include <gtest/gtest.h>

#include <algorithm>

#include "logic/CardModel.h"
#include "logic/GameHelpers.h"

namespace {

// The 104 rank cards take 26 ids a suit, two copies of 13 ranks, so the suit is id / 26 and the
// rank id % 13 + 1: id 103 gives suit 3 and rank 13. Small jokers share index 15 and big jokers
// 16, with 14 left unused.
TEST(CardModel, IdsMapToSuitRankAndIndices)
{
  struct Row {
    int id, suit, rank, index;
  } rows[] = {{0, 0, 1, 1},    {12, 0, 13, 13}, {13, 0, 1, 1},   {103, 3, 13, 13}, {104, 4, 1, 15},
              {105, 4, 2, 16}, {106, 4, 1, 15}, {107, 4, 2, 16}, {-1, -1, 0, 0},   {108, -1, 0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(CardSuit(r.id), r.suit) << r.id;
    EXPECT_EQ(CardRank(r.id), r.rank) << r.id;
    EXPECT_EQ(GetRankIndex(r.id), r.index) << r.id;
  }
}

TEST(CardModel, KindsAndRanksFoldAsTheArraysSay)
{
  int kinds[64] = {0};
  // A kind is suit * 14 + rank: 104 lands on 57, 107 on 58 and id 2 on 3. The -1 and the 108 are
  // skipped, which leaves a count of 3.
  int list[5] = {104, 107, -1, 108, 2};
  EXPECT_EQ(CardsToKinds(list, 5, kinds), 3);
  EXPECT_EQ(kinds[57], 1);
  EXPECT_EQ(kinds[58], 1);
  EXPECT_EQ(kinds[3], 1);
  int empty[27];
  std::fill(empty, empty + 27, -1);
  EXPECT_EQ(CardsToKinds(empty, 27, kinds), 0);
  int k2[64] = {0}, ranks[64] = {0};
  // Kinds 3 and 17 are rank 3 in two suits and fold into one sum of 2; the answer counts cards, 1
  // + 1 + 2 + 1 = 5.
  k2[3] = 1;
  k2[17] = 1;
  k2[57] = 2;
  k2[58] = 1;
  EXPECT_EQ(KindsToRanks(k2, ranks), 5);
  EXPECT_EQ(ranks[3], 2);
  EXPECT_EQ(ranks[15], 2);
  EXPECT_EQ(ranks[16], 1);
}

TEST(Helpers, LevelsAndStakesFollowTheTables)
{
  EXPECT_EQ(LevelFromScore(5, 1), 0);
  EXPECT_EQ(LevelFromScore(10, 1), 1);
  EXPECT_EQ(LevelFromScore(86640, 1), 19);
  // The second argument scales the thresholds: 100 at unit 10 reaches level 1, as 10 does at unit
  // 1.
  EXPECT_EQ(LevelFromScore(100, 10), 1);
  EXPECT_EQ(LevelFromScore(-5, 1), 0);
  EXPECT_EQ(LevelFromScore(2000000000, 100000), 14);  // unit * threshold computed without overflow
  int a[2] = {50, 900}, b[2] = {450, 900};
  EXPECT_EQ(StakeMultiplier(a, 2, 0), 1);
  EXPECT_EQ(StakeMultiplier(b, 2, 25), 12);
  int v[2] = {100, 5};
  EXPECT_EQ(LevelValue(v, 2, 1), 1);
}

TEST(Helpers, CardListFunctionsCountAndCheck)
{
  // An empty slot is -1 and may repeat: d1 fails for its two 3s, not for its two -1s.
  int l1[3] = {5, -1, 7}, l2[3] = {-1, -1, 9}, d1[4] = {3, -1, -1, 3}, d2[4] = {3, -1, -1, 4};
  EXPECT_EQ(CountValid(l1, 3), 2);
  EXPECT_EQ(FirstValid(l2, 3), 9);
  EXPECT_EQ(HasNoDuplicates(d1, 4), 0);
  EXPECT_EQ(HasNoDuplicates(d2, 4), 1);
  int z[3] = {1, 2, 3};
  EXPECT_EQ(SumInts(z, 3), 6);
  EXPECT_EQ(FillEmpty(z, 0), -1);
  EXPECT_EQ(z[0], 1);
  DWORD flags[3] = {6, 2, 0x4006};
  EXPECT_EQ(AllHaveFlag2(flags, 3), 1);
  EXPECT_EQ(AllHaveFlag4(flags, 3), 0);
  EXPECT_EQ(AnyHasFlags(flags, 3, 0x4004), 1);
}

TEST(Helpers, RandomFunctionsAreReproducibleFromASeededSource)
{
  std::vector<int> p1, p2;
  CSeededRandomSource s1(42), s2(42);
  RandomPermutation(p1, 108, 3, &s1);
  RandomPermutation(p2, 108, 3, &s2);
  EXPECT_EQ(p1, p2);
  // Sorted, a permutation of 108 must read 0 to 107, so a missing or repeated value shows up at
  // its index.
  std::vector<int> sorted = p1;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 108; i++)
    ASSERT_EQ(sorted[i], i);
  int d1, d2;
  EXPECT_EQ(RollDice(&d1, &d2, 0, &s1), 1);
  EXPECT_TRUE(d1 >= 1 && d1 <= 6 && d2 >= 1 && d2 <= 6);
  EXPECT_EQ(RandomBelow(0, &s1), 0);
  EXPECT_EQ(RandomBelow(-3), 0);
  // The clock source reseeds with the time: within one second the answer repeats.
  EXPECT_EQ(RandomBelow(1000), RandomBelow(1000));
}

TEST(Helpers, NameLookupCopiesBoundedAndLeavesMissingIdsAlone)
{
  CIdNameMap names;
  IdNameRecord rec = {7, {0}};
  snprintf(rec.szName, sizeof(rec.szName), "%s", "一二三四五六七八九十");
  names[7] = rec;
  // The buffer holds 15 bytes beside the terminator, and a fifteenth byte would split the eighth
  // character.
  char out[16] = "keep";
  FindNameById(names, 8, out, sizeof(out));
  EXPECT_STREQ(out, "keep");
  EXPECT_EQ(TryFindNameById(names, 7, out, sizeof(out)), 1);
  EXPECT_EQ(strlen(out), 14u);  // seven double-byte characters, never half of one
}

TEST(Helpers, ElapsedTimeStartsAtZeroWithoutAStart)
{
  // Both start at 5 so that the zeros below prove the call wrote them.
  int s = 5, m = 5;
  EXPECT_EQ(ElapsedSince(0, &s, &m, 100), 0);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(m, 0);
}

}  // namespace
