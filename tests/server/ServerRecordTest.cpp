// The server's recording of what it sent: a game of four scripted seats and an allowed looker-on
// is written line by line with each receiver's seat, the hands go only where they may, and the
// safe box's challenge stays out of the file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "ServerHarness.h"
#include "e2e/CardRecording.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"

using namespace testutil;
namespace fs = std::filesystem;

namespace {

std::string Hex(const void* p, size_t n)
{
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; i++) {
    snprintf(two, sizeof(two), "%02x", ((const uint8_t*)p)[i]);
    out += two;
  }
  return out;
}

TEST(ServerRecord, EveryReplyAndNotificationIsRecordedWithItsReceiverAndNoHandLeaks)
{
  char pattern[] = "/tmp/vrak-server-record-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  std::string dir = pattern;
  std::ofstream(dir + "/server.ini") << "[User703]\nProtectPassword=24681357\n";
  srv::ServerOptions o = TestOptions();
  o.iniFile = dir + "/server.ini";
  o.recordFile = dir + "/record.txt";
  ServerHarness server(o);
  ASSERT_TRUE(server.started());

  ScriptedSeat seats[4];
  for (int c = 0; c < 4; c++)
    ASSERT_TRUE(seats[c].Enter(server.port(), 700 + c, 1, c));
  // The last seat asks for the safe box's challenge: a secret of its exchange.
  SafeBoxOpenRequest open = {};
  open.nUserID = 703;
  Message challenge;
  ASSERT_TRUE(seats[3].client.Request(GR_SAFEBOX_CHALLENGE, open, &challenge));
  ASSERT_EQ(challenge.nCode, GR_RESULT_OK);
  int32_t nChallenge = challenge.as<SafeBoxChallenge>().nChallenge;

  TestClient watcher;
  ASSERT_TRUE(watcher.Connect(server.port()));
  std::vector<uint8_t> body = EnterBody(710, 1, 0, true);
  Message r;
  ASSERT_TRUE(watcher.Request(GR_ENTER_GAME, body.data(), (int)body.size(), &r));
  AllowLookCardsRequest allow = {};
  allow.head = {700, 1, 1, 0};
  allow.nWatcherUserID = 710;
  allow.bAllow = 1;
  ASSERT_TRUE(seats[0].client.Request(GR_ALLOW_LOOK_CARDS, allow, &r));
  ASSERT_EQ(r.nCode, GR_RESULT_OK);

  for (ScriptedSeat& s : seats)
    ASSERT_TRUE(s.StartGame());
  ASSERT_TRUE(PlayUntilEnd({&seats[0], &seats[1], &seats[2], &seats[3]}));
  watcher.Pump(200);
  server.Stop();

  std::stringstream text;
  text << std::ifstream(o.recordFile).rdbuf();
  std::vector<std::string> errors;
  std::vector<SentRecord> records = ParseRecording(text.str(), &errors);
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_TRUE(FindHandLeaks(records).empty()) << FindHandLeaks(records)[0];

  // Each player's start record stands under its own connection, user and chair.
  for (int c = 0; c < 4; c++) {
    SCOPED_TRACE(c);
    int nStarts = 0;
    for (const SentRecord& s : records) {
      if (s.bReply || s.nCode != GN_GAME_START || s.nUserID != 700 + c)
        continue;
      nStarts++;
      EXPECT_EQ(s.nTable, 1);
      EXPECT_EQ(s.nChair, c);
      EXPECT_FALSE(s.bLookOn);
      EXPECT_EQ(memcmp(s.body.data(), &seats[c].start, sizeof(GameStartInfo)), 0);
    }
    EXPECT_EQ(nStarts, 1);
  }
  // The looker-on's lines say so, and it was shown the hand it was allowed.
  int nShown = 0, nWatcherLines = 0;
  for (const SentRecord& s : records) {
    if (s.nUserID != 710)
      continue;
    nWatcherLines++;
    EXPECT_TRUE(s.bLookOn);
    EXPECT_EQ(s.nChair, 0);
    nShown += !s.bReply && s.nCode == GN_SHOW_CARDS;
  }
  EXPECT_GT(nWatcherLines, 5);
  EXPECT_GE(nShown, 1);
  // The challenge's reply is there without its body.
  bool bChallengeLine = false;
  for (const SentRecord& s : records) {
    if (s.bReply && s.nCode == GR_SAFEBOX_CHALLENGE) {
      bChallengeLine = true;
      EXPECT_EQ(s.nLength, (int)sizeof(SafeBoxChallenge));
      EXPECT_TRUE(s.body.empty());
    }
  }
  EXPECT_TRUE(bChallengeLine);
  EXPECT_EQ(text.str().find(Hex(&nChallenge, 4)), std::string::npos);
  EXPECT_EQ(text.str().find(Hex("24681357", 8)), std::string::npos);
  std::error_code ec;
  fs::remove_all(dir, ec);
}

}  // namespace
