// The wild-card search and the generic wild tests.
#include <gtest/gtest.h>

#include <cstring>

#include "LogicTestUtil.h"

using testutil::Cards;

namespace {

struct Engine : CThrowTableLogic {
  Engine()
      : CThrowTableLogic(-1, -1, 1, 4, 8, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400, 0, 100)
  {
    const int kinds[2] = {CARD_KIND_BIG_JOKER, CARD_KIND_BIG_JOKER};
    SetWildKinds(kinds, 2);
  }
  // The engine's own suit and rank are placeholders; every real user maps the card ids.
  int CardSuit(int id) override { return ::CardSuit(id); }
  int CardRank(int id) override { return ::CardRank(id); }
};

std::vector<int> Kinds(const char* text)
{
  std::vector<int> ids = Cards(text), kinds(64, 0);
  CardsToKinds(ids.data(), 64, kinds.data());
  return kinds;
}

TEST(WildSearch, TheSearchTriesEveryMissingRank)
{
  testutil::WildRules rules;
  int ranks[64] = {0};
  ranks[1] = ranks[2] = ranks[3] = ranks[4] = 1;  // 3 4 5 6
  int missing[128];
  int n = rules.ListMissingRanks(ranks, 1, missing);
  EXPECT_EQ(n, 9);  // 7 .. 2
  int key = -99;
  EXPECT_EQ(rules.FillWild(1, 1, ranks, missing, n, &key), 1);
  EXPECT_EQ(key, 1);
  // Two wild cards may go to the same rank because it is listed once per missing card.
  int pairs[64] = {0};
  pairs[1] = pairs[2] = 2;
  pairs[3] = 0;
  n = rules.ListMissingRanks(pairs, 2, missing);
  EXPECT_EQ(rules.FillWild(2, 2, pairs, missing, n, &key), 1);
  EXPECT_EQ(key, 1);
  EXPECT_EQ(rules.FillWild(5, 2, pairs, missing, n, &key), 0);
}

TEST(WildSearch, GenericWildTriesKeepToTheirShapes)
{
  Engine e;
  CardGroup g;
  EXPECT_EQ(e.TryWildPair(Kinds("7 BJ").data(), &g), CG_PAIR);
  EXPECT_EQ(g.nWild, 1);
  EXPECT_EQ(g.nKeyRank, 5);
  EXPECT_EQ(e.TryWildTriple(Kinds("7 7 BJ").data(), &g), CG_TRIPLE);
  EXPECT_EQ(e.TryWildBomb(Kinds("7 7 7 BJ").data(), &g, 4), CG_BOMB);
  EXPECT_EQ(e.TryWildBomb(Kinds("7 7 8 BJ").data(), &g, 4), 0);
  // The engine's search answers its last combination (here the 2, which never runs), so only
  // the game's search, which answers whether any combination fit, finds this straight.
  EXPECT_EQ(e.TryWildStraight(Kinds("3 4 5 6 BJ").data(), &g, 5), 0);
  testutil::WildRules rules;
  EXPECT_EQ(rules.TryWildStraight(Kinds("3 4 5 6 BJ").data(), &g, 5), CG_STRAIGHT);
  EXPECT_EQ(g.nKeyRank, 1);
  EXPECT_EQ(e.TryWildStraight(Kinds("3 4 5 6 9 BJ").data(), &g, 5), 0);
  EXPECT_EQ(e.TryWildFullHouse(Kinds("7 7 7 8 BJ").data(), &g), CG_FULL_HOUSE);
  EXPECT_EQ(g.nKeyRank, 5);
  EXPECT_EQ(e.TryWildFullHouse(Kinds("7 7 8 8 BJ").data(), &g), CG_FULL_HOUSE);
  EXPECT_EQ(g.nKeyRank, 5);
  EXPECT_EQ(e.TryWildFullHouse(Kinds("7 7 8 BJ BJ").data(), &g), CG_FULL_HOUSE);
  EXPECT_EQ(g.nKeyRank, 6);
  EXPECT_EQ(e.TryWildPair(Kinds("7 8").data(), &g), 0);
}

TEST(WildSearch, MoreWildCardsThanMissingRanksFormNoRun)
{
  testutil::WildRules rules;
  int ranks[64] = {0};
  for (int r = 1; r <= 12; r++)
    ranks[r] = 1;
  int missing[128];
  int n = rules.ListMissingRanks(ranks, 1, missing);
  EXPECT_EQ(n, 1);  // only the 2 is missing
  int key = 0;
  EXPECT_EQ(rules.FillWild(2, 1, ranks, missing, n, &key), 0);
}

TEST(WildSearch, TheEngineOrderClassifiesWithItsWildSteps)
{
  Engine e;
  CardGroup g;
  std::vector<int> ids = Cards("7 7 7 BJ");
  EXPECT_EQ(e.ClassifyGroup(64, ids.data(), &g), CG_BOMB);
  EXPECT_EQ(g.nWild, 1);
  ids = Cards("3 3 3 4 4 4");
  EXPECT_EQ(e.ClassifyGroup(64, ids.data(), &g), CG_TRIPLE_STRAIGHT);  // the engine takes two ranks
  ids = Cards("5 5 5 7 7");
  EXPECT_EQ(e.ClassifyGroup(64, ids.data(), &g), CG_FULL_HOUSE);
  EXPECT_EQ(g.nKeyRank, 3);
}

}  // namespace
