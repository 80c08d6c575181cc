// The server referees: plays out of turn, throws that do not beat the table, cards the thrower
// does not hold, passes on a lead and malformed bodies are refused with the results the client
// handles and change nothing; a player that drops is played by trusteeship and gets the
// server's table state back when it enters again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "ServerHarness.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/CardModel.h"

using namespace testutil;

namespace {

// Builds a throw request cut off after its last used card, so one card gives the fixed head plus 4
// bytes. nCount keeps the full number of cards even though at most 27 are copied.
std::vector<uint8_t> ThrowBody(const ScriptedSeat& s, const std::vector<int>& cards, int nType)
{
  ThrowCardsRequest q = {};
  q.head = {s.nUserID, 1, s.nTable, s.nChair};
  q.nTableNo = s.nTable;
  q.nSenderChair = s.nChair;
  q.nSenderUserID = s.nUserID;
  q.nGroupType = nType;
  q.nCount = (int)cards.size();
  for (size_t i = 0; i < cards.size() && i < 27; i++)
    q.nCards[i] = cards[i];
  std::vector<uint8_t> b(THROW_REQUEST_HEAD_SIZE + 4 * std::min<size_t>(cards.size(), 27));
  memcpy(b.data(), &q, b.size());
  return b;
}

// Returns the result code of the reply, or -1 when the request fails, so a lost connection shows
// up as a mismatch with the expected code. pReply is written only when a reply came.
int Send(ScriptedSeat& s, int nCode, const std::vector<uint8_t>& body, Message* pReply = nullptr)
{
  Message r;
  if (!s.client.Request(nCode, body.data(), (int)body.size(), &r))
    return -1;
  if (pReply)
    *pReply = r;
  return r.nCode;
}

// A refused request or a reply of another size leaves the record zeroed. Callers that expect 27
// cards or a last thrower of -1 then fail instead of reading stale data.
GameTableInfo TableInfo(ScriptedSeat& s)
{
  HeadRequest h = {};
  h.head = {s.nUserID, 1, s.nTable, s.nChair};
  Message r;
  GameTableInfo info = {};
  if (s.client.Request(GR_GET_TABLE_INFO, h, &r) && r.nCode == GR_RESULT_OK && r.size() == (int)sizeof(info))
    memcpy(&info, r.data.data(), sizeof(info));
  return info;
}

// Feeds the queued notifications to the seat without calling PlayTurn, so the test decides what is
// thrown. Each message is popped only after Handle, which is given the queue's own front element.
void Drain(ScriptedSeat& s, int nMs)
{
  s.client.Pump(nMs);
  while (!s.client.m_notifications.empty()) {
    s.Handle(s.client.m_notifications.front());
    s.client.m_notifications.pop_front();
  }
}

struct FourSeats : ::testing::Test {
  // Declared before the seats and therefore destroyed after them: the connections go first, then
  // the server is stopped and joined.
  ServerHarness server{TestOptions()};
  ScriptedSeat seats[4];
  int nLead = -1;
  void SetUp() override
  {
    for (int c = 0; c < 4; c++)
      ASSERT_TRUE(seats[c].Enter(server.port(), 300 + c, 4, c));
    // The four start requests go out before the loop below waits for a deal, so no seat waits on
    // another that has not asked yet.
    for (ScriptedSeat& s : seats)
      ASSERT_TRUE(s.StartGame());
    for (ScriptedSeat& s : seats) {
      // Bounded at 100 rounds of 20 ms, so a deal that never comes fails the assertion below
      // instead of hanging.
      for (int i = 0; i < 100 && !s.bStarted; i++)
        Drain(s, 20);
      ASSERT_TRUE(s.bStarted);
    }
    nLead = seats[0].start.nCurrentChair;
    // lead(), next() and other() index the seats with this value, so the initial -1 must not get
    // past here.
    ASSERT_GE(nLead, 0);
  }
  ScriptedSeat& lead() { return seats[nLead]; }
  // Adding 3 modulo 4 steps one chair down and wraps round: lead 2 gives chair 1, lead 0 gives
  // chair 3.
  ScriptedSeat& next() { return seats[(nLead + 3) % 4]; }  // the turn goes to the lower chair
  ScriptedSeat& other() { return seats[(nLead + 2) % 4]; }
};

}  // namespace

