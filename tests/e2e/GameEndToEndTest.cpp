// The client's transport against vrak-server in its own process: a COskSocket client plays whole
// games beside three server robots with its throws chosen by the rules and the robot, every
// notification checked for the size the shared headers give; the server killed mid-game is
// reported once and leaves no request hanging; a reply that never comes times out on the clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ServerPeers.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/GameRecords.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/CRobotPlayer.h"
#include "logic/GameRecords.h"
#include "net/COskSocket.h"
#include "plat/clock.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "win/user.h"

namespace {

// Before anything opens a window: this process's windows stay its own.
testutil::PrivateRuntimeDir g_runtime;

const BYTE kGreeting[OSK_GREETING_LENGTH] = OSK_GREETING_TEXT;
const int kRoom = 1;

using testutil::now_ms;
using testutil::pause_ms;

// The sizes a client reads each notification with, from the shared records.
int ExpectedSize(int nCode, const std::vector<BYTE>& data)
{
  static const std::map<int, int> sizes = {
      {GN_GAME_START, sizeof(GameStartInfo)},           {GN_GAME_END, sizeof(GameEndInfo)},
      {GN_CARDS_THROWN, sizeof(CardsThrownNotify)},     {GN_CARDS_PASSED, sizeof(CardsPassedNotify)},
      {GN_PLAYER_STARTED, sizeof(PlayerStartedNotify)}, {GN_PLAYER_ENTERED, sizeof(PlayerInfo)},
      {GN_PLAYER_LEFT, sizeof(PlayerLeftNotify)},       {GN_SEAT_STATUS, sizeof(SeatWordsNotify)},
      {GN_SEAT_STATES, sizeof(SeatWordsNotify)},        {GN_USER_ONLINE, sizeof(UserOnlineNotify)},
      {GN_REVEAL_CARDS, sizeof(RevealCardsNotify)},     {GN_SILVER_CHANGED, sizeof(SilverChangedNotify)},
  };
  if (nCode == GN_SCORES) {
    ScoresNotifyHead head = {};
    if (data.size() >= sizeof(head))
      memcpy(&head, data.data(), sizeof(head));
    return int(sizeof(ScoresNotifyHead) + size_t(head.nCount) * sizeof(ScoreEntry));
  }
  auto it = sizes.find(nCode);
  return it == sizes.end() ? -1 : it->second;
}

struct Note {
  int nCode = 0;
  int nConnectionId = 0;
  std::vector<BYTE> data;
  template <class T>
  T as() const
  {
    T t{};
    memcpy(&t, data.data(), std::min(sizeof(T), data.size()));
    return t;
  }
};

// One client as the game uses its transport: the shared key, AES and no compression, CRC on,
// chunks of 4000; notifications come to this thread's queue.
class GameClient {
public:
  GameClient() : m_socket(kDefaultServerKey, 128, OSK_CIPHER_AES, 0, TRUE, OSK_MAX_CHUNK) {}
  ~GameClient()
  {
    m_socket.Close();
    Pump(0);
  }

  BOOL Connect(int nPort)
  {
    return m_socket.Connect("127.0.0.1", nPort, 5, NULL, GetCurrentThreadId(), OSK_START_GREET, kGreeting,
                            OSK_GREETING_LENGTH, 10000, 0);
  }
  void Close() { m_socket.Close(); }
  LONG id() { return m_socket.GetId(); }

  // A request that waits for its reply; the reply's result and data on success.
  BOOL Request(int nCode, const void* pBody, int nLength, Note* pReply, int* pTimedOut, DWORD dwWaitMs = 5000)
  {
    OskRoute route = {};
    route.nSocket = int32_t(m_socket.GetSocket());
    route.nReplyExpected = 1;
    OskMessage request = {};
    request.nHeader[1] = nCode;
    request.nDataLength = nLength;
    request.pData = nLength > 0 ? (BYTE*)pBody : nullptr;
    OskMessage reply = {};
    int timedOut = 0;
    BOOL ok = m_socket.Request(&route, &request, &reply, &timedOut, dwWaitMs, 0, 0, TRUE, NULL, 0);
    if (pTimedOut)
      *pTimedOut = timedOut;
    if (ok && pReply) {
      pReply->nCode = reply.nHeader[1];
      pReply->data.assign(reply.pData, reply.pData + std::max(0, (int)reply.nDataLength));
    }
    FreeMessageData(&reply);
    return ok;
  }
  template <class T>
  BOOL Request(int nCode, const T& body, Note* pReply)
  {
    return Request(nCode, &body, (int)sizeof(T), pReply, nullptr);
  }

