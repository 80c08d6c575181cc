// The classification against the brute-force referee, and its properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "BruteForceReferee.h"
#include "LogicTestUtil.h"
#include "RandomGroups.h"

namespace {

// The key rank is compared only when the referee finds a group. A failed ASSERT leaves just this
// helper, so callers with a loop test HasFatalFailure.
void ExpectAgrees(CPartnerTableLogic& rules, const std::vector<int>& counts)
{
  std::vector<int> ids = testutil::CardsFromCounts(counts);
  CardGroup g;
  rules.ClassifyGroup(64, ids.data(), &g);
  testutil::RefereeAnswer want = testutil::ReferenceClassify(counts.data());
  ASSERT_EQ(g.nType, want.nType) << testutil::CountsText(counts.data());
  if (want.nType) {
    ASSERT_EQ(g.nKeyRank, want.nKey) << testutil::CountsText(counts.data());
  }
}

// Walks the 15 rank symbols and tries each count that fits, 6 cards at most and 2 of each joker.
// That makes 52632 groups without the empty one; the lower bound at the end catches a walk that
// stops short.
TEST(Referee, AgreesOnEveryGroupOfUpToSixCards)
{
  testutil::WildRules rules;
  const int symbols[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16};
  std::vector<int> counts(64, 0);
  int nChecked = 0;
  std::function<void(int, int)> walk = [&](int i, int nLeft) {
    if (i == 15) {
      // All 6 left means no card was chosen, and the empty group is skipped.
      if (nLeft < 6) {
        ExpectAgrees(rules, counts);
        nChecked++;
      }
      return;
    }
    int r = symbols[i];
    int nCap = r >= 15 ? 2 : 8;
    for (int k = 0; k <= std::min(nCap, nLeft); k++) {
      counts[r] = k;
      walk(i + 1, nLeft - k);
      if (HasFatalFailure())
        return;
    }
    counts[r] = 0;
  };
  walk(0, 6);
  EXPECT_GT(nChecked, 30000);
}

TEST(Referee, AgreesOnALargeRandomSampleOfGroupsUpToTwentySevenCards)
{
  testutil::WildRules rules;
  // The fixed seed brings a failing group back on the next run.
  std::mt19937 rng(20240131);
  for (int i = 0; i < 20000; i++) {
    testutil::Pack pack;
    ExpectAgrees(rules, testutil::RandomGroupCounts(rng, pack));
    if (HasFatalFailure())
      return;
  }
}

// Starting at copy 0 and at copy 3 varies the suits of a rank's cards, and the shuffle scatters
// the -1 entries among them; type and key must not change.
TEST(Properties, ClassificationIgnoresSuitsAndOrder)
{
  testutil::WildRules rules;
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; i++) {
    testutil::Pack pack;
    std::vector<int> counts = testutil::RandomGroupCounts(rng, pack);
    std::vector<int> a = testutil::CardsFromCounts(counts, 0);
    std::vector<int> b = testutil::CardsFromCounts(counts, 3);
    std::shuffle(b.begin(), b.end(), rng);  // holes anywhere in the list
    CardGroup ga, gb;
    rules.ClassifyGroup(64, a.data(), &ga);
    rules.ClassifyGroup(64, b.data(), &gb);
    ASSERT_EQ(ga.nType, gb.nType) << testutil::CountsText(counts.data());
    ASSERT_EQ(ga.nKeyRank, gb.nKeyRank) << testutil::CountsText(counts.data());
  }
}

TEST(Properties, CompareIsAntisymmetricOnGroupsOfOnePack)
{
  testutil::WildRules rules;
  std::mt19937 rng(11);
  int nCompared = 0;
  for (int i = 0; i < 20000; i++) {
    testutil::Pack pack;
    std::vector<int> ca = testutil::RandomGroupCounts(rng, pack, 16);
    // The second group is drawn from what the first left in the pack.
    std::vector<int> cb = testutil::RandomGroupCounts(rng, pack, 16);
    std::vector<int> a = testutil::CardsFromCounts(ca, 0), b = testutil::CardsFromCounts(cb, 4);
    CardGroup ga, gb;
    if (!rules.ClassifyGroup(64, a.data(), &ga) || !rules.ClassifyGroup(64, b.data(), &gb))
      continue;
    int ab = rules.CompareGroups(64, a.data(), &ga, b.data(), &gb);
    int ba = rules.CompareGroups(64, b.data(), &gb, a.data(), &ga);
    // An answer of -2 has no opposite and must come back both ways; other answers must change
    // sign, 1 against -1 and 0 against 0.
    ASSERT_EQ(ab == -2 ? -2 : -ab, ba) << testutil::CountsText(ca.data()) << "vs " << testutil::CountsText(cb.data());
    nCompared++;
  }
  // Pairs with an unclassified group are skipped, so the bound makes sure that enough were left to
  // compare.
  EXPECT_GT(nCompared, 2000);
}

}  // namespace
