/*
 * Runs a game server inside the test process and plays scripted seats against it. The harness
 * starts the server, runs its loop on a second thread and joins that thread on stop. A seat enters
 * a table, asks for a game and is then driven by steps: each step feeds the queued notifications
 * to a handler that keeps the seat's model of hand, turn and thrown cards, and plays when the turn
 * is its own. Broken expectations are collected as texts for the test to read, so a game goes on
 * after one.
 */
#include "ServerHarness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <time.h>

#include "framework/protocol/GameRecords.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/CRobotPlayer.h"

namespace testutil {

namespace {
// Milliseconds on the monotonic clock, so a change of the wall clock cannot stretch or cut a
// timeout.
int64_t Now()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

// The sizes the client reads for each notification.
const std::map<int, int>& NotifySizes()
{
  // Handle looks sizes up here; a code without an entry is not checked for its size.
  static const std::map<int, int> sizes = {
      {GN_GAME_START, 152},    {GN_CARDS_THROWN, 340},   {GN_CARDS_PASSED, 40},   {GN_GAME_END, 1088},
      {GN_PLAYER_STARTED, 32}, {GN_PLAYER_ENTERED, 136}, {GN_PLAYER_LEFT, 32},    {GN_SEAT_STATUS, 36},
      {GN_SEAT_STATES, 36},    {GN_USER_ONLINE, 20},     {GN_REVEAL_CARDS, 340},  {GN_SHOW_CARDS, 120},
      {GN_LOOKON_LEFT, 16},    {GN_SCORES, 20 + 4 * 52}, {GN_SILVER_CHANGED, 32}, {GN_LOOK_CARDS_ANSWER, 24},
  };
  return sizes;
}
}  // namespace

// No robots, no delays and a fixed seed by default; a test changes the returned copy where it
// needs something else.
srv::ServerOptions TestOptions()
{
  srv::ServerOptions o;
  memcpy(o.key, kDefaultServerKey, sizeof(o.key));
  // The harness reads the port actually in use back from the server once it has started.
  o.port = 0;
  o.quiet = true;
  o.tables = 8;
  o.robots = false;
  o.robotDelayMs = 0;
  o.pauseBetweenGamesMs = 0;
  o.seed = 20240601;
  if (const char* log = getenv("VRAK_TEST_SERVER_LOG"))
    o.logFile = log;
  return o;
}

ServerHarness::ServerHarness(srv::ServerOptions options)
{
  m_server = std::make_unique<srv::GameServer>(options);
  std::string error;
  // After a failed start no thread exists, which Stop recognises by the thread not being joinable.
  if (!m_server->Start(&error))
    return;
  m_nPort = m_server->port();
  m_thread = std::thread([this] { m_server->Run(); });
}

// May be called more than once: a test stops the server early to read its counters, and the
// destructor calls this again. The join comes last, so on return the server's loop has ended and
// no longer changes what the test reads.
void ServerHarness::Stop()
{
  if (m_bStopped || !m_thread.joinable())
    return;
  m_bStopped = true;
  m_server->Stop();
  m_thread.join();
}

ServerHarness::~ServerHarness() { Stop(); }

std::vector<uint8_t> EnterBody(int nUserID, int nTable, int nChair, bool bLookOn)
{
  PlayerInfoEx ex = {};
  ex.nUserID = nUserID;
  ex.nGameID = 1;
  ex.nRoomID = 1;
  ex.nTableNo = nTable;
  ex.nChair = nChair;
  ex.nLookOn = bLookOn;
  // 31 characters and the terminating zero make the 32 bytes copied.
  memcpy(ex.szMachineId, "0123456789abcdef0123456789abcde", 32);
  std::vector<uint8_t> b(sizeof(ex));
  memcpy(b.data(), &ex, sizeof(ex));
  return b;
}

bool ScriptedSeat::Enter(int nPort, int nUser, int nTableNo, int nChairNo, Message* pReply)
{
  nUserID = nUser;
  nTable = nTableNo;
  nChair = nChairNo;
  if (!client.Connect(nPort))
    return false;
  Message v;
  if (!client.Request(GR_CHECK_VERSION, nullptr, 0, &v) || v.size() < 28)
    return false;
  std::vector<uint8_t> body = EnterBody(nUser, nTableNo, nChairNo);
  Message r;
  if (!client.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r))
    return false;
  // The reply is handed out even when the server refused the enter, so the caller can look at the
  // refusal.
  if (pReply)
    *pReply = r;
  return r.nCode == GR_RESULT_ENTER_OK_DATA;
}

// True means only that the request was accepted; the cards arrive later with GN_GAME_START,
// through Handle.
bool ScriptedSeat::StartGame()
{
  HeadRequest h = {};
  h.head = {nUserID, 1, nTable, nChair};
  Message r;
  return client.Request(GR_START_GAME, h, &r) && r.nCode == GR_RESULT_OK;
}

// The counts of own throws and of plays made for the seat are left alone, so they run on across
// games.
void ScriptedSeat::ResetForGame()
{
  hand.clear();
  nTurn = -1;
  bLeads = false;
  toBeat.clear();
  thrown.clear();
  // 108 cards over four chairs make 27 each.
  for (int& n : nCardsLeft)
    n = 27;
  bStarted = bEnded = false;
  nOwnPending = 0;
}