  // Runs this thread's message loop for up to ms (at least one pass), queueing what the
  // transport posts; the records are freed the way the owner must free them.
  void Pump(int ms)
  {
    int64_t end = now_ms() + ms;
    for (;;) {
      MSG msg;
      while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_GAME_SERVER_NOTIFY) {
          DispatchMessageA(&msg);
          continue;
        }
        auto* route = reinterpret_cast<OskRoute*>(msg.wParam);
        auto* message = reinterpret_cast<OskMessage*>(msg.lParam);
        Note n;
        n.nCode = message->nHeader[1];
        n.nConnectionId = route->nConnectionId;
        if (message->nDataLength > 0)
          n.data.assign(message->pData, message->pData + message->nDataLength);
        m_notes.push_back(std::move(n));
        FreeMessageData(message);
        delete message;
        delete route;
      }
      if (now_ms() >= end)
        return;
      pause_ms(1);
    }
  }

  std::deque<Note> m_notes;

private:
  COskSocket m_socket;
};

std::vector<BYTE> EnterBody(int nUserID, int nTable, int nChair)
{
  PlayerInfoEx ex = {};
  ex.nUserID = nUserID;
  ex.nGameID = 1;
  ex.nRoomID = kRoom;
  ex.nTableNo = nTable;
  ex.nChair = nChair;
  memcpy(ex.szMachineId, "e2e-machine-0123456789abcdef012", 32);
  std::vector<BYTE> b(sizeof(ex));
  memcpy(b.data(), &ex, sizeof(ex));
  return b;
}

PlayerInfo RecordOf(const Note& enterReply, int nChair)
{
  PlayerInfo p = {};
  size_t at = sizeof(EnterGameReplyHead) + size_t(nChair) * sizeof(PlayerInfo);
  if (enterReply.data.size() >= at + sizeof(p))
    memcpy(&p, enterReply.data.data() + at, sizeof(p));
  return p;
}

// A seat of the client at a table beside server robots: it learns the game from its
// notifications alone and plays its turns with the robot's choice, checked by the rules.
class Seat {
public:
  Seat(GameClient& client, int nUserID, int nTable, int nChair)
      : m_client(client), m_nUserID(nUserID), m_nTable(nTable), m_nChair(nChair)
  {
  }

