// Whole games played by four robots on seeded deals, checked move by move, and the golden table
// of game signatures.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstring>

#include "GameDriver.h"

namespace {

TEST(GameFlow, RandomSeededGamesKeepEveryRule)
{
  for (uint64_t seed = 1; seed <= 60; seed++) {
    testutil::GameTable table(seed);
    ASSERT_EQ(table.Start(), 1);
    // The first lead belongs to the owner of the card dealt at position 54.
    const CardRecord& reveal = table.logic.GetCardRecords()[54];
    EXPECT_EQ(table.logic.GetFirstLeadChair(), reveal.nOwner);
    EXPECT_EQ(table.logic.GetCurrentChair(), reveal.nOwner);
    EXPECT_EQ(table.logic.GetRevealCardOfGame(), reveal.nCardID);
    for (int c = 0; c < 4; c++)
      EXPECT_EQ(table.logic.CardsInHand(c), 27);
    EXPECT_TRUE(table.logic.IsDeckComplete());
    testutil::PlayedGame g = table.Play();
    ASSERT_EQ(g.error, "") << "seed " << seed;
    int nScores = 0, nBonus = 0, nSilver = 0;
    for (int c = 0; c < 4; c++) {
      nScores += g.end.nScoreResults[c];
      nSilver += g.end.nSilverResults[c];
      nBonus += g.end.nBombBonus[c];
    }
    EXPECT_EQ(nScores, 0) << "seed " << seed;
    EXPECT_EQ(nBonus, 0) << "seed " << seed;
    EXPECT_LE(nSilver, 0) << "seed " << seed;  // zero, or less after a capped loss rounded up
    EXPECT_EQ(g.end.nFirstFinisher, g.finishOrder[0]);
    EXPECT_NE(g.end.nResultFlags & GAME_RESULT_OVER, 0);
    // Each chair gets the first finisher's multiplier times the finish factor, signed by side,
    // plus its bomb bonus (score stake 1).
    int nWinTeam = g.finishOrder[0] % 2;
    int F =
        (g.end.nResultFlags & GAME_RESULT_FIRST_SECOND) ? 4 : ((g.end.nResultFlags & GAME_RESULT_FIRST_THIRD) ? 2 : 1);
    bool bCapped = false;
    for (int c = 0; c < 4; c++) {
      int sign = c % 2 == nWinTeam ? 1 : -1;
      EXPECT_EQ(g.end.nScoreResults[c], sign * g.end.nMultiplier * F + g.end.nBombBonus[c]) << "seed " << seed;
      bCapped |= (long long)g.end.nSilverStake * g.end.nScoreResults[c] < -g.end.nSilverBefore[c];
    }
    // Silver follows the scores unless a loss reached the loser's holding (then it is capped).
    for (int c = 0; c < 4; c++) {
      if (!bCapped) {
        EXPECT_EQ(g.end.nSilverResults[c], g.end.nSilverStake * g.end.nScoreResults[c]) << "seed " << seed;
      }
      EXPECT_GE(g.end.nSilverResults[c], -g.end.nSilverBefore[c]) << "seed " << seed;
    }
  }
}

TEST(GameFlow, ConsecutiveGamesPassTheDealAndTheLeadOn)
{
  testutil::GameTable table(99);
  for (int game = 0; game < 4; game++) {
    ASSERT_EQ(table.Start(), 1);
    int nBout = table.logic.GetBoutNumber();
    EXPECT_EQ(nBout, game + 1);
    testutil::PlayedGame g = table.Play();
    ASSERT_EQ(g.error, "");
    int nFlags = table.logic.GetResultFlags();
    GameEndInfo end = g.end;
    table.logic.FinishGame(&end, sizeof(end));
    // The next deal starts at the first finisher; partners first and second leave the lead open.
    EXPECT_EQ(table.logic.GetDealStartChair(), g.finishOrder[0]);
    EXPECT_EQ(table.logic.GetFirstLeadChair(), (nFlags & GAME_RESULT_FIRST_SECOND) ? -1 : g.finishOrder[0]);
  }
}

TEST(GameFlow, GoldenSignaturesOfSeededGames)
{
  // Changes only when the rules (or the robot) change.
  const struct {
    uint64_t seed;
    uint64_t signature;
  } golden[] = {
#include "GoldenGames.inc"
  };
  for (const auto& row : golden) {
    testutil::GameTable table(row.seed);
    ASSERT_EQ(table.Start(), 1);
    testutil::PlayedGame g = table.Play();
    ASSERT_EQ(g.error, "");
    EXPECT_EQ(g.Signature(), row.signature) << "seed " << row.seed << ": 0x" << std::hex << g.Signature();
  }
}

}  // namespace