void ScriptedSeat::Handle(const Message& m)
{
  auto it = NotifySizes().find(m.nCode);
  if (it != NotifySizes().end())
    Check(m.size() == it->second, "notification " + std::to_string(m.nCode) + " has " + std::to_string(m.size()) +
                                      " bytes, not " + std::to_string(it->second));
  switch (m.nCode) {
  case GN_GAME_START: {
    ResetForGame();
    start = m.as<GameStartInfo>();
    bStarted = true;
    std::set<int> ids;
    // The set drops repeated ids, so a hand with one card twice ends up with 26 entries and fails
    // the check below.
    for (int id : start.nHand) {
      Check(id >= 0 && id < 108, "a dealt card is no card");
      ids.insert(id);
      hand.push_back(id);
    }
    Check(ids.size() == 27, "the hand holds a card twice");
    nTurn = start.nCurrentChair;
    bLeads = true;
    break;
  }
  case GN_CARDS_THROWN: {
    CardsThrownNotify n = m.as<CardsThrownNotify>();
    Check(n.nCount >= 1 && n.nCount <= 27, "a throw of " + std::to_string(n.nCount) + " cards");
    // PlayTurn has already applied an accepted play and moved the turn, so its notification is
    // matched by the pending count instead of by the turn. With nothing pending, a throw from the
    // own chair was made by the server for this seat.
    bool bMine = n.nChair == nChair && nOwnPending > 0;
    if (bMine)
      nOwnPending--;
    else
      Check(n.nChair == nTurn, "a throw out of turn");
    bool bForMe = n.nChair == nChair && !bMine;
    nPlayedForMe += bForMe;
    for (int i = 0; i < n.nCount && i < 27; i++) {
      Check(thrown.insert(n.nCards[i]).second, "card " + std::to_string(n.nCards[i]) + " thrown twice");
      auto at = std::find(hand.begin(), hand.end(), n.nCards[i]);
      // Only a throw made for the seat still has its cards in the hand; PlayTurn removed those of
      // an own throw when the reply came.
      if (bForMe) {
        Check(at != hand.end(), "the server threw a card I do not hold");
        if (at != hand.end())
          hand.erase(at);
      } else {
        Check(at == hand.end(),
              n.nChair == nChair ? "a thrown card is still in the hand" : "another chair threw my card");
      }
    }
    // A throw of 5 from a full hand must leave 22 in the record too.
    nCardsLeft[n.nChair] -= n.nCount;
    Check(nCardsLeft[n.nChair] == n.nCardsLeft, "the cards left do not add up");
    toBeat.assign(n.nCards, n.nCards + n.nCount);
    nTurn = n.nNextChair;
    bLeads = n.bNextLeads;
    if (bLeads)
      toBeat.clear();
    break;
  }
  case GN_CARDS_PASSED: {
    CardsPassedNotify n = m.as<CardsPassedNotify>();
    bool bMine = n.nChair == nChair && nOwnPending > 0;
    if (bMine)
      nOwnPending--;
    else
      Check(n.nChair == nTurn, "a pass out of turn");
    // A pass leaves toBeat as it is, unless the next chair leads.
    nPlayedForMe += n.nChair == nChair && !bMine;
    nTurn = n.nNextChair;
    bLeads = n.bNextLeads;
    if (bLeads)
      toBeat.clear();
    break;
  }
  case GN_SCORES: {
    // After the end record: the new silver is the old plus the result.
    Check(bEnded && m.int_at(0) == 4, "scores before the end of the game");
    for (int c = 0; c < 4 && bEnded; c++) {
      ScoreEntry e;
      // Chair 3's entry starts at 20 + 52 * 3 = 176 and ends at 228, the size listed for this
      // notification.
      memcpy(&e, m.data.data() + 20 + 52 * c, sizeof(e));
      Check(e.nSilver == end.nSilverBefore[c] + end.nSilverResults[c], "the new silver is not the old plus the result");
      Check(e.nScore == end.nScoreBefore[c] + end.nScoreResults[c], "the new score is not the old plus the result");
    }
    break;
  }
  case GN_GAME_END: {
    end = m.as<GameEndInfo>();
    bEnded = true;
    nTurn = -1;
    // Every card is in a hand at the end or was thrown, once.
    std::set<int> all(thrown);
    int nInHands = 0;
    for (int c = 0; c < 4; c++) {
      for (int id : end.nHands[c]) {
        if (id >= 0) {
          nInHands++;
          Check(all.insert(id).second, "a card is both thrown and held");
        }
      }
      int nHeld = 0;
      for (int id : end.nHands[c])
        nHeld += id >= 0;
      Check(nHeld == nCardsLeft[c], "chair " + std::to_string(c) + " holds other cards than it should");
    }
    // Both counts are needed: 80 thrown and 28 held must also be 108 different ids.
    Check(all.size() == 108 && nInHands + (int)thrown.size() == 108, "the cards do not conserve");
    std::vector<int> own;
    for (int id : end.nHands[nChair])
      if (id >= 0)
        own.push_back(id);
    std::vector<int> mine = hand;
    // The record may list the hand in another order, so both are sorted before comparing.
    std::sort(own.begin(), own.end());
    std::sort(mine.begin(), mine.end());
    Check(own == mine, "the end record shows another own hand");
    long sum = 0, fees = 0;
    for (int c = 0; c < 4; c++) {
      sum += end.nSilverResults[c];
      fees += end.nFees[c];
    }
    // The results are net of fees: with fees of 10 a chair they must sum to -40.
    Check(sum + fees == 0, "the silver results do not add up");
    Check(end.nResultFlags & 0x80000, "the game is not over");
    break;
  }
  default:
    break;
  }
}