  // Version check and enter; the own record of the enter reply.
  bool Enter(PlayerInfo* pOwn)
  {
    Note v, r;
    if (!m_client.Request(GR_CHECK_VERSION, nullptr, 0, &v, nullptr) || v.nCode != GR_RESULT_OK ||
        v.data.size() != sizeof(VersionReply))
      return Fail("version check"), false;
    std::vector<BYTE> body = EnterBody(m_nUserID, m_nTable, m_nChair);
    if (!m_client.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r, nullptr))
      return Fail("enter request"), false;
    if (r.nCode != GR_RESULT_ENTER_OK_DATA || r.data.size() < sizeof(EnterGameReplyHead) + 4 * sizeof(PlayerInfo))
      return Fail("enter refused: " + std::to_string(r.nCode)), false;
    if (pOwn)
      *pOwn = RecordOf(r, m_nChair);
    return true;
  }

  bool StartGame()
  {
    HeadRequest h = {};
    h.head = {m_nUserID, kRoom, m_nTable, m_nChair};
    m_bStarted = m_bEnded = m_bScores = false;
    Note r;
    return m_client.Request(GR_START_GAME, h, &r) && r.nCode == GR_RESULT_OK;
  }

  // Handles what came and plays a due turn, unless it is the own turn to hold.
  void Step(int nWaitMs)
  {
    m_client.Pump(nWaitMs);
    while (!m_client.m_notes.empty()) {
      Note n = std::move(m_client.m_notes.front());
      m_client.m_notes.pop_front();
      Handle(n);
    }
    if (m_bStarted && !m_bEnded && m_nTurn == m_nChair && !m_bOwnPending && !m_hand.empty()) {
      m_nOwnTurns++;
      if (m_nHoldAtTurn == 0 || m_nOwnTurns < m_nHoldAtTurn)
        PlayTurn();
      else
        m_nOwnTurns--;  // held: counted again when played
    }
  }

  bool PlayUntil(const std::function<bool()>& done, int nTimeoutMs)
  {
    int64_t end = now_ms() + nTimeoutMs;
    while (!done()) {
      if (now_ms() > end)
        return false;
      Step(2);
    }
    return true;
  }

  void Handle(const Note& n)
  {
    int want = ExpectedSize(n.nCode, n.data);
    if (n.nCode == GN_CONNECTION_CLOSED || n.nCode == GN_CONNECTION_ERROR) {
      m_nLost++;
      Check(n.data.empty(), "a library code with data");
      return;
    }
    Check(want >= 0, "an unexpected notification " + std::to_string(n.nCode));
    Check(want < 0 || (int)n.data.size() == want, "notification " + std::to_string(n.nCode) + " has " +
                                                      std::to_string(n.data.size()) + " bytes, not " +
                                                      std::to_string(want));
    switch (n.nCode) {
    case GN_GAME_START: {
      GameStartInfo s = n.as<GameStartInfo>();
      m_hand.clear();
      m_thrown.clear();
      std::fill(std::begin(m_nCardsLeft), std::end(m_nCardsLeft), 27);
      std::set<int> ids;
      for (int id : s.nHand) {
        Check(id >= 0 && id < 108, "a dealt card is no card");
        ids.insert(id);
        m_hand.push_back(id);
      }
      Check(ids.size() == 27, "the hand holds a card twice");
      m_nTurn = s.nCurrentChair;
      m_bLeads = true;
      m_toBeat.clear();
      m_bStarted = true;
      m_bEnded = m_bScores = false;
      break;
    }
    case GN_CARDS_THROWN: {
      CardsThrownNotify t = n.as<CardsThrownNotify>();
      Check(t.nChair == m_nTurn, "a throw out of turn");
      Check(t.nCount >= 1 && t.nCount <= THROW_CARDS_MAX, "a throw of " + std::to_string(t.nCount) + " cards");
      int count = std::clamp(t.nCount, 0, THROW_CARDS_MAX);
      for (int i = 0; i < count; i++) {
        Check(m_thrown.insert(t.nCards[i]).second, "a card thrown twice");
        auto at = std::find(m_hand.begin(), m_hand.end(), t.nCards[i]);
        if (t.nChair == m_nChair) {
          Check(at != m_hand.end(), "my chair threw a card I do not hold");
          if (at != m_hand.end())
            m_hand.erase(at);
        } else {
          Check(at == m_hand.end(), "another chair threw my card");
        }
      }
      m_nCardsLeft[t.nChair & 3] -= count;
      Check(m_nCardsLeft[t.nChair & 3] == t.nCardsLeft, "the cards left do not add up");
      if (t.nChair == m_nChair)
        m_bOwnPending = false;
      m_nThrows++;
      m_toBeat.assign(t.nCards, t.nCards + count);
      m_nTurn = t.nNextChair;
      m_bLeads = t.bNextLeads;
      break;
    }
    case GN_CARDS_PASSED: {
      CardsPassedNotify p = n.as<CardsPassedNotify>();
      Check(p.nChair == m_nTurn, "a pass out of turn");
      if (p.nChair == m_nChair)
        m_bOwnPending = false;
      m_nTurn = p.nNextChair;
      m_bLeads = p.bNextLeads;
      break;
    }
    case GN_GAME_END: {
      m_end = n.as<GameEndInfo>();
      m_bEnded = true;
      m_nTurn = -1;
      Check(m_end.nResultFlags & GAME_RESULT_OVER, "the game is not over");
      std::set<int> all(m_thrown);
      for (int c = 0; c < 4; c++) {
        int held = 0;
        for (int id : m_end.nHands[c]) {
          if (id >= 0) {
            held++;
            Check(all.insert(id).second, "a card is both thrown and held");
          }
        }
        Check(held == m_nCardsLeft[c], "chair " + std::to_string(c) + " holds other cards than it should");
      }
      Check(all.size() == 108, "the cards do not conserve");
      long sum = 0;
      for (int c = 0; c < 4; c++)
        sum += m_end.nSilverResults[c] + m_end.nFees[c];
      Check(sum == 0, "the silver results do not add up");
      break;
    }
    case GN_SCORES: {
      Check(m_bEnded, "scores before the end of the game");
      ScoresNotifyHead head = n.as<ScoresNotifyHead>();
      if (m_bEnded && head.nCount == 4 && n.data.size() == sizeof(head) + 4 * sizeof(ScoreEntry)) {
        memcpy(&m_ownScore, n.data.data() + sizeof(head) + size_t(m_nChair) * sizeof(ScoreEntry), sizeof(ScoreEntry));
        m_bScores = true;
      }
      break;
    }
    default:
      break;
    }
  }

  void PlayTurn()
  {
    CPartnerTableLogic rules;
    rules.SelectWildRule();
    RobotInput in;
    memset(&in, 0, sizeof(in));
    std::fill(std::begin(in.nToBeat), std::end(in.nToBeat), -1);
    std::fill(std::begin(in.nHand), std::end(in.nHand), -1);
    for (size_t i = 0; i < m_toBeat.size() && i < 27; i++)
      in.nToBeat[i] = m_toBeat[i];
    for (size_t i = 0; i < m_hand.size() && i < 27; i++)
      in.nHand[i] = m_hand[i];
    in.nLeading = m_bLeads || m_toBeat.empty();
    for (int c = 0; c < 4; c++)
      in.nChairsWithCards += m_nCardsLeft[c] > 0;
    CRobotPlayer robot;
    robot.Setup(&in);
    int out[27];
    int n = robot.Play(out);
    if (n == 0 && in.nLeading) {
      out[0] = m_hand.front();
      n = 1;
    }
    Note r;
    BOOL ok;
    if (n == 0) {
      PassCardsRequest p = {};
      p.head = {m_nUserID, kRoom, m_nTable, m_nChair};
      p.nTableNo = m_nTable;
      p.nSenderChair = m_nChair;
      p.nSenderUserID = m_nUserID;
      ok = m_client.Request(GR_PASS_CARDS, p, &r);
      m_nPasses++;
    } else {
      int cards[64];
      std::fill(std::begin(cards), std::end(cards), -1);
      std::copy(out, out + n, cards);
      CardGroup g;
      Check(rules.ClassifyGroup(64, cards, &g) != 0, "the robot chose no group");
      ThrowCardsRequest q = {};
      q.head = {m_nUserID, kRoom, m_nTable, m_nChair};
      q.nTableNo = m_nTable;
      q.nSenderChair = m_nChair;
      q.nSenderUserID = m_nUserID;
      q.nGroupType = g.nType;
      q.nCount = n;
      std::copy(out, out + n, q.nCards);
      ok = m_client.Request(GR_THROW_CARDS, &q, THROW_REQUEST_HEAD_SIZE + 4 * n, &r, nullptr);
      m_nOwnThrows++;
    }
    Check(ok, "a play got no reply");
    Check(r.nCode == GR_RESULT_OK, "a play was answered " + std::to_string(r.nCode));
    Check(r.data.size() == sizeof(TurnReply), "the turn reply has " + std::to_string(r.data.size()) + " bytes");
    // The turn moves with the play's own notification, which follows the reply.
    m_bOwnPending = ok && r.nCode == GR_RESULT_OK;
  }

  void Check(bool ok, const std::string& what)
  {
    if (!ok && m_errors.size() < 20)
      m_errors.push_back(what);
  }
  void Fail(const std::string& what) { Check(false, what); }
  std::string Errors() const
  {
    std::string all;
    for (const std::string& e : m_errors)
      all += e + "; ";
    return all;
  }

  GameClient& m_client;
  int m_nUserID, m_nTable, m_nChair;
  std::vector<int> m_hand, m_toBeat;
  std::set<int> m_thrown;
  int m_nCardsLeft[4] = {27, 27, 27, 27};
  int m_nTurn = -1;
  bool m_bLeads = false;
  bool m_bStarted = false, m_bEnded = false, m_bScores = false;
  bool m_bOwnPending = false;
  int m_nOwnTurns = 0, m_nOwnThrows = 0, m_nPasses = 0, m_nThrows = 0;
  int m_nHoldAtTurn = 0;  // > 0: this own turn is not played
  int m_nLost = 0;        // GN_CONNECTION_CLOSED and GN_CONNECTION_ERROR seen
  GameEndInfo m_end{};
  ScoreEntry m_ownScore{};
  std::vector<std::string> m_errors;
};

