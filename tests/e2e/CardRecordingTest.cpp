// The hand-leak check of the end-to-end tests, on made-up recordings: a fair game passes, and each
// way a card can reach the wrong eyes is found.
#include <gtest/gtest.h>

#include <functional>

#include "CardRecording.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/GameRecords.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/GameRecords.h"

namespace {

using testutil::SentRecord;

// Builds a record at table 0 with the whole struct as its body, so as() never has to fill in
// zeros. User ids follow the connection: 4 becomes 1004.
template <class T>
SentRecord Sent(int nConnection, int nChair, bool bLookOn, int nCode, const T& body, bool bReply = false,
                int nResult = 0)
{
  SentRecord r;
  r.nConnection = nConnection;
  r.nUserID = 1000 + nConnection;
  r.nTable = 0;
  r.nChair = nChair;
  r.bLookOn = bLookOn;
  r.bReply = bReply;
  r.nCode = nCode;
  r.nResult = nResult;
  r.body.resize(sizeof(T));
  memcpy(r.body.data(), &body, sizeof(T));
  r.nLength = int(sizeof(T));
  return r;
}

// Chair c holds cards 27c .. 27c+26. Connections 0..3 are the chairs, 4 watches chair 0.
GameStartInfo StartFor(int nChair)
{
  // A negative chair gives a hand of -1, which IsCard rejects; left at zero, the hand would name
  // card 0 27 times.
  GameStartInfo s = {};
  s.nRevealCard = -1;
  for (int i = 0; i < 27; i++)
    s.nHand[i] = nChair < 0 ? -1 : 27 * nChair + i;
  return s;
}

// The five start records make one game. The first four stand at the index of their chair, so a
// case can replace v[1] to change what chair 1 is dealt.
std::vector<SentRecord> Deal()
{
  std::vector<SentRecord> v;
  for (int c = 0; c < 4; c++)
    v.push_back(Sent(c, c, false, GN_GAME_START, StartFor(c)));
  v.push_back(Sent(4, 0, true, GN_GAME_START, StartFor(-1)));
  return v;
}

// Connection 4 goes out as the watcher of chair 0, the others as players of their own chair.
void ToAll(std::vector<SentRecord>& v, int nCode, const auto& body)
{
  for (int c = 0; c < 5; c++)
    v.push_back(Sent(c, c == 4 ? 0 : c, c == 4, nCode, body));
}

// The unused places are -1 so that they name no card; nCount limits the reading to the first.
CardsThrownNotify Throw(int nChair, int nCard)
{
  CardsThrownNotify n = {};
  n.nChair = nChair;
  n.nCount = 1;
  for (int& id : n.nCards)
    id = -1;
  n.nCards[0] = nCard;
  return n;
}

ShowCardsNotify Show(int nChair)
{
  ShowCardsNotify n = {};
  n.nChair = nChair;
  n.nCount = 27;
  for (int i = 0; i < 27; i++)
    n.nCards[i] = 27 * nChair + i;
  return n;
}

// 1004 is the user id that Sent gives connection 4. The check itself goes by the record's
// connection and by nChair.
LookCardsAnswerNotify Answer(bool bAllowed)
{
  LookCardsAnswerNotify n = {};
  n.nChair = 0;
  n.nWatcherUserID = 1004;
  n.bAllowed = bAllowed;
  return n;
}

// The same hands as dealt, including cards a case has thrown; claiming a card again for its own
// chair is no conflict.
GameEndInfo End()
{
  GameEndInfo e = {};
  for (int c = 0; c < 4; c++)
    for (int i = 0; i < 27; i++)
      e.nHands[c][i] = 27 * c + i;
  return e;
}

// nChair must be 0 to 3, as it indexes nCardsLeft. For chair 1 the partner is chair 3, so the
// partner cards are 81 to 107, and nOwnLeft decides whether chair 1 may see them.
GameTableInfo TableRecord(int nChair, int nOwnLeft, bool bPartner)
{
  GameTableInfo t = {};
  t.start = StartFor(nChair);
  for (int& id : t.nLastCards)
    id = -1;
  for (int& n : t.nCardsLeft)
    n = 27;
  t.nCardsLeft[nChair] = nOwnLeft;
  for (int i = 0; i < 27; i++)
    t.nPartnerCards[i] = bPartner ? 27 * ((nChair + 2) % 4) + i : -1;
  return t;
}

TEST(CardRecording, AFairGamePassesAndEachWayACardReachesTheWrongEyesIsFound)
{
  struct Case {
    const char* name;
    std::function<void(std::vector<SentRecord>&)> play;
    size_t nLeaks;
  };
  const Case cases[] = {
      {"thrown cards, an allowed watcher, the end for all",
       [](auto& v) {
         // Card 30 lies in chair 1's range of 27 to 53, so the throw agrees with the deal.
         ToAll(v, GN_CARDS_THROWN, Throw(1, 30));
         v.push_back(Sent(4, 0, true, GN_LOOK_CARDS_ANSWER, Answer(true)));
         v.push_back(Sent(4, 0, true, GN_SHOW_CARDS, Show(0)));
         // The check does not read the body of a reveal, only what follows it: here each
         // connection's next record is its end record.
         ToAll(v, GN_REVEAL_CARDS, Show(2));
         ToAll(v, GN_GAME_END, End());
       },
       0},
      {"a start record with another chair's card",
       [](auto& v) {
         GameStartInfo s = StartFor(1);
         // Card 60 is dealt to chair 2 as well. Chair 1's record comes first and keeps the card,
         // so chair 2's claim gives one text, and connection 2 being sent a card now counted as
         // chair 1's gives the other.
         s.nHand[5] = 60;
         v[1] = Sent(1, 1, false, GN_GAME_START, s);
       },
       2},  // the card is claimed twice, and chair 1 holds chair 2's card
      {"a hand shown to a watcher nobody allowed",
       [](auto& v) { v.push_back(Sent(4, 0, true, GN_SHOW_CARDS, Show(0))); }, 27},
      {"a hand shown after the player refused",
       [](auto& v) {
         v.push_back(Sent(4, 0, true, GN_LOOK_CARDS_ANSWER, Answer(false)));
         v.push_back(Sent(4, 0, true, GN_SHOW_CARDS, Show(0)));
       },
       27},
      {"a watcher allowed for chair 0 shown chair 1",
       [](auto& v) {
         // The permission covers chair 0 only; cards 27 to 53 belong to chair 1, so each of the 27
         // is reported.
         v.push_back(Sent(4, 0, true, GN_LOOK_CARDS_ANSWER, Answer(true)));
         v.push_back(Sent(4, 0, true, GN_SHOW_CARDS, Show(1)));
       },
       27},
      {"a player shown another hand", [](auto& v) { v.push_back(Sent(2, 2, false, GN_SHOW_CARDS, Show(3))); }, 27},
      {"the partner's cards while the own hand still holds some",
       [](auto& v) { v.push_back(Sent(1, 1, false, GR_GET_TABLE_INFO, TableRecord(1, 5, true), true, GR_RESULT_OK)); },
       27},
      {"the partner's cards once the own hand is empty",
       [](auto& v) { v.push_back(Sent(1, 1, false, GR_GET_TABLE_INFO, TableRecord(1, 0, true), true, GR_RESULT_OK)); },
       0},
      {"a hand laid open with no end after it",
       [](auto& v) {
         ToAll(v, GN_REVEAL_CARDS, Show(2));
         // The next record of each of the five connections is a throw and not the end, which gives
         // one text per connection.
         ToAll(v, GN_CARDS_THROWN, Throw(3, 90));
       },
       5},
      {"the end record before its game is over, then a start",
       [](auto& v) {
         // The end closes game 0, so the start after it opens game 1 with no owners yet, and chair
         // 0 may hold 27 to 53 there.
         ToAll(v, GN_GAME_END, End());
         v.push_back(Sent(0, 0, false, GN_GAME_START, StartFor(1)));
       },
       0},  // a new game: the cards belong to whoever holds them in it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh deal for each case, so no change made by one case reaches the next.
    std::vector<SentRecord> v = Deal();
    c.play(v);
    std::vector<std::string> leaks = testutil::FindHandLeaks(v);
    EXPECT_EQ(leaks.size(), c.nLeaks) << (leaks.empty() ? "" : leaks[0]);
  }
}

TEST(CardRecording, TheServersLinesAreReadBackAndBrokenLinesReported)
{
  std::vector<std::string> errors;
  // Two good lines, one with a body and one without, then a body of 2 bytes where 4 are stated,
  // then a line that ends too early.
  auto records = testutil::ParseRecording("conn 3 user 1001 table 2 chair 1 look 0 notify 211040 4 0a000000\n"
                                          "conn 4 user 1002 table 2 chair 1 look 1 reply 201120 result 10 8\n"
                                          "conn 4 user 1002 table 2 chair 1 look 1 notify 211040 4 0a00\n"
                                          "conn 4 user 1002 notify\n",
                                          &errors);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].nConnection, 3);
  EXPECT_EQ(records[0].nUserID, 1001);
  EXPECT_EQ(records[0].nTable, 2);
  EXPECT_EQ(records[0].nChair, 1);
  EXPECT_FALSE(records[0].bLookOn);
  EXPECT_EQ(records[0].nCode, 211040);
  // The bytes 0a 00 00 00 read as a little-endian number are 10.
  EXPECT_EQ(records[0].as<int32_t>(), 10);
  EXPECT_TRUE(records[1].bReply);
  EXPECT_TRUE(records[1].bLookOn);
  EXPECT_EQ(records[1].nResult, 10);
  // The stated length stays even though the line carries no body.
  EXPECT_EQ(records[1].nLength, 8);
  EXPECT_TRUE(records[1].body.empty());
  EXPECT_EQ(errors.size(), 2u);  // a body shorter than its length, and a cut line
}

}  // namespace
