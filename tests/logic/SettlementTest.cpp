// Settlement: fees, capped losses, the no-gain guard and loss relief.
#include <gtest/gtest.h>

#include <cstring>

#include "logic/CTableLogic.h"

namespace {

// Settlement is tested here as plain arithmetic on arrays with one entry per chair, with no
// players seated and no game started. SettleTable opens the settings array, so a test writes just
// the words its rule reads and then calls one settlement step. The steps work in place: they
// change results and write fees in the arrays passed in, so a case that must start clean brings
// its own arrays.
struct SettleTable : CTableLogic {
  explicit SettleTable(int nOptions = 8) : CTableLogic(-1, -1, 1, 4, nOptions, 0, 3) {}
  void Set(int word, int value) { m_nGameSettings[word] = value; }
};

TEST(Settlement, ModeSixTakesAFeeByTheAmountWon)
{
  SettleTable t;
  t.Set(GS_SETTLE_MODE, 6);
  t.Set(GS_FEE_RATE, 1);
  int results[8] = {100, 250, -150, -200}, fees[8] = {0};
  // The return value is the sum of the fees. The win of 100 pays nothing, the win of 250 pays 2
  // and drops to 248, and the losers add nothing.
  EXPECT_EQ(t.TakeFee(results, fees), 2);
  EXPECT_EQ(fees[0], 0);
  EXPECT_EQ(fees[1], 2);
  EXPECT_EQ(results[1], 248);
  // Above 10000 the fee is multiplied, never above five per hundred.
  int big[8] = {20000, -20000}, bigFees[8] = {0};
  t.Set(GS_FEE_RATE, 3);
  t.TakeFee(big, bigFees);
  // The cap of 5 * 200 = 1000 lies above 600, so it does not bite here.
  EXPECT_EQ(bigFees[0], 600);  // 3 * 200 * ceil(1.0) = 600, cap 5 * 200
}

TEST(Settlement, ZeroIfNoGainClearsResultsThatCreateSilver)
{
  SettleTable t;
  int results[8] = {10, -5}, fees[8] = {0};
  // 10 - 5 leaves 5 silver that nobody paid, so the loser's entry is cleared along with the
  // winner's. The balanced pair below sums to 0 and stays as it is.
  EXPECT_EQ(t.ZeroIfNoGain(results, fees, 0), 0);
  EXPECT_EQ(results[0], 0);
  EXPECT_EQ(results[1], 0);
  int balanced[8] = {10, -10}, fees2[8] = {0};
  EXPECT_EQ(t.ZeroIfNoGain(balanced, fees2, 0), 1);
  EXPECT_EQ(balanced[0], 10);
}

TEST(Settlement, CappedLossIsTakenFromTheWinnersInProportion)
{
  SettleTable t(TABLE_OPTION_NO_2_IN_RUNS | TABLE_OPTION_CAP_AT_OWN_HOLDING);
  int holdings[8] = {1000, 1000, 30, 1000};
  int results[8] = {30, 20, -50, 0};
  t.CapLosses(holdings, results);
  // Chair 2 holds 30 and cannot pay 50. The missing 20 is cut from the winners by their share of
  // 50, and 18 + 12 again equals the 30 paid.
  EXPECT_EQ(results[2], -30);
  EXPECT_EQ(results[0], 18);  // 30 - ceil(20 * 30 / 50)
  EXPECT_EQ(results[1], 12);  // 20 - ceil(20 * 20 / 50)
  // With the option a loser holding more than the smallest holding at the table loses it all.
  int rich[8] = {50, 0, 0, -50};
  t.CapLosses(holdings, rich);
  EXPECT_EQ(rich[3], -50);
  EXPECT_EQ(rich[0], 50);
  // Without the option every loser is capped at the smallest holding at the table.
  SettleTable u;
  int h2[8] = {1000, 1000, 30, 1000};
  int r2[8] = {50, 0, 0, -50};
  u.CapLosses(h2, r2);
  EXPECT_EQ(r2[3], -30);
  EXPECT_EQ(r2[0], 30);
}

TEST(Settlement, OnlyWithTheLimitOptionASilverResultAtTheLimitIsReported)
{
  BYTE end[336] = {};
  int result = 500;
  // The results start at byte 320 with four bytes per chair, so this is chair 2's.
  memcpy(end + 320 + 4 * 2, &result, sizeof result);
  for (int options : {int(TABLE_OPTION_NO_2_IN_RUNS), TABLE_OPTION_NO_2_IN_RUNS | TABLE_OPTION_RESULT_LIMIT}) {
    SettleTable t(options);
    t.Set(GS_LIMIT, 500);
    EXPECT_EQ(t.AnyAboveLimit(end, sizeof end) != 0, (options & TABLE_OPTION_RESULT_LIMIT) != 0) << options;
    // One above the result is enough to silence the report, so the limit itself counts as reached.
    t.Set(GS_LIMIT, 501);
    EXPECT_EQ(t.AnyAboveLimit(end, sizeof end), 0) << options;
  }
}

TEST(Settlement, FeesFromHoldingsByModesSevenToNine)
{
  SettleTable t;
  int holdings[8] = {500, 40, 1000, 2000}, capped[8], results[8] = {0}, fees[8] = {0};
  t.Set(GS_SETTLE_MODE, 7);
  t.Set(GS_FIXED_FEE, 50);
  // Chair 1 holds 40, less than the fixed fee of 50, so it pays all it has and is left with 0.
  EXPECT_EQ(t.ComputeFee(holdings, capped, results, fees), 50 + 40 + 50 + 50);
  EXPECT_EQ(capped[1], 0);
  int f9[8] = {0};
  t.Set(GS_SETTLE_MODE, 9);
  t.Set(GS_FEE_PER_10000, 100);
  t.Set(GS_FEE_THRESHOLD, 1000);
  // 100 per 10000 takes 10 from 1000 and 20 from 2000. A holding equal to the threshold pays,
  // while 500 and 40 lie below it and pay nothing.
  EXPECT_EQ(t.ComputeFee(holdings, capped, results, f9), 10 + 20);
  EXPECT_EQ(f9[0], 0);
}

TEST(Settlement, LossReliefShrinksALossAtLeastByOne)
{
  SettleTable t;
  const ReliefTable* r = t.GetReliefTable();
  EXPECT_EQ(r->nChance, 55);
  EXPECT_EQ(r->nWeights[0] + r->nWeights[1] + r->nWeights[2], 100);
  for (int seed = 0; seed < 50; seed++) {
    GameSrand(seed);
    // The relief is random, so fifty fixed seeds give repeatable draws. A loss may stay whole or
    // shrink to 0, but must not grow or turn into a gain.
    int v = t.RandomLossRelief(-3);
    EXPECT_TRUE(v == -3 || v == -2 || v == -1 || v == 0) << v;
  }
}

}  // namespace