// Lets the robot logic choose from the seat's own model, sends the choice and applies it once
// accepted. The hand must not be empty, which Step makes sure of.
void ScriptedSeat::PlayTurn()
{
  CPartnerTableLogic rules;
  rules.SelectWildRule();
  RobotInput in;
  memset(&in, 0, sizeof(in));
  // 0 is a valid card id, so the zeroed slots must be set to -1 to count as empty.
  for (int& id : in.nToBeat)
    id = -1;
  for (int& id : in.nHand)
    id = -1;
  for (size_t i = 0; i < toBeat.size() && i < 27; i++)
    in.nToBeat[i] = toBeat[i];
  for (size_t i = 0; i < hand.size() && i < 27; i++)
    in.nHand[i] = hand[i];
  in.nLeading = bLeads || toBeat.empty();
  for (int c = 0; c < 4; c++)
    in.nChairsWithCards += nCardsLeft[c] > 0;
  CRobotPlayer robot;
  robot.Setup(&in);
  int out[27];
  int n = robot.Play(out);
  // A leading seat has nothing to pass on, so it throws its first card when the robot offers none.
  if (n == 0 && in.nLeading) {
    out[0] = hand.front();
    n = 1;
  }
  Message r;
  if (n == 0) {
    PassCardsRequest p = {};
    p.head = {nUserID, 1, nTable, nChair};
    p.nTableNo = nTable;
    p.nSenderChair = nChair;
    p.nSenderUserID = nUserID;
    bool ok = client.Request(GR_PASS_CARDS, p, &r);
    Check(ok && r.nCode == GR_RESULT_OK, "a pass was refused: " + std::to_string(r.nCode));
  } else {
    int cards[64];
    for (int& id : cards)
      id = -1;
    for (int i = 0; i < n; i++)
      cards[i] = out[i];
    CardGroup g;
    rules.ClassifyGroup(64, cards, &g);
    ThrowCardsRequest q = {};
    q.head = {nUserID, 1, nTable, nChair};
    q.nTableNo = nTable;
    q.nSenderChair = nChair;
    q.nSenderUserID = nUserID;
    q.nGroupType = g.nType;
    q.nCount = n;
    for (int i = 0; i < n; i++)
      q.nCards[i] = out[i];
    // Only the used card slots are sent: 5 cards add 20 bytes to the head.
    bool ok = client.Request(GR_THROW_CARDS, &q, THROW_REQUEST_HEAD_SIZE + 4 * n, &r);
    Check(ok && r.nCode == GR_RESULT_OK, "a throw was refused: " + std::to_string(r.nCode));
    if (ok && r.nCode == GR_RESULT_OK) {
      nOwnThrows++;
      for (int i = 0; i < n; i++)
        hand.erase(std::remove(hand.begin(), hand.end(), out[i]), hand.end());
    }
  }
  // Counted here, before Step hands over the notification of this play, so Handle knows it as the
  // seat's own.
  if (r.nCode == GR_RESULT_OK)
    nOwnPending++;
  if (r.nCode == GR_RESULT_OK && r.size() >= 8) {
    TurnReply t = r.as<TurnReply>();
    nTurn = t.nNextChair;
    bLeads = t.bNextLeads;
  } else {
    // After a refusal this also keeps the seat from repeating the play at every step.
    nTurn = -1;  // wait for the notifications
  }
}

void ScriptedSeat::Step(int nWaitMs)
{
  client.Pump(nWaitMs);
  // The queue is emptied before playing, so the choice rests on the latest turn and table.
  while (!client.m_notifications.empty()) {
    Message m = client.m_notifications.front();
    client.m_notifications.pop_front();
    // The own play already moved the turn; its notification moves it to the same place.
    Handle(m);
  }
  if (bPlays && bStarted && !bEnded && nTurn == nChair && !hand.empty())
    PlayTurn();
}

bool PlayUntilEnd(std::vector<ScriptedSeat*> seats, int nTimeoutMs)
{
  int64_t end = Now() + nTimeoutMs;
  for (;;) {
    bool all = true;
    for (ScriptedSeat* s : seats) {
      // Every seat is stepped in each round, finished or not, since one thread drives them all and
      // each may be the one the others wait for.
      s->Step(1);
      all &= s->bEnded;
    }
    if (all)
      return true;
    // Tested after the round, so a game that ends in the last round still counts.
    if (Now() > end)
      return false;
  }
}

}  // namespace testutil