// A request made on another thread while the manual clock stands still: it is given up to
// nByItselfMs of host time to end without the clock; then the clock moves until it ends.
struct RequestOutcome {
  BOOL ok = TRUE;
  int nTimedOut = -1;
  bool bByItself = false;
};

RequestOutcome RequestOnClock(GameClient& client, const HeadRequest& body, DWORD dwWaitMs, int nByItselfMs)
{
  RequestOutcome o;
  std::atomic<bool> returned{false};
  std::thread requester([&] {
    Note r;
    o.ok = client.Request(GR_GET_TABLE_INFO, &body, sizeof(body), &r, &o.nTimedOut, dwWaitMs);
    returned = true;
  });
  int64_t end = now_ms() + nByItselfMs;
  while (!returned && now_ms() < end)
    pause_ms(2);
  o.bByItself = returned;
  while (!returned) {
    plat::advance_clock(1000);
    pause_ms(2);
  }
  requester.join();
  return o;
}

class EndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterSocketWindowClass();
    MSG msg;
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);  // the notifications come to this thread
  }
  static std::vector<std::string> ServerArgs(int nSeed)
  {
    return {"--quiet", "--tables", "4", "--robot-delay", "0", "--pause", "0", "--seed", std::to_string(nSeed)};
  }
};

}  // namespace