// The cases run one after another on the same deal, with bodies built beforehand from the dealt
// hands. Each relies on the earlier refusals having left the turn and the cards alone, and the
// table is inspected once at the end.
TEST_F(FourSeats, RefusedPlaysGetTheirResultsAndChangeNothing)
{
  ScriptedSeat& L = lead();
  ScriptedSeat& O = other();
  struct Case {
    const char* what;
    ScriptedSeat* who;
    int nCode;
    std::vector<uint8_t> body;
    int nResult;
  } cases[] = {
      {"a throw out of turn", &O, GR_THROW_CARDS, ThrowBody(O, {O.hand[0]}, CG_SINGLE), GR_RESULT_FAILED},
      {"a pass on a lead", &L, GR_PASS_CARDS, std::vector<uint8_t>(96, 0), GR_RESULT_FAILED},
      {"cards another chair holds", &L, GR_THROW_CARDS, ThrowBody(L, {O.hand[0]}, CG_SINGLE), GR_RESULT_FAILED},
      {"a card that does not exist", &L, GR_THROW_CARDS, ThrowBody(L, {200}, CG_SINGLE), GR_RESULT_BAD_PARAMETER},
      {"one card twice", &L, GR_THROW_CARDS, ThrowBody(L, {L.hand[0], L.hand[0]}, CG_PAIR), GR_RESULT_FAILED},
      {"no group", &L, GR_THROW_CARDS,
       ThrowBody(L,
                 {L.hand[0], L.hand[1], L.hand[2], L.hand[3], L.hand[4], L.hand[5], L.hand[6], L.hand[8], L.hand[12],
                  L.hand[20]},
                 1),
       GR_RESULT_FAILED},
      {"a body shorter than its head", &L, GR_THROW_CARDS, std::vector<uint8_t>(100, 0), GR_RESULT_BAD_PARAMETER},
      {"a count beyond the body", &L, GR_THROW_CARDS,
       [&] {
         auto b = ThrowBody(L, {L.hand[0]}, CG_SINGLE);
         // Overwrites the low byte of the count: the body claims five cards but carries one.
         b[100] = 5;
         return b;
       }(),
       GR_RESULT_BAD_PARAMETER},
      {"a count of 28", &L, GR_THROW_CARDS,
       [&] {
         auto b = ThrowBody(L, std::vector<int>(L.hand.begin(), L.hand.begin() + 27), 0);
         // The body is lengthened to 28 card slots so that its length agrees with the count. That
         // leaves the limit of 27 cards, not a short body, as the thing under test.
         b.resize(104 + 4 * 28);
         b[100] = 28;
         return b;
       }(),
       GR_RESULT_BAD_PARAMETER},
      {"an unknown request", &L, 999999, std::vector<uint8_t>(32, 0), GR_RESULT_UNSUPPORTED},
      {"a leave in another's name", &L, GR_LEAVE_GAME,
       [&] {
         std::vector<uint8_t> b(96, 0);
         // The request goes out on the lead's connection but carries the other seat's user ID in
         // its first four bytes.
         memcpy(b.data(), &O.nUserID, 4);
         return b;
       }(),
       GR_RESULT_FAILED},
  };
  for (Case& c : cases) {
    int nResult = Send(*c.who, c.nCode, c.body);
    EXPECT_EQ(nResult, c.nResult) << c.what;
  }
  // Nothing moved: every hand is whole, nothing lies on the table, the lead is where it was.
  GameTableInfo info = TableInfo(O);
  for (int c = 0; c < 4; c++)
    EXPECT_EQ(info.nCardsLeft[c], 27) << c;
  // -1 stands for no throw yet; a chair number here would mean that one of the refused throws had
  // been accepted.
  EXPECT_EQ(info.nLastThrower, -1);
  EXPECT_EQ(info.start.nCurrentChair, nLead);
  EXPECT_EQ(info.start.nHand[0], O.hand[0]);
  for (int id : info.nPartnerCards)
    EXPECT_EQ(id, -1);
}

