// Seats, turns, teams and the game start of the table levels.
#include <gtest/gtest.h>

#include "LogicTestUtil.h"

namespace {

// The tests seat heap-allocated players from this helper, whose defaults pass the silver and score
// checks, and then change one value to reach one refusal. StartGame answers 1 or an error code,
// names the offending chair through its pointer argument, and must finish its checks before it
// counts a bout for the table or a player. The remaining tests cover turn order, chair bounds,
// option and flag checks, and the removal of players.
CTableUser* NewUser(int id, int score = 100, int silver = 10000)
{
  CTableUser* u = new CTableUser;
  u->m_nUserID = id;
  u->m_nScore = score;
  u->m_nSilver = silver;
  return u;
}

TEST(TableLogic, ChairsTurnToTheNextLowerNumber)
{
  CTableLogic t(-1, -1, 1, 4, 8, 0, 3);
  // With four chairs the turn runs 0, 3, 2, 1, so chair 0 wraps to 3 and PrevChair leads from 3
  // back to 0.
  EXPECT_EQ(t.NextChair(0), 3);
  EXPECT_EQ(t.NextChair(3), 2);
  EXPECT_EQ(t.PrevChair(3), 0);
  EXPECT_FALSE(t.IsValidChair(4));
  EXPECT_FALSE(t.IsValidChair(-1));
  // Chairs outside the table must be ignored. The loop reads eight states, beyond the four valid
  // chairs, to catch a write that landed next to them.
  t.SetChairFlag2(-1);
  t.SetChairFlag2(4);
  for (int c = 0; c < 8; c++)
    EXPECT_EQ(t.GetChairState(c), 0u);
}

TEST(TableLogic, StartGameRefusesAnEmptyChairAndChangesNothing)
{
  CTableLogic t(-1, -1, 1, 4, 8, 0, 3);
  t.SeatPlayer(0, NewUser(1));
  t.SeatPlayer(1, NewUser(2));
  t.SeatPlayer(3, NewUser(4));
  GameStartSettings s = {};
  // -5 is no chair number, so the 2 read back must have been written by StartGame.
  int nChair = -5;
  EXPECT_EQ(t.StartGame(&nChair, &s), START_ERR_EMPTY_CHAIR);
  EXPECT_EQ(nChair, 2);
  EXPECT_EQ(t.GetBoutNumber(), 0);
  EXPECT_EQ(t.GetStatus(), 0u);
  EXPECT_EQ(t.GetChairUser(0)->m_nBouts, 0);
}

TEST(TableLogic, StartGameChecksSilverScoreAndBoutsBeforeChangingAnything)
{
  // Chair 1 alone departs from the good values, so each error must name chair 1. The last case has
  // nothing wrong and starts the game.
  struct Case {
    int silverOfChair1, scoreOfChair1, boutsOfChair1, tableBouts;
    int expect;
  } cases[] = {
      {50, 100, 0, 0, START_ERR_SILVER},
      {10000, -5, 0, 0, START_ERR_SCORE_LOW},
      {10000, 5000, 0, 0, START_ERR_SCORE_HIGH},
      {10000, 100, 3, 0, START_ERR_PLAYER_BOUTS},
      {10000, 100, 0, 1, 1},
  };
  for (const Case& c : cases) {
    CTableLogic t(-1, -1, 1, 4, 8, 0, 3);
    for (int i = 0; i < 4; i++) {
      t.SeatPlayer(i, NewUser(i + 1, i == 1 ? c.scoreOfChair1 : 100, i == 1 ? c.silverOfChair1 : 10000));
      t.SetPlayerFlags(i, 4);
    }
    t.GetChairUser(1)->m_nBouts = c.boutsOfChair1;
    GameStartSettings s = {};
    s.nGame[GS_SILVER_BASE] = 10;
    s.nGame[GS_LEAST_SILVER] = 100;
    s.nGame[GS_LEAST_SCORE] = 0;
    s.nGame[GS_MOST_SCORE] = 1000;
    // A player who has already played 3 bouts is refused at a limit of 3: the limit counts the
    // games allowed.
    s.nPlayerBoutLimit = 3;
    s.nTableBoutLimit = c.tableBouts;
    int nChair = -5;
    EXPECT_EQ(t.StartGame(&nChair, &s), c.expect);
    if (c.expect != 1) {
      EXPECT_EQ(nChair, 1);
      EXPECT_EQ(t.GetBoutNumber(), 0);
      EXPECT_EQ(t.GetChairUser(1)->m_nBouts, c.boutsOfChair1);
    } else {
      EXPECT_EQ(t.GetBoutNumber(), 1);
      EXPECT_TRUE(t.IsPlaying());
      // 10000 / 100 = 100 lies between 2^6 and 2^7, so the factor is 64 and the stake 640.
      EXPECT_EQ(t.GetSilverStake(), 10 * 64);  // base times 2^floor(log2(10000 / 100))
      EXPECT_EQ(strlen(t.GetGameID()), 30u);
      // A second game is beyond the table's limit of one.
      t.FinishGame(nullptr, 0);
      // The first game raised the bout number to 1, which uses up the table limit of 1. It is
      // finished first, so that a running game is not what stands in the way.
      EXPECT_EQ(t.StartGame(&nChair, &s), START_ERR_TABLE_BOUTS);
    }
  }
}

TEST(TableLogic, WithTheNoSilverBaseOptionASilverGameStakesNoSilverAndChecksNoHoldings)
{
  // The cast makes both list elements int, since a braced list needs one common type.
  for (int options : {int(TABLE_OPTION_NO_2_IN_RUNS), TABLE_OPTION_NO_2_IN_RUNS | TABLE_OPTION_NO_SILVER_BASE}) {
    CTableLogic t(-1, -1, 1, 4, options, 0, 3);
    for (int i = 0; i < 4; i++) {
      // Chair 1 holds 50 against a required 100. The same holding is refused with the silver base
      // in force and passes without it, where the stake is 0.
      t.SeatPlayer(i, NewUser(i + 1, 100, i == 1 ? 50 : 10000));
      t.SetPlayerFlags(i, 4);
    }
    GameStartSettings s = {};
    s.nGame[GS_SILVER_BASE] = 10;
    s.nGame[GS_LEAST_SILVER] = 100;
    s.nGame[GS_MOST_SCORE] = 1000;
    int nChair = -5;
    if (options & TABLE_OPTION_NO_SILVER_BASE) {
      EXPECT_EQ(t.StartGame(&nChair, &s), 1);
      EXPECT_EQ(t.GetSilverStake(), 0);
    } else {
      EXPECT_EQ(t.StartGame(&nChair, &s), START_ERR_SILVER);
      EXPECT_EQ(nChair, 1);
    }
  }
}

TEST(TableLogic, TheDepositCheckIsNeededByTheOptionOrByAPlayerFlag)
{
  CTableLogic plain(-1, -1, 1, 4, TABLE_OPTION_NO_2_IN_RUNS, 0, 3);
  EXPECT_FALSE(plain.NeedsDepositCheck());
  // One flagged chair is enough for the whole table, and the flag can be set with nobody seated
  // there.
  plain.SetPlayerFlags(2, 0x100000);
  EXPECT_TRUE(plain.NeedsDepositCheck());
  CTableLogic checked(-1, -1, 1, 4, TABLE_OPTION_NO_2_IN_RUNS | TABLE_OPTION_DEPOSIT_CHECK, 0, 3);
  EXPECT_TRUE(checked.NeedsDepositCheck());
}

TEST(TableLogic, DefaultNamesAndPlayerRemovalWithHostHandOver)
{
  CTableLogic t(-1, -1, 1, 4, 8, 0, 3);
  char name[64];
  // Chair 9 is outside the table and gets the dash in place of a seat sign.
  t.DefaultPlayerName(9, name, sizeof(name));
  EXPECT_STREQ(name, "游戏玩家【-】");
  t.DefaultPlayerName(0, name, sizeof(name));
  EXPECT_STREQ(name, "游戏玩家【甲】");
  CTableUser* a = NewUser(10);
  CTableUser* b = NewUser(11);
  b->m_nHostID = 10;
  t.SeatPlayer(0, a);
  t.SeatPlayer(1, b);
  EXPECT_TRUE(t.IsPlayer(10));
  // Player 11 had player 10 as host. Once 10 leaves, 11 must not point at a player who is gone and
  // becomes its own host.
  EXPECT_EQ(t.RemovePlayer(10, 1), 0);
  EXPECT_EQ(b->m_nHostID, 11);
  EXPECT_FALSE(t.IsPlayer(10));
  EXPECT_EQ(t.RemovePlayer(99, 1), -1);
}

TEST(TableLogic, ChairCounterStopsAtItsLimit)
{
  CTableLogic t(-1, -1, 1, 4, 8, 0, 3);
  EXPECT_EQ(t.IncChairCounter(1), 1);
  EXPECT_EQ(t.IncChairCounter(1), 1);
  EXPECT_EQ(t.IncChairCounter(1), 1);
  EXPECT_EQ(t.IncChairCounter(1), 0);
}

}  // namespace
