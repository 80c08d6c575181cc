// The game's classification and comparison, as tables of cases.
#include <gtest/gtest.h>

#include "LogicTestUtil.h"

using testutil::Cards;

namespace {

// Type 0 stands for cards that form no group; the key is then not compared.
struct ClassCase {
  const char* cards;
  int type;
  int key;
};

// Returns the filled group and drops the call's own answer, since the tests read the type from
// nType. The list from Cards has to span the 64 slots passed here.
CardGroup Classify(CPartnerTableLogic& rules, const char* text)
{
  std::vector<int> ids = Cards(text);
  CardGroup g;
  rules.ClassifyGroup(64, ids.data(), &g);
  return g;
}

// Keys are rank indices: the 3 is 1, the A 12, the 2 13, the small joker 15 and the big joker 16.
// A run is keyed by its first rank, a full-house run by the first rank of its triples.
TEST(Classify, BigJokersWildGivesTheGroupsAndKeysOfTheRules)
{
  // Where a big joker fits in several places, the highest run counts: 10 J Q K BJ could start at
  // the 9 but takes the A and keys 8. With 3 to A complete, a joker can only go below the 3, so
  // the start drops to 0 and with two jokers to -1. A small joker is no wild card: it pairs with a
  // big joker at key 15 but spoils a bomb or a run.
  const ClassCase cases[] = {
      {"7", CG_SINGLE, 5},
      {"BJ", CG_SINGLE, 16},
      {"7 7", CG_PAIR, 5},
      {"7 BJ", CG_PAIR, 5},
      {"sj BJ", CG_PAIR, 15},
      {"sj sj", CG_PAIR, 15},
      {"BJ BJ", CG_PAIR, 16},
      {"sj 7", 0, 0},
      {"7 8", 0, 0},
      {"7 7 BJ", CG_TRIPLE, 5},
      {"7 BJ BJ", CG_TRIPLE, 5},
      {"7 7 sj", 0, 0},
      {"7 sj BJ", 0, 0},
      {"3 4 5 6 BJ", CG_STRAIGHT, 1},
      {"3 4 5 6 7", CG_STRAIGHT, 1},
      {"4 5 6 7 8", CG_STRAIGHT, 2},
      {"10 J Q K BJ", CG_STRAIGHT, 8},
      {"10 J Q K A", CG_STRAIGHT, 8},
      {"J Q K A 2", 0, 0},
      {"3 4 5 6 9 BJ", 0, 0},
      {"3 4 5 6 7 8 9 10 J Q K A BJ", CG_STRAIGHT, 0},
      {"3 4 5 6 7 8 9 10 J Q K A BJ BJ", CG_STRAIGHT, -1},
      {"3 4 5 6 sj", 0, 0},
      {"3 3 4 4 5 5", CG_PAIR_STRAIGHT, 1},
      {"3 3 4 4 5 BJ", CG_PAIR_STRAIGHT, 1},
      {"Q Q K K BJ BJ", CG_PAIR_STRAIGHT, 10},
      {"3 3 4 4", 0, 0},
      {"3 3 3 4 4 4", 0, 0},
      {"3 3 3 4 4 4 5 5 5", CG_TRIPLE_STRAIGHT, 1},
      {"3 3 3 4 4 4 5 5 BJ", CG_TRIPLE_STRAIGHT, 1},
      {"3 3 3 3", CG_BOMB, 1},
      {"3 3 3 BJ", CG_BOMB, 1},
      {"3 3 BJ BJ", CG_BOMB, 1},
      {"3 3 3 3 5", 0, 0},
      {"3 3 3 3 sj", 0, 0},
      {"7 7 7 7 BJ", CG_BOMB, 5},
      {"2 2 2 2 2 2 2 2 BJ BJ", CG_BOMB, 13},
      {"sj sj BJ", CG_JOKER_BOMB, 16},
      {"sj BJ BJ", CG_JOKER_BOMB, 16},
      {"sj sj BJ BJ", CG_JOKER_BOMB, 17},
      {"3 3 3 3 4 4 4 4 5 5 5 5", CG_BOMB_STRAIGHT, 1},
      {"4 4 4 5 5 5 5 6 6 6 6 BJ", CG_BOMB_STRAIGHT, 2},
      {"3 3 3 3 3 4 4 4 4 4 5 5 5 5 BJ", CG_BOMB_STRAIGHT, 1},
      {"Q Q Q Q K K K K A A A BJ", CG_BOMB_STRAIGHT, 10},
      {"K K K K A A A A 2 2 2 2", 0, 0},
      {"3 3 3 3 4 4 4 4", 0, 0},
      {"3 3 3 4 4 4 5 5 5 7 7 8 8 9 9", CG_FULL_HOUSE_STRAIGHT, 1},
      {"3 3 4 4 5 5 7 7 7 8 8 8 9 9 9", CG_FULL_HOUSE_STRAIGHT, 5},
      {"3 3 3 4 4 4 5 5 BJ 7 7 8 8 9 BJ", CG_FULL_HOUSE_STRAIGHT, 1},
      {"3 3 3 4 4 4 5 5 5 6 6 7 7", 0, 0},
      {"3 3 3 4 4", 0, 0},
  };
  testutil::WildRules rules;
  for (const ClassCase& c : cases) {
    CardGroup g = Classify(rules, c.cards);
    EXPECT_EQ(g.nType, c.type) << c.cards;
    if (c.type) {
      EXPECT_EQ(g.nKeyRank, c.key) << c.cards;
    }
  }
}

TEST(Classify, WithoutWildCardsTheTestsAreExact)
{
  // Here a big joker is just itself: two of them still pair, but one no longer completes a pair,
  // run or bomb. Three jokers are no group, while all four remain a bomb with key 17.
  const ClassCase cases[] = {
      {"7 BJ", 0, 0},
      {"sj BJ", 0, 0},
      {"BJ BJ", CG_PAIR, 16},
      {"7 7 BJ", 0, 0},
      {"3 4 5 6 BJ", 0, 0},
      {"3 4 5 6 7", CG_STRAIGHT, 1},
      {"10 J Q K A", CG_STRAIGHT, 8},
      {"J Q K A 2", 0, 0},
      {"A 2 3 4 5", 0, 0},
      {"Q Q K K A A 2 2", 0, 0},
      {"3 3 3 3", CG_BOMB, 1},
      {"3 3 3 3 5", 0, 0},
      {"3 3 3 BJ", 0, 0},
      {"sj sj BJ", 0, 0},
      {"sj sj BJ BJ", CG_JOKER_BOMB, 17},
      {"3 3 3 3 4 4 4 4 5 5 5 5", CG_BOMB_STRAIGHT, 1},
      {"3 3 3 3 3 3 3 3 4 4 4 4 4 4 4 4", 0, 0},
      {"3 3 3 4 4 4 5 5 5 7 7 8 8 9 9", CG_FULL_HOUSE_STRAIGHT, 1},
  };
  testutil::PlainRules rules;
  for (const ClassCase& c : cases) {
    CardGroup g = Classify(rules, c.cards);
    EXPECT_EQ(g.nType, c.type) << c.cards;
    if (c.type) {
      EXPECT_EQ(g.nKeyRank, c.key) << c.cards;
    }
  }
}

// Each case builds its own rules from its option bits, and the refused hands show that a bit opens
// nothing beyond its own groups.
TEST(Classify, EachOptionBitOfTheEngineAdmitsItsGroupsAndNoOthers)
{
  struct OptionCase {
    int options;
    const char* cards;
    int type;
    int key;
  };
  const int kGame = TABLE_OPTION_NO_2_IN_RUNS;
  // Low runs are keyed below the 3 without using 0: the 2 counts as -1 and the A as -2, so A 2 3 4
  // 5 keys -2. The low bit doesn't let a 2 follow the A at the top, hence J Q K A 2 stays refused.
  // A bomb with an extra card keeps the key of its four equal cards.
  const OptionCase cases[] = {
      // Without the game's bit a 2 may end a run.
      {0, "J Q K A 2", CG_STRAIGHT, 9},
      {0, "Q Q K K A A 2 2", CG_PAIR_STRAIGHT, 10},
      {0, "A 2 3 4 5", 0, 0},
      // Low runs: the 2, or the A and the 2, stand below the 3.
      {kGame | TABLE_OPTION_LOW_RUNS, "A 2 3 4 5", CG_STRAIGHT, -2},
      {kGame | TABLE_OPTION_LOW_RUNS, "2 3 4 5 6", CG_STRAIGHT, -1},
      {kGame | TABLE_OPTION_LOW_RUNS, "A 2 4 5 6", 0, 0},
      {kGame | TABLE_OPTION_LOW_RUNS, "J Q K A 2", 0, 0},
      // A bomb may carry one card more, never two.
      {kGame | TABLE_OPTION_BOMB_PLUS_ONE, "3 3 3 3 5", CG_BOMB, 1},
      {kGame | TABLE_OPTION_BOMB_PLUS_ONE, "3 3 3 3 5 6", 0, 0},
      {kGame | TABLE_OPTION_BOMB_PLUS_ONE, "J Q K A 2", 0, 0},
  };
  for (const OptionCase& c : cases) {
    testutil::PlainRules rules(c.options);
    CardGroup g = Classify(rules, c.cards);
    EXPECT_EQ(g.nType, c.type) << c.cards << " with options " << c.options;
    if (c.type) {
      EXPECT_EQ(g.nKeyRank, c.key) << c.cards << " with options " << c.options;
    }
  }
}

// ClassifyGroup leaves nWild at 0 even when a big joker fills in, so code that needs the mark
// can't rely on it there; calling the search directly sets it.
TEST(Classify, OnlyTheBombRunSearchMarksAGroupAsMadeWithWild)
{
  testutil::WildRules rules;
  EXPECT_EQ(Classify(rules, "7 BJ").nWild, 0);
  EXPECT_EQ(Classify(rules, "3 4 5 6 BJ").nWild, 0);
  // The search itself places the wild card and keys with the filled run.
  std::vector<int> ids = Cards("4 4 4 5 5 5 5 6 6 6 6 BJ");
  // The search works on counts per kind, not on ids, so the cards are folded first. It looks for 3
  // ranks of 4 cards: the joker becomes the fourth 4, and the run keys 2, the index of the 4.
  int kinds[64] = {0};
  CardsToKinds(ids.data(), 64, kinds);
  CardGroup g;
  EXPECT_EQ(rules.TryWildBombStraight(kinds, &g, 3, 4), CG_BOMB_STRAIGHT);
  EXPECT_EQ(g.nWild, 1);
  EXPECT_EQ(g.nKeyRank, 2);
}

// The answer is seen from a: 1 when a beats b, -1 when b beats a, 0 when they are equal and -2
// when their shapes can't be compared.
struct CompareCase {
  const char* a;
  const char* b;
  int answer;
};

// Strength decides first; at equal strength the group with fewer cards wins, so at 8 the order is
// 16 cards, 15 cards, 8 cards. Four jokers are the exception: they have only 4 cards but stand
// lowest at strength 7.
TEST(Compare, TheBombLadderHoldsInBothDirections)
{
  // Weakest first; every group beats each one before it.
  const char* ladder[] = {
      "2",                                // a single 2 (no bomb)
      "3 3 3 3",                          // bomb of 4
      "A A A A",                          // bomb of 4, higher key
      "3 3 3 3 3",                        // bomb of 5
      "sj sj BJ",                         // three jokers (6), beat 5-card bombs
      "4 4 4 4 4 4",                      // bomb of 6 beats three jokers
      "sj sj BJ BJ",                      // four jokers (7), lose to every other 7
      "3 3 3 3 4 4 4 4 5 5 5 5",          // bomb run 3 x 4 (12 cards, 7)
      "5 5 5 5 5 5 5",                    // bomb of 7 (fewer cards than the run)
      "3 3 3 3 4 4 4 4 5 5 5 5 6 6 6 6",  // bomb run 4 x 4 (16 cards, 8)
      "3 3 3 3 3 4 4 4 4 4 5 5 5 5 5",    // bomb run 3 x 5 (15 cards, 8)
      "6 6 6 6 6 6 6 6",                  // bomb of 8 (8)
      "2 2 2 2 2 2 2 2 BJ",               // bomb of 9
  };
  testutil::WildRules rules;
  const int n = sizeof(ladder) / sizeof(ladder[0]);
  for (int i = 0; i < n; i++) {
    // Compares all pairs, not just neighbours: 13 steps give 78 pairs, so an order that runs in a
    // circle can't slip through. Each pair is also swapped, and the sign must turn with it.
    for (int j = i + 1; j < n; j++) {
      std::vector<int> lo = Cards(ladder[i]), hi = Cards(ladder[j]);
      CardGroup gl = Classify(rules, ladder[i]), gh = Classify(rules, ladder[j]);
      EXPECT_EQ(rules.CompareGroups(64, hi.data(), &gh, lo.data(), &gl), 1) << ladder[j] << " over " << ladder[i];
      EXPECT_EQ(rules.CompareGroups(64, lo.data(), &gl, hi.data(), &gh), -1) << ladder[i] << " under " << ladder[j];
    }
  }
}

TEST(Compare, ShapesCompareByKeyAndRefuseOtherShapes)
{
  // Length is part of a run's shape: five cards against six give -2 even though both are
  // straights. A bomb beats a run of any length shown here, whatever the keys. A pair filled by a
  // big joker equals the natural one, and sj BJ equals sj sj because both key 15.
  const CompareCase cases[] = {
      {"5 5", "7 7", -1},
      {"7 7", "5 5", 1},
      {"7 7", "7 BJ", 0},
      {"5 5", "7 7 7", -2},
      {"3 4 5 6 7", "4 5 6 7 8", -1},
      {"3 4 5 6 7", "4 5 6 7 8 9", -2},
      {"3 3 3 3", "3 4 5 6 7 8 9 10", 1},
      {"sj", "BJ", -1},
      {"2", "sj", -1},
      {"sj sj", "sj BJ", 0},
  };
  testutil::WildRules rules;
  for (const CompareCase& c : cases) {
    std::vector<int> a = Cards(c.a), b = Cards(c.b);
    CardGroup ga = Classify(rules, c.a), gb = Classify(rules, c.b);
    EXPECT_EQ(rules.CompareGroups(64, a.data(), &ga, b.data(), &gb), c.answer) << c.a << " vs " << c.b;
  }
}

TEST(Compare, WithoutWildCardsBombsRankByKindThenSize)
{
  // Without wild cards the kind comes before the size: a 12-card bomb run beats a bomb of 8, and
  // four jokers beat that run, both the reverse of the wild ladder. Within plain bombs more cards
  // win first, then the higher rank, so five 3s beat four 4s.
  const CompareCase cases[] = {
      {"3 3 3 3 3", "4 4 4 4", 1},
      {"4 4 4 4", "3 3 3 3", 1},
      {"3 3 3 3 4 4 4 4 5 5 5 5", "2 2 2 2 2 2 2 2", 1},
      {"sj sj BJ BJ", "3 3 3 3 4 4 4 4 5 5 5 5", 1},
      {"3 3 3 3", "A", 1},
      {"5 5", "5 5 5", -2},
  };
  testutil::PlainRules rules;
  for (const CompareCase& c : cases) {
    std::vector<int> a = Cards(c.a), b = Cards(c.b);
    CardGroup ga = Classify(rules, c.a), gb = Classify(rules, c.b);
    EXPECT_EQ(rules.CompareGroups(64, a.data(), &ga, b.data(), &gb), c.answer) << c.a << " vs " << c.b;
  }
}

// A plain bomb's strength is its size, and a group that is no bomb gets 0. For bomb runs the
// function sees only the total: 20 cards give 9 whether they are 5 ranks of 4 or 4 ranks of 5.
TEST(Compare, BombStrengthFollowsTheTableByTotalCards)
{
  EXPECT_EQ(CPartnerTableLogic::BombStrength(CG_JOKER_BOMB, 4), 7);
  EXPECT_EQ(CPartnerTableLogic::BombStrength(CG_JOKER_BOMB, 3), 6);
  EXPECT_EQ(CPartnerTableLogic::BombStrength(CG_BOMB, 6), 6);
  const int totals[][2] = {{12, 7}, {16, 8}, {20, 9}, {15, 8}, {25, 10}, {18, 9}, {24, 10}, {30, 11}, {21, 8}};
  for (const auto& t : totals)
    EXPECT_EQ(CPartnerTableLogic::BombStrength(CG_BOMB_STRAIGHT, t[0]), t[1]) << t[0];
  EXPECT_EQ(CPartnerTableLogic::BombStrength(CG_PAIR, 2), 0);
}

TEST(Validate, AThrowMustMatchItsTypeBeatTheTableAndListNoCardTwice)
{
  testutil::WildRules rules;
  // On success the thrown ids are copied here; on a refusal for the wrong type the first slot is
  // -1, so a caller can't pick up the rejected cards.
  int out[64];
  std::vector<int> pair = Cards("7 7");
  EXPECT_EQ(rules.ValidatThrow(0, pair.data(), 2, CG_PAIR, out), 1);
  EXPECT_EQ(out[0], pair[0]);
  EXPECT_EQ(rules.ValidatThrow(0, pair.data(), 2, CG_TRIPLE, out), 0);
  EXPECT_EQ(out[0], -1);
  // By rank this still looks like a pair of 7s, so the refusal has to come from the repeated id.
  std::vector<int> twice = pair;
  twice[1] = twice[0];
  EXPECT_EQ(rules.ValidatThrow(0, twice.data(), 2, CG_PAIR, out), 0);
  // With a pair of 9s on the table, 7s no longer beat it.
  std::vector<int> nines = Cards("9 9");
  // The recorded throw and the waiting status together make the next throw an answer; the same 7s
  // that passed above now fail with key 5 against 7, while the aces pass with 12.
  rules.RecordThrow(1, nines.data(), CG_PAIR);
  rules.AddStatus(TS_WAITING);
  EXPECT_EQ(rules.ValidatThrow(0, pair.data(), 2, CG_PAIR, out), 0);
  std::vector<int> aces = Cards("A A");
  EXPECT_EQ(rules.ValidatThrow(0, aces.data(), 2, CG_PAIR, out), 1);
}

}  // namespace
