// Hostile and broken input: each attack closes the offending connection (or gets an error
// result) and leaves the server serving everyone else; and a bounded load of 200 robot tables
// with lookers-on finishes every game it starts.
#include <gtest/gtest.h>

#include <cstring>

#include "ServerHarness.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "net/COskCipher.h"
#include "net/COskCodec.h"
#include "net/COskCrc32.h"

using namespace testutil;

namespace {

std::vector<uint8_t> Greeting()
{
  COskByteBuffer g;
  g.Clear();
  net::BuildGreeting(g, OSK_GREETING_TEXT, OSK_GREETING_LENGTH);
  return std::vector<uint8_t>(g.GetData(), g.GetData() + g.GetSize());
}

// The frames of a request as a client sends them, with a codec of the caller's choosing.
std::vector<uint8_t> RequestFrames(int nCode, const std::vector<uint8_t>& body, const uint8_t* key, int nCipher,
                                   int nType = OSK_FRAME_MESSAGE)
{
  OskMessage m = {};
  m.nHeader[1] = nCode;
  m.nDataLength = (int)body.size();
  m.pData = (BYTE*)body.data();
  COskByteBuffer encoded, frames;
  encoded.Clear();
  frames.Clear();
  net::EncodeMessage(m, key, 128, nCipher, 0, encoded);
  int32_t seq = 0;
  net::BuildMessageFrames(frames, encoded, nType, 1, &seq, 1, OSK_MAX_CHUNK, TRUE);
  return std::vector<uint8_t>(frames.GetData(), frames.GetData() + frames.GetSize());
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace

TEST(ServerInput, EachAttackClosesOnlyTheAttackersConnection)
{
  ServerHarness server(TestOptions());
  ScriptedSeat player;
  ASSERT_TRUE(player.Enter(server.port(), 900, 5, 1));
  const uint8_t* key = kDefaultServerKey;
  uint8_t otherKey[16];
  memcpy(otherKey, key, 16);
  otherKey[0] ^= 0x55;
  std::vector<uint8_t> version = RequestFrames(GR_CHECK_VERSION, {}, key, OSK_CIPHER_AES);
  std::vector<uint8_t> badCrc = version;
  badCrc[4 + 12] ^= 1;  // the CRC word
  std::vector<uint8_t> shortFrame = {56, 0, 0, 0};
  shortFrame.resize(60, 0);
  std::vector<uint8_t> longFrame = {0xD9, 0x13, 0, 0};  // 5081: beyond the largest frame
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"a wrong greeting", {21,  0,   0,   0,   'H', 'e', 'l', 'l', 'o', '?', ' ', 'G', 'a',
                            'm', 'e', ' ', 'C', 'h', 'a', 'n', 'n', 'e', 'l', '.', 0}},
      {"a greeting of 100000 bytes", {0xA0, 0x86, 0x01, 0x00}},
      {"a frame without payload", Concat(Greeting(), shortFrame)},
      {"a frame beyond the largest", Concat(Greeting(), longFrame)},
      {"a wrong CRC", Concat(Greeting(), badCrc)},
      {"a reply frame from a client",
       Concat(Greeting(), RequestFrames(GR_CHECK_VERSION, {}, key, OSK_CIPHER_AES, OSK_FRAME_REPLY))},
      {"a message without the cipher", Concat(Greeting(), RequestFrames(GR_CHECK_VERSION, {}, key, 0))},
      {"a message under another key",
       Concat(Greeting(), RequestFrames(GR_CHECK_VERSION, {}, otherKey, OSK_CIPHER_AES))},
      {"a request of 20000 bytes",
       Concat(Greeting(), RequestFrames(GR_CHAT, std::vector<uint8_t>(20000, 'x'), key, OSK_CIPHER_AES))},
  };
  for (Case& c : cases) {
    TestClient attacker;
    ASSERT_TRUE(attacker.Connect(server.port(), false)) << c.what;
    attacker.SendRaw(c.bytes.data(), c.bytes.size());
    EXPECT_TRUE(attacker.WaitClosed(3000)) << c.what;
    // The player at the table is served as before.
    Message r;
    ASSERT_TRUE(player.client.Request(GR_CHECK_VERSION, nullptr, 0, &r)) << c.what;
    EXPECT_EQ(r.int_at(0), 1);
    EXPECT_EQ(r.int_at(4), 3);
  }
  // Bodies too short for their request get an error result, and the connection stays.
  struct Short {
    int nCode;
    int nLength;
    int nResult;
  } shorts[] = {
      {GR_ENTER_GAME, 50, GR_RESULT_BAD_PARAMETER}, {GR_SAFEBOX_TAKE, 40, GR_RESULT_FAILED},
      {GR_THROW_CARDS, 8, GR_RESULT_BAD_PARAMETER}, {GR_CLAIM_ALLOWANCE2, 20, GR_RESULT_BAD_PARAMETER},
      {GR_ALLOW_LOOK_CARDS, 8, GR_RESULT_FAILED},
  };
  for (Short& s : shorts) {
    std::vector<uint8_t> body(s.nLength, 0);
    Message r;
    ASSERT_TRUE(player.client.Request(s.nCode, body.data(), s.nLength, &r)) << s.nCode;
    EXPECT_EQ(r.nCode, s.nResult) << s.nCode;
  }
  // A request sent without waiting gets no reply: the next reply is the next request's.
  HeadRequest h = {};
  h.head = {900, 1, 5, 1};
  player.client.Post(GR_START_GAME, &h, sizeof(h));
  Message r;
  ASSERT_TRUE(player.client.Request(GR_CHECK_VERSION, nullptr, 0, &r));
  EXPECT_EQ(r.size(), 28);
  EXPECT_FALSE(player.client.is_closed());
}