TEST_F(EndToEnd, AClientBesideThreeServerRobotsPlaysWholeGamesAndItsSilverFollowsTheResults)
{
  testutil::ServerProcess server;
  ASSERT_TRUE(server.Start(ServerArgs(4711))) << server.error();
  GameClient client;
  ASSERT_TRUE(client.Connect(server.port()));
  Seat seat(client, 7001, 2, 1);
  PlayerInfo own = {};
  ASSERT_TRUE(seat.Enter(&own)) << seat.Errors();
  EXPECT_EQ(own.nUserID, 7001);
  EXPECT_EQ(own.nChair, 1);
  int silver = own.nSilver;

  for (int game = 1; game <= 2; game++) {
    ASSERT_TRUE(seat.StartGame()) << "game " << game;
    int throwsBefore = seat.m_nOwnThrows;
    ASSERT_TRUE(seat.PlayUntil([&] { return seat.m_bEnded && seat.m_bScores; }, 8000))
        << "game " << game << " did not end: " << seat.Errors();
    EXPECT_TRUE(seat.m_errors.empty()) << "game " << game << ": " << seat.Errors();
    EXPECT_GT(seat.m_nOwnThrows, throwsBefore);
    EXPECT_EQ(seat.m_nLost, 0);
    EXPECT_EQ(seat.m_end.nBoutNumber, game);
    // The end record starts from the silver the server held; the scores carry old plus result.
    EXPECT_EQ(seat.m_end.nSilverBefore[1], silver);
    EXPECT_EQ(seat.m_ownScore.nUserID, 7001);
    EXPECT_EQ(seat.m_ownScore.nSilver, silver + seat.m_end.nSilverResults[1]);
    silver += seat.m_end.nSilverResults[1];
    // And the server's own record, read by entering the same chair again, agrees.
    PlayerInfo again = {};
    ASSERT_TRUE(seat.Enter(&again)) << seat.Errors();
    EXPECT_EQ(again.nSilver, silver) << "game " << game;
  }
  client.Close();
  EXPECT_EQ(server.Stop(), 0);
}

