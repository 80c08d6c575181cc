// Deck, deal and hands; turns and the time-out play.
#include <gtest/gtest.h>

#include <cstring>

#include "GameDriver.h"
#include "LogicTestUtil.h"

using testutil::Cards;

namespace {

// The game's card table with other option bits: least winning bid 400, most bid 0, default 100.
struct BidTable : CCardTableLogic {
  // Fixes everything but the option bits, so two cases with the same bids can differ only through
  // their rule.
  explicit BidTable(int nOptions)
      : CCardTableLogic(-1, -1, 1, 4, nOptions, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400, 0,
                        100)
  {
  }
};

// Each case feeds its bids to a new table until HandleBid reports the end, then compares the
// number of bids taken, the winning value and the chair that goes first.
TEST(Bidding, EachOptionBitEndsTheBiddingByItsRule)
{
  struct Bid {
    int chair, pass, value;
  };
  struct Case {
    int options;
    std::vector<Bid> bids;
    int overAfter;  // bids until the bidding ends, 0 for never
    // A firstChair of -1 means the case doesn't check the chair, as when all four pass and the
    // default of 100 stands.
    int value, firstChair;
  };
  const int kGame = TABLE_OPTION_NO_2_IN_RUNS;
  const int kRound = kGame | TABLE_OPTION_BIDS_END_AFTER_ROUND;
  const int kLowest = kGame | TABLE_OPTION_LOWEST_BID_WINS;
  // The cases come in contrasting groups. A bid of 400 ends the bidding at once, while a full
  // round up to 300 leaves it open unless the round bit is set. A bid of 0 ends it only with the
  // lowest-bid bit. In the last case the pass carries value 0 but doesn't count as a bid, so 50
  // from chair 3 wins.
  const Case cases[] = {
      {kGame, {{0, 0, 200}, {3, 1, 0}, {2, 0, 400}}, 3, 400, 2},
      {kGame, {{0, 0, 200}, {3, 1, 0}, {2, 0, 300}, {1, 1, 0}}, 0, 0, 0},
      // After a round the highest bid wins, the last of equal bids.
      {kRound, {{0, 0, 200}, {3, 1, 0}, {2, 0, 300}, {1, 0, 300}}, 4, 300, 1},
      {kRound, {{0, 1, 0}, {3, 1, 0}, {2, 1, 0}, {1, 1, 0}}, 4, 100, -1},
      // The lowest bid wins: a bid at or below the most bid ends it at once.
      {kLowest, {{0, 0, 200}, {3, 0, 0}}, 2, 0, 3},
      {kGame, {{0, 0, 200}, {3, 0, 0}}, 0, 0, 0},
      {kLowest | TABLE_OPTION_BIDS_END_AFTER_ROUND, {{0, 0, 200}, {3, 0, 50}, {2, 0, 80}, {1, 1, 0}}, 4, 50, 3},
  };
  for (const Case& c : cases) {
    BidTable t(c.options);
    int nOverAt = 0;
    // Stops at the bid that ended the bidding, so nOverAt is a count of bids starting from 1 and
    // stays 0 if none did.
    for (size_t i = 0; i < c.bids.size() && !nOverAt; i++) {
      BidRecord b = {c.bids[i].chair, c.bids[i].pass, c.bids[i].value, {}};
      int bOver = 0;
      EXPECT_EQ(t.HandleBid(&b, &bOver), 1);
      if (bOver)
        nOverAt = int(i) + 1;
    }
    EXPECT_EQ(nOverAt, c.overAfter) << "options " << c.options << ", case " << &c - cases;
    if (c.overAfter) {
      EXPECT_EQ(t.GetBidValue(), c.value) << "options " << c.options << ", case " << &c - cases;
      if (c.firstChair >= 0) {
        EXPECT_EQ(t.GetFirstChair(), c.firstChair) << "options " << c.options << ", case " << &c - cases;
      }
    }
  }
}

TEST(CardTable, DealingGivesEveryChairTwentySevenCardsOfACompleteDeck)
{
  testutil::GameTable table(21);
  ASSERT_EQ(table.Start(), 1);
  CPartnerTableLogic& t = table.logic;
  EXPECT_EQ(t.CardsPerChair(), 27);
  EXPECT_TRUE(t.IsDeckComplete());
  // Dealing goes up from the deal-start chair: deck position p goes to (start + p) mod 4.
  for (int p = 0; p < 108; p++)
    ASSERT_EQ(t.GetCardRecords()[p].nOwner, (t.GetDealStartChair() + p) % 4);
  int hand[64];
  t.GetHandCards(0, hand, 64);
  // The chair holds this card once, so a list naming the same id twice must be refused even though
  // each entry alone would match.
  int twice[64];
  FillEmpty(twice, 64);
  twice[0] = twice[1] = hand[0];
  EXPECT_EQ(t.HasCards(0, twice, 64), 0);
  EXPECT_EQ(t.HasCards(0, hand, 64), 1);
  EXPECT_EQ(t.CardPoints(Cards("J")[0]), 10);
  EXPECT_EQ(t.CardPoints(Cards("6")[0]), 5);
  EXPECT_EQ(t.CardPoints(Cards("A")[0]), 10);
  EXPECT_EQ(t.CardPoints(Cards("K")[0]), 0);
}

TEST(CardTable, TurnTimeoutsFollowTheRoomAndTrusteeship)
{
  testutil::GameTable table(22);
  table.settings.Set("FirstThrowTime", 7, 20);
  table.settings.Set("SecondThrowTime", 7, 15);
  ASSERT_EQ(table.Start(), 1);
  CPartnerTableLogic& t = table.logic;
  int c = t.GetCurrentChair();
  // The first throw gets the 20 set above plus 5; once the chair has fewer than its 27 cards, the
  // 15 applies unchanged. Without the 0x100 status, or under trusteeship, the answer is 0.
  EXPECT_EQ(t.GetTurnTimeout(c, 0x100), 25);
  EXPECT_EQ(t.GetTurnTimeout(c, 0), 0);
  t.SetTrustee(c, 1);
  EXPECT_EQ(t.GetTurnTimeout(c, 0x100), 0);
  t.SetTrustee(c, 0);
  // Only the first slot gets a card; the rest must be -1 because RemoveFromHand is given no
  // length.
  int one[64];
  FillEmpty(one, 64);
  t.GetHandCards(c, one, 1);
  t.RemoveFromHand(c, one);
  EXPECT_EQ(t.GetTurnTimeout(c, 0x100), 15);
  t.SetTrustee(-1, 1);  // ignored
}

TEST(TimeoutPlay, ALeadThrowsAndAnAnswerOrAPassFollows)
{
  testutil::GameTable table(23);
  ASSERT_EQ(table.Start(), 1);
  CPartnerTableLogic& t = table.logic;
  int c = t.GetCurrentChair();
  BYTE body[CPartnerTableLogic::THROW_BODY_MAX];
  int code = 0, size = 0;
  ASSERT_EQ(t.OnGameTimer(&code, &size, body), 1);
  EXPECT_TRUE(t.IsTrustee(c));
  EXPECT_EQ(code, CPartnerTableLogic::REQ_THROW_CARDS);
  // The body is read by byte offset: user at 0, chair at 12, type at 80, card count at 100 and the
  // ids from 104. A throw of 5 cards therefore has size 104 + 20 = 124.
  int n, type, user, chair, minus1;
  memcpy(&n, body + 100, 4);
  memcpy(&type, body + 80, 4);
  memcpy(&user, body, 4);
  memcpy(&chair, body + 12, 4);
  memcpy(&minus1, body + 24, 4);
  EXPECT_EQ(size, 104 + 4 * n);
  EXPECT_EQ(user, 1000 + c);
  EXPECT_EQ(chair, c);
  EXPECT_EQ(minus1, -1);
  // Padded with -1 to 64 slots, the length that ClassifyGroup and HasCards are told to read.
  std::vector<int> ids(64, -1);
  memcpy(ids.data(), body + 104, 4 * n);
  CardGroup g;
  EXPECT_EQ(t.ClassifyGroup(64, ids.data(), &g), type);
  EXPECT_TRUE(t.HasCards(c, ids.data(), 64));
  // Put four jokers on the table: the next chair can only pass.
  std::vector<int> jokers = Cards("sj sj BJ BJ");
  t.RecordThrow(c, jokers.data(), CG_JOKER_BOMB);
  // The waiting status makes the next timer call an answer to the recorded throw instead of a new
  // lead.
  t.AddStatus(TS_WAITING);
  t.SetCurrentChair(t.NextChair(c));
  ASSERT_EQ(t.OnGameTimer(&code, &size, body), 1);
  EXPECT_EQ(code, CPartnerTableLogic::REQ_PASS_CARDS);
  EXPECT_EQ(size, 96);
  memcpy(&minus1, body + 24, 4);
  EXPECT_EQ(minus1, -1);
}

TEST(TimeoutPlay, WithoutACurrentChairNothingIsBuilt)
{
  // No game is started on these rules, so there is no chair to play for and the timer call answers
  // 0.
  testutil::WildRules rules;
  BYTE body[CPartnerTableLogic::THROW_BODY_MAX];
  int code = 0, size = 0;
  EXPECT_EQ(rules.OnGameTimer(&code, &size, body), 0);
}

TEST(Turns, ThePartnerTakesTheLeadWhenTheLastThrowerHasFinished)
{
  testutil::GameTable table(24);
  ASSERT_EQ(table.Start(), 1);
  CPartnerTableLogic& t = table.logic;
  int hand[64];
  // Chair 1 empties its hand and is still the last thrower. Turns go down, so after chair 2 the
  // turn would come back to 1; as it has no cards left, the lead goes to the chair opposite, 1 + 2
  // = 3, and bAll reports that all the others passed.
  t.GetHandCards(1, hand, 64);
  t.RemoveFromHand(1, hand);
  t.RecordThrow(1, hand, CG_SINGLE);
  t.AddStatus(TS_WAITING);
  t.SetCurrentChair(2);  // 0, 3 and 2 passed, back at 1
  int bAll = 0;
  EXPECT_EQ(t.NextTurn(&bAll), 3);
  EXPECT_EQ(bAll, 1);
}

}  // namespace