TEST(ServerInput, AClientCannotChangeAnotherPlayersSeat)
{
  ServerHarness server(TestOptions());
  ScriptedSeat a, b;
  ASSERT_TRUE(a.Enter(server.port(), 910, 6, 0));
  // Another user cannot take a held chair.
  Message r;
  EXPECT_FALSE(b.Enter(server.port(), 911, 6, 0, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_ENTER_FAILED);
  // Nor enter as the first user while its connection is alive: the player keeps its chair and
  // its connection.
  std::vector<uint8_t> other = EnterBody(910, 6, 1);
  ASSERT_TRUE(b.client.Request(GR_ENTER_GAME, other.data(), (int)other.size(), &r));
  EXPECT_EQ(r.nCode, GR_RESULT_ENTER_FAILED);
  ASSERT_TRUE(a.client.Request(GR_CHECK_VERSION, nullptr, 0, &r));
  EXPECT_FALSE(a.client.is_closed());
  ScriptedSeat watcher;
  ASSERT_TRUE(watcher.Enter(server.port(), 912, 6, 3));
  // Once the player's connection is gone it may come back on another one, to its own chair.
  a.client.Close();
  ASSERT_TRUE(watcher.client.WaitNotify(GN_PLAYER_LEFT, nullptr, 3000));
  std::vector<uint8_t> back = EnterBody(910, 6, 0);
  ASSERT_TRUE(b.client.Request(GR_ENTER_GAME, back.data(), (int)back.size(), &r));
  EXPECT_EQ(r.nCode, GR_RESULT_ENTER_OK_DATA);
}

TEST(ServerInput, TheSafeBoxAsksTheChallengeAndMovesSilverBothWays)
{
  ServerHarness server(TestOptions());
  ScriptedSeat s;
  Message enter;
  ASSERT_TRUE(s.Enter(server.port(), 920, 7, 2, &enter));
  SafeBoxOpenRequest open = {};
  open.nUserID = 920;
  Message r;
  ASSERT_TRUE(s.client.Request(GR_SAFEBOX_OPEN, open, &r));
  ASSERT_EQ(r.nCode, GR_RESULT_OK);
  SafeBoxInfo box = r.as<SafeBoxInfo>();
  EXPECT_EQ(box.nSafeBoxSilver, 50000);
  // Without a protect password no challenge is needed.
  ASSERT_TRUE(s.client.Request(GR_SAFEBOX_CHALLENGE, open, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_NO_CHALLENGE);
  SafeBoxMoveRequest take = {};
  take.nUserID = 920;
  take.nAmount = 1500;
  take.nKind = SAFEBOX_KIND_TAKE;
  ASSERT_TRUE(s.client.Request(GR_SAFEBOX_TAKE, take, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_OK);
  Message changed;
  ASSERT_TRUE(s.client.WaitNotify(GN_SILVER_CHANGED, &changed));
  EXPECT_EQ(changed.int_at(8), SILVER_CHANGE_TAKE);
  EXPECT_EQ(changed.int_at(12), 1500);
  EXPECT_EQ(changed.int_at(16), 10000 + 1500);
  take.nAmount = 60000;
  ASSERT_TRUE(s.client.Request(GR_SAFEBOX_TAKE, take, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_NOT_ENOUGH);
  SafeBoxMoveRequest save = take;
  save.nKind = SAFEBOX_KIND_SAVE;
  save.nAmount = 500;
  ASSERT_TRUE(s.client.Request(GR_SAFEBOX_SAVE, save, &r));
  EXPECT_EQ(r.nCode, GR_RESULT_OK);
  ASSERT_TRUE(s.client.Request(GR_SAFEBOX_OPEN, open, &r));
  box = r.as<SafeBoxInfo>();
  EXPECT_EQ(box.nSafeBoxSilver, 50000 - 1500 + 500);
  EXPECT_EQ(box.nGameSilver, 10000 + 1000);
}

TEST(ServerInput, TheChallengeAnswerFollowsTheKeypadRule)
{
  // Ten digits make groups 1234, 5678 and 90; the challenge adds its two halves.
  EXPECT_EQ(SafeBoxAnswer("1234567890", 12345678), 1234 + 5678 + 90 + 1234 + 5678);
  EXPECT_EQ(SafeBoxAnswer("", 87654321), 8765 + 4321);
  EXPECT_EQ(SafeBoxAnswer("12345678901234567890", 0), 1234 + 5678 + 9012 + 3456);
}

TEST(ServerLoad, TwoHundredRobotTablesFinishEveryGameTheyStart)
{
  srv::ServerOptions o = TestOptions();
  o.tables = 200;
  o.robotTables = 200;
  o.robotGames = 2;
  o.exitWhenRobotsDone = true;
  ServerHarness server(o);
  ASSERT_TRUE(server.started());
  // Lookers-on on a few tables read every notification on the way.
  std::vector<std::unique_ptr<ScriptedSeat>> watchers;
  for (int i = 0; i < 8; i++) {
    auto w = std::make_unique<ScriptedSeat>();
    w->bPlays = false;
    ASSERT_TRUE(w->client.Connect(server.port()));
    std::vector<uint8_t> body = EnterBody(5000 + i, i * 25, 0, true);
    Message r;
    ASSERT_TRUE(w->client.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r));
    watchers.push_back(std::move(w));
  }
  int nEnds = 0;
  for (int round = 0; round < 3000; round++) {
    bool closed = true;
    for (auto& w : watchers) {
      w->client.Pump(2);
      while (!w->client.m_notifications.empty()) {
        nEnds += w->client.m_notifications.front().nCode == GN_GAME_END;
        w->client.m_notifications.pop_front();
      }
      closed &= w->client.is_closed();
    }
    if (closed)
      break;
  }
  server.Stop();
  EXPECT_EQ(server.stats().nGamesFinished, 400);
  EXPECT_EQ(server.stats().nProtocolErrors, 0);
  EXPECT_GT(nEnds, 0);
}