TEST_F(EndToEnd, AServerKilledMidGameIsReportedOnceAndNoRequestHangs)
{
  testutil::ServerProcess server;
  ASSERT_TRUE(server.Start(ServerArgs(99))) << server.error();
  GameClient client;
  ASSERT_TRUE(client.Connect(server.port()));
  Seat seat(client, 7002, 0, 3);
  ASSERT_TRUE(seat.Enter(nullptr)) << seat.Errors();
  ASSERT_TRUE(seat.StartGame());
  // Two own turns are played, the third is held: the server waits on this client.
  seat.m_nHoldAtTurn = 3;
  ASSERT_TRUE(seat.PlayUntil([&] { return seat.m_nOwnTurns == 2 && seat.m_nTurn == 3 && !seat.m_bOwnPending; }, 8000))
      << seat.Errors();
  ASSERT_FALSE(seat.m_bEnded);
  ASSERT_TRUE(seat.m_errors.empty()) << seat.Errors();
  LONG id = client.id();

  server.Kill();
  ASSERT_TRUE(seat.PlayUntil([&] { return seat.m_nLost > 0; }, 5000)) << "the lost connection was not reported";
  seat.Step(300);
  EXPECT_EQ(seat.m_nLost, 1);

  // Requests end without a reply and none hangs. Their waits run on a clock that stands still
  // until the test moves it, so each shows whether it ended by itself or only with its wait.
  plat::ManualClockScope clock(5000);
  HeadRequest h = {};
  h.head = {7002, kRoom, 0, 3};
  // The first one's frames still leave (the socket only saw the peer's close, and the dead
  // peer's host answers them with a reset); no reply can come, so it ends with its wait.
  RequestOutcome first = RequestOnClock(client, h, 30000, 0);
  EXPECT_FALSE(first.ok);
  EXPECT_EQ(first.nTimedOut, first.bByItself ? 0 : 1);
  // Now the socket is known to be gone: the next one fails at once, without waiting.
  RequestOutcome second = RequestOnClock(client, h, 30000, 5000);
  EXPECT_TRUE(second.bByItself) << "a request on a dead connection waited for its time-out";
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.nTimedOut, 0);
  // Nothing more arrives for the lost connection.
  seat.Step(50);
  EXPECT_EQ(seat.m_nLost, 1);
  EXPECT_EQ(client.id(), id);
  // The owner closes, as the client does on either code; requests then fail at once.
  client.Close();
  RequestOutcome third = RequestOnClock(client, h, 30000, 5000);
  EXPECT_TRUE(third.bByItself);
  EXPECT_FALSE(third.ok);
  EXPECT_EQ(third.nTimedOut, 0);
}

TEST_F(EndToEnd, ARequestWhoseReplyNeverComesTimesOutAfterItsWait)
{
  testutil::SilentPeer peer;
  ASSERT_GT(peer.port(), 0);
  GameClient client;
  ASSERT_TRUE(client.Connect(peer.port()));
  plat::ManualClockScope clock(1000);
  std::atomic<bool> returned{false};
  std::atomic<bool> earlyReturn{false};
  // The clock moves on another thread while this one, the owner, blocks in the request.
  std::thread mover([&] {
    int64_t end = now_ms() + 5000;
    while (peer.bytes() < 4 + OSK_GREETING_LENGTH + 60 && now_ms() < end)
      pause_ms(2);
    pause_ms(20);
    plat::advance_clock(29000);
    pause_ms(30);
    earlyReturn = returned.load();
    while (!returned) {
      plat::advance_clock(1000);
      pause_ms(5);
    }
  });
  HeadRequest h = {};
  h.head = {7003, kRoom, 0, 0};
  Note r;
  int timedOut = -1;
  BOOL ok = client.Request(GR_GET_TABLE_INFO, &h, sizeof(h), &r, &timedOut, 30000);
  returned = true;
  mover.join();
  EXPECT_FALSE(earlyReturn) << "the request ended before its wait";
  EXPECT_FALSE(ok);
  EXPECT_EQ(timedOut, 1);
  client.Pump(20);
  EXPECT_TRUE(client.m_notes.empty());
}