TEST_F(FourSeats, AThrowThatDoesNotBeatTheTableIsRefused)
{
  ScriptedSeat& L = lead();
  ScriptedSeat& N = next();
  // The lead throws its highest single card; the next chair answers with a pair.
  CPartnerTableLogic rules;
  rules.SelectWildRule();
  std::vector<int> hand = L.hand;
  // Sorts from weakest to strongest by the rules' own comparison, so hand.back() is the lead's
  // strongest single.
  std::sort(hand.begin(), hand.end(), [&](int a, int b) { return rules.CompareCards(a, b) < 0; });
  Message r;
  ASSERT_EQ(Send(L, GR_THROW_CARDS, ThrowBody(L, {hand.back()}, CG_SINGLE), &r), GR_RESULT_OK);
  EXPECT_EQ(r.int_at(0), N.nChair);
  EXPECT_EQ(r.int_at(4), 0);
  int lowest = N.hand[0];
  for (int id : N.hand)
    if (rules.CompareCards(id, lowest) < 0)
      lowest = id;
  // Refusal is expected only if the next chair's weakest card does not beat the lead's. Equal
  // cards count as not beating. In a deal where it does beat it, the throw would be legal and
  // would spoil the checks below, so it is not sent.
  if (rules.CompareCards(lowest, hand.back()) <= 0) {
    EXPECT_EQ(Send(N, GR_THROW_CARDS, ThrowBody(N, {lowest}, CG_SINGLE)), GR_RESULT_FAILED);
  }
  // A pair on a single is another group: refused too.
  std::vector<int> pair;
  // The break leaves only the inner loop; the pair.empty() condition then ends the outer one, so
  // the first match is kept.
  for (size_t i = 0; i < N.hand.size() && pair.empty(); i++)
    for (size_t j = i + 1; j < N.hand.size(); j++)
      if (CardRank(N.hand[i]) == CardRank(N.hand[j]) && N.hand[i] < 104) {
        pair = {N.hand[i], N.hand[j]};
        break;
      }
  if (!pair.empty()) {
    EXPECT_EQ(Send(N, GR_THROW_CARDS, ThrowBody(N, pair, CG_PAIR)), GR_RESULT_FAILED);
  }
  GameTableInfo info = TableInfo(N);
  // The refused throws must cost the next chair nothing, while the accepted single takes the lead
  // from 27 to 26.
  EXPECT_EQ(info.nCardsLeft[N.nChair], 27);
  EXPECT_EQ(info.nCardsLeft[L.nChair], 26);
  EXPECT_EQ(info.nLastThrower, L.nChair);
}

// A single card is sent under the name of a pair. The reply carries the number of cards at offset
// 16 and the card itself at offset 20. The second throw can succeed only if the first left the
// card in the hand and the turn with the lead.
TEST_F(FourSeats, AThrowNamingTheWrongGroupIsSentBackToThrowAgain)
{
  ScriptedSeat& L = lead();
  Message r;
  ASSERT_EQ(Send(L, GR_THROW_CARDS, ThrowBody(L, {L.hand[0]}, CG_PAIR), &r), GR_RESULT_THROW_RESELECT);
  ASSERT_LE(r.size(), 276);
  EXPECT_EQ(r.int_at(16), 1);
  EXPECT_EQ(r.int_at(20), L.hand[0]);
  // Thrown again with the group the rules see, it goes through.
  EXPECT_EQ(Send(L, GR_THROW_CARDS, ThrowBody(L, {L.hand[0]}, CG_SINGLE)), GR_RESULT_OK);
}

