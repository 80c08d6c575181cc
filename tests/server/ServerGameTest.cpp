// Whole games against the stand-in server: four scripted seats, and one seat beside three
// server robots; every record a client reads is checked for its size and contents, the cards
// conserve, and the silver adds up across games.
#include <gtest/gtest.h>

#include <cstring>

#include "ServerHarness.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"

using namespace testutil;

namespace {

std::string Errors(const ScriptedSeat& s)
{
  std::string all;
  for (const std::string& e : s.errors)
    all += e + "; ";
  return all.substr(0, 2000);
}

PlayerInfo RecordOf(const Message& enterReply, int nChair)
{
  PlayerInfo p = {};
  size_t at = sizeof(EnterGameReplyHead) + nChair * sizeof(PlayerInfo);
  if (enterReply.data.size() >= at + sizeof(p))
    memcpy(&p, enterReply.data.data() + at, sizeof(p));
  return p;
}

}  // namespace

TEST(ServerGame, FourScriptedSeatsPlayTwoWholeGamesAndTheSilverAddsUp)
{
  ServerHarness server(TestOptions());
  ASSERT_TRUE(server.started());
  ScriptedSeat seats[4];
  int silver[4];
  for (int c = 0; c < 4; c++) {
    Message reply;
    ASSERT_TRUE(seats[c].Enter(server.port(), 100 + c, 2, c, &reply));
    // The reply: the 60-byte head, four chair records, no table record while idle.
    ASSERT_EQ(reply.size(), 60 + 4 * 136);
    EXPECT_EQ(reply.int_at(8), 4);
    PlayerInfo own = RecordOf(reply, c);
    EXPECT_EQ(own.nUserID, 100 + c);
    EXPECT_EQ(own.nTableNo, 2);
    EXPECT_EQ(own.nChair, c);
    silver[c] = own.nSilver;
  }
  for (int game = 0; game < 2; game++) {
    for (ScriptedSeat& s : seats)
      ASSERT_TRUE(s.StartGame());
    std::vector<ScriptedSeat*> all = {&seats[0], &seats[1], &seats[2], &seats[3]};
    ASSERT_TRUE(PlayUntilEnd(all)) << "game " << game;
    for (int c = 0; c < 4; c++) {
      ASSERT_TRUE(seats[c].errors.empty()) << "chair " << c << ": " << Errors(seats[c]);
      const GameEndInfo& e = seats[c].end;
      // Each client has the same end record, and it starts from the silver the server holds.
      EXPECT_EQ(memcmp(&e, &seats[0].end, sizeof(e)), 0);
      EXPECT_EQ(e.nSilverBefore[c], silver[c]) << "chair " << c << " game " << game;
      EXPECT_EQ(e.nBoutNumber, game + 1);
    }
    for (int c = 0; c < 4; c++)
      silver[c] += seats[0].end.nSilverResults[c];
    // Players saw their own throws land: nobody played for them.
    for (ScriptedSeat& s : seats)
      EXPECT_EQ(s.nPlayedForMe, 0);
  }
}

TEST(ServerGame, OneSeatPlaysBesideThreeServerRobots)
{
  srv::ServerOptions o = TestOptions();
  o.robots = true;
  ServerHarness server(o);
  ScriptedSeat seat;
  Message reply;
  ASSERT_TRUE(seat.Enter(server.port(), 500, 1, 3, &reply));
  for (int c = 0; c < 3; c++) {
    PlayerInfo robot = RecordOf(reply, c);
    EXPECT_GE(robot.nUserID, srv::kRobotUserIdBase);
    EXPECT_EQ(robot.nChair, c);
  }
  // The seat states name the robots started.
  seat.client.Post(GR_QUERY_SEAT_STATES, &reply.data[0], 16);
  Message states;
  ASSERT_TRUE(seat.client.WaitNotify(GN_SEAT_STATES, &states));
  SeatWordsNotify w = states.as<SeatWordsNotify>();
  EXPECT_EQ(w.nWords[0], SEAT_STATE_STARTED);
  EXPECT_EQ(w.nWords[3], 0);
  ASSERT_TRUE(seat.StartGame());
  ASSERT_TRUE(PlayUntilEnd({&seat}));
  EXPECT_TRUE(seat.errors.empty()) << Errors(seat);
  EXPECT_GT(seat.nOwnThrows, 0);
  // A second game with the same robots.
  ASSERT_TRUE(seat.StartGame());
  ASSERT_TRUE(PlayUntilEnd({&seat}));
  EXPECT_TRUE(seat.errors.empty()) << Errors(seat);
  EXPECT_EQ(seat.end.nBoutNumber, 2);
}

TEST(ServerGame, ALookerOnSeesNoHandUntilThePlayerAllowsIt)
{
  srv::ServerOptions o = TestOptions();
  o.robots = true;
  o.robotDelayMs = 50;
  ServerHarness server(o);
  ScriptedSeat player;
  ASSERT_TRUE(player.Enter(server.port(), 600, 0, 0));
  TestClient watcher;
  ASSERT_TRUE(watcher.Connect(server.port()));
  std::vector<uint8_t> body = EnterBody(601, 0, 0, true);
  Message r;
  ASSERT_TRUE(watcher.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r));
  ASSERT_EQ(r.nCode, GR_RESULT_ENTER_OK_DATA);
  ASSERT_TRUE(player.StartGame());
  Message start;
  ASSERT_TRUE(watcher.WaitNotify(GN_GAME_START, &start));
  GameStartInfo s = start.as<GameStartInfo>();
  for (int id : s.nHand)
    EXPECT_EQ(id, -1);
  // Asking reaches the player; the player allows it; the watcher gets the hand.
  HeadRequest ask = {};
  ask.head = {601, 1, 0, 0};
  watcher.Post(GR_ASK_LOOK_CARDS, &ask, sizeof(ask));
  Message asked;
  ASSERT_TRUE(player.client.WaitNotify(GN_ASK_LOOK_CARDS, &asked));
  EXPECT_EQ(asked.int_at(0), 601);
  AllowLookCardsRequest allow = {};
  allow.head = {600, 1, 0, 0};
  allow.nWatcherUserID = 601;
  allow.bAllow = 1;
  player.client.Post(GR_ALLOW_LOOK_CARDS, &allow, sizeof(allow));
  Message answer, shown;
  ASSERT_TRUE(watcher.WaitNotify(GN_LOOK_CARDS_ANSWER, &answer));
  EXPECT_EQ(answer.int_at(16), 601);
  EXPECT_EQ(answer.int_at(20), 1);
  ASSERT_TRUE(watcher.WaitNotify(GN_SHOW_CARDS, &shown));
  ShowCardsNotify sc = shown.as<ShowCardsNotify>();
  EXPECT_EQ(sc.nChair, 0);
  player.client.Pump(50);
  while (!player.client.m_notifications.empty()) {
    player.Handle(player.client.m_notifications.front());
    player.client.m_notifications.pop_front();
  }
  std::vector<int> want = player.hand, got(sc.nCards, sc.nCards + sc.nCount);
  std::sort(want.begin(), want.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, want);
}

// The test faults: the first throw and the first whole-table request fail, and then the server
// serves as before, so a client that recovers plays the game to its end.
TEST(ServerGame, TheTestFaultsFailTheFirstThrowAndWholeTableRequestThenServeAgain)
{
  srv::ServerOptions o = TestOptions();
  o.robots = true;
  o.refuseThrows = 1;
  o.failTableInfo = 1;
  ServerHarness server(o);
  ScriptedSeat seat;
  ASSERT_TRUE(seat.Enter(server.port(), 600, 1, 0));
  ASSERT_TRUE(seat.StartGame());
  for (int i = 0; i < 400 && seat.errors.empty() && !seat.bEnded; i++)
    seat.Step(50);
  ASSERT_EQ(seat.errors.size(), 1u);
  EXPECT_EQ(seat.errors[0], "a throw was refused: " + std::to_string(GR_RESULT_FAILED));

  HeadRequest h = {};
  h.head = {600, 1, 1, 0};
  Message r;
  ASSERT_TRUE(seat.client.Request(GR_GET_TABLE_INFO, h, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_FAILED);
  ASSERT_TRUE(seat.client.Request(GR_GET_TABLE_INFO, h, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_OK);
  EXPECT_EQ(r.size(), (int)sizeof(GameTableInfo));

  // Still the seat's turn: the same throw is taken now, and the game goes to its end.
  seat.errors.clear();
  seat.nTurn = seat.nChair;
  ASSERT_TRUE(PlayUntilEnd({&seat}));
  EXPECT_TRUE(seat.errors.empty()) << Errors(seat);
  EXPECT_EQ(seat.nPlayedForMe, 0);
}