// One player starts a game with robots at the table and then loses its connection. A looker-on
// follows what the chair throws meanwhile, and that tally is compared with the table record the
// player receives on its return.
TEST(ServerRules, ADroppedPlayerIsPlayedByTrusteeshipAndGetsTheTableBack)
{
  srv::ServerOptions o = TestOptions();
  o.robots = true;
  o.robotDelayMs = 20;
  ServerHarness server(o);
  // Held by pointer so that the seat and its connection can be destroyed in the middle of the
  // test.
  auto player = std::make_unique<ScriptedSeat>();
  ASSERT_TRUE(player->Enter(server.port(), 700, 3, 0));
  ScriptedSeat watcher;
  // Filled in by hand because ScriptedSeat::Enter has no look-on option; the enter request is
  // built with EnterBody instead.
  watcher.nUserID = 701;
  watcher.nChair = 0;
  watcher.bPlays = false;
  ASSERT_TRUE(watcher.client.Connect(server.port()));
  std::vector<uint8_t> body = EnterBody(701, 3, 0, true);
  Message r;
  ASSERT_TRUE(watcher.client.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r));
  ASSERT_EQ(r.nCode, GR_RESULT_ENTER_OK_DATA);
  ASSERT_TRUE(player->StartGame());
  for (int i = 0; i < 100 && !player->bStarted; i++)
    Drain(*player, 20);
  ASSERT_TRUE(player->bStarted);
  // Copied now, because the seat that holds the hand is destroyed on the next line.
  std::vector<int> dealt = player->hand;
  player.reset();  // the connection drops

  // The others learn that the chair went offline; trusteeship throws for it.
  Message online;
  ASSERT_TRUE(watcher.client.WaitNotify(GN_USER_ONLINE, &online));
  EXPECT_EQ(online.int_at(12), 0);
  EXPECT_EQ(online.int_at(16), 1);
  int nThrownByChair = 0;
  std::set<int> thrownByChair;
  // Stops at the chair's first throw; passes and the other chairs' plays do not count. The bound
  // is 500 waits of 100 ms, about 50 seconds.
  for (int i = 0; i < 500 && nThrownByChair == 0; i++) {
    Message m;
    if (!watcher.client.Next(&m, 100))
      continue;
    if (m.nCode == GN_CARDS_THROWN && m.int_at(4) == 0) {
      CardsThrownNotify n = m.as<CardsThrownNotify>();
      nThrownByChair += n.nCount;
      thrownByChair.insert(n.nCards, n.nCards + n.nCount);
    }
    ASSERT_NE(m.nCode, GN_GAME_END) << "the game ended before the chair played";
  }
  ASSERT_GT(nThrownByChair, 0);

  // Entering again, the player gets the running game's table record.
  ScriptedSeat back;
  Message reply;
  ASSERT_TRUE(back.Enter(server.port(), 700, 3, 0, &reply));
  // The table record follows 60 bytes and four blocks of 136, so it starts at offset 604. Checking
  // the exact size first keeps the copy below inside the reply.
  ASSERT_EQ(reply.size(), 60 + 4 * 136 + (int)sizeof(GameTableInfo));
  GameTableInfo entered;
  memcpy(&entered, reply.data.data() + 60 + 4 * 136, sizeof(entered));
  // It matches what the server answers now, and what the watcher saw.
  GameTableInfo now = TableInfo(back);
  EXPECT_EQ(entered.nCardsLeft[0], now.nCardsLeft[0]);
  EXPECT_EQ(memcmp(entered.start.nHand, now.start.nHand, sizeof(now.start.nHand)), 0);
  // If trusteeship threw a pair, for example, 25 cards must be left.
  EXPECT_EQ(now.nCardsLeft[0], 27 - nThrownByChair);
  std::set<int> held;
  // Negative entries are empty slots. Collecting the rest in a set drops duplicates, so the size
  // check below also fails if a card is listed twice.
  for (int id : now.start.nHand)
    if (id >= 0)
      held.insert(id);
  EXPECT_EQ((int)held.size(), now.nCardsLeft[0]);
  // What is still held must come from the original deal and must not include a card the looker-on
  // saw thrown.
  for (int id : held) {
    EXPECT_TRUE(std::find(dealt.begin(), dealt.end(), id) != dealt.end());
    EXPECT_EQ(thrownByChair.count(id), 0u);
  }
  Message again;
  ASSERT_TRUE(watcher.client.WaitNotify(GN_USER_ONLINE, &again));
  // The same word was 1 when the connection dropped; 0 reports the player back.
  EXPECT_EQ(again.int_at(16), 0);
}
