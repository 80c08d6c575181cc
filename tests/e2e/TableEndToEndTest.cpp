// The whole system at one table: vrak-hall starts four vrak clients (and lookers-on) on the
// headless display at a table of vrak-server, and they play under trusteeship. What each program
// logs, the hall's output and the server's recording of everything it sent are compared: the
// players agree on who sits where and on the result, chat arrives as it was sent, no hand goes
// where it may not, a watched hand only with the player's leave, and a client killed mid-game
// comes back into the running game.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CardRecording.h"
#include "HallPeers.h"
#include "ServerPeers.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/GameRecords.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/GameRecords.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "server/TestClient.h"
#include "win/user.h"

namespace fs = std::filesystem;
using testutil::SentRecord;

namespace {

testutil::PrivateRuntimeDir g_runtime;
const size_t npos = std::string::npos;
const int kTable = 1;

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The numbers after the text on each line that holds it, one list per line.
std::vector<std::vector<int>> NumbersAfterEach(const std::string& log, const std::string& text)
{
  std::vector<std::vector<int>> out;
  for (size_t at = log.find(text); at != npos; at = log.find(text, at + 1)) {
    size_t end = log.find('\n', at);
    std::string rest = log.substr(at + text.size(), (end == npos ? log.size() : end) - at - text.size());
    for (char& c : rest)
      if (c == ',' || c == '+')
        c = ' ';
    std::istringstream line(rest);
    std::vector<int> v;
    int n;
    while (line >> n)
      v.push_back(n);
    out.push_back(v);
  }
  return out;
}

class TableEndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vrak-e2e-table-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    setenv("VRAK_DISPLAY", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("VRAK_AUTOPLAY", "1", 1);
    unsetenv("VRAK_HOME");
  }
  void TearDown() override
  {
    hall.Stop();
    server.Stop();
    if (HasFailure()) {
      printf("---- hall output\n%s\n---- server log\n%s\n", hall.output().c_str(), ServerLog().c_str());
      for (int user : m_users)
        printf("---- client %d\n%s\n", user, ClientLog(user).c_str());
    }
    std::error_code ec;
    if (!getenv("VRAK_E2E_KEEP"))
      fs::remove_all(m_root, ec);
  }

  // Each client has its own program folder below homes/, with the skins.
  void PrepareHome(int nUserID)
  {
    std::string home = m_root + "/homes/" + std::to_string(nUserID);
    fs::create_directories(home);
    fs::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", home + "/skins");
    m_users.push_back(nUserID);
  }
  bool StartServer(std::vector<std::string> extra = {})
  {
    std::vector<std::string> args = {"--log",
                                     m_root + "/server.log",
                                     "--record",
                                     m_root + "/record.txt",
                                     "--robots",
                                     "off",
                                     "--robot-delay",
                                     "300",
                                     "--pause",
                                     "0",
                                     "--quiet",
                                     "--tables",
                                     "4"};
    args.insert(args.end(), extra.begin(), extra.end());
    bool ok = server.Start(args);
    EXPECT_TRUE(ok) << server.error();
    return ok;
  }
  // The hall starts the clients named by --player and --looker in extra.
  bool StartHall(std::vector<std::string> extra)
  {
    std::vector<std::string> args = {"--folder",       m_root + "/hall",     "--client", VRAK_PROGRAM,
                                     "--client-homes", m_root + "/homes",    "--port",   std::to_string(server.port()),
                                     "--log",          m_root + "/hall.log", "--table",  std::to_string(kTable)};
    for (size_t i = 0; i + 1 < extra.size(); i++)
      if (extra[i] == "--player" || extra[i] == "--looker")
        PrepareHome(atoi(extra[i + 1].c_str()));
    args.insert(args.end(), extra.begin(), extra.end());
    bool ok = hall.Start(args);
    EXPECT_TRUE(ok) << hall.error();
    return ok;
  }

  std::string ServerLog() { return ReadFile(m_root + "/server.log"); }
  std::string ClientLog(int nUserID)
  {
    std::string all;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_root + "/homes/" + std::to_string(nUserID), ec))
      if (entry.path().extension() == ".log")
        all += ReadFile(entry.path().string());
    return all;
  }
  std::vector<SentRecord> Records()
  {
    std::vector<std::string> errors;
    std::vector<SentRecord> r = testutil::ReadRecording(m_root + "/record.txt", &errors);
    EXPECT_TRUE(errors.empty()) << errors[0];
    return r;
  }
  bool WaitUntil(const std::function<bool()>& done, int nTimeoutMs)
  {
    int64_t end = testutil::now_ms() + nTimeoutMs;
    while (!done()) {
      if (testutil::now_ms() > end)
        return false;
      testutil::pause_ms(100);
    }
    return true;
  }
  bool WaitServerLog(const std::string& text, int nTimeoutMs)
  {
    return WaitUntil([&] { return ServerLog().find(text) != npos; }, nTimeoutMs);
  }
  bool WaitClientLog(int nUserID, const std::string& text, int nTimeoutMs)
  {
    return WaitUntil([&] { return ClientLog(nUserID).find(text) != npos; }, nTimeoutMs);
  }
  // The game's end as the server logged it: the finish line's silver per chair.
  std::vector<int> ServerSilver(int nGame)
  {
    auto lines = NumbersAfterEach(ServerLog(),
                                  "table " + std::to_string(kTable) + " game " + std::to_string(nGame) + ": finish");
    if (lines.empty())
      return {};
    std::string log = ServerLog();
    size_t at = log.find("table " + std::to_string(kTable) + " game " + std::to_string(nGame) + ": finish");
    return NumbersAfterEach(log.substr(at, log.find('\n', at) - at), " silver").at(0);
  }
  // The client's game ends as it logged them: silver per chair, one list per game.
  std::vector<std::vector<int>> ClientSilver(int nUserID)
  {
    std::vector<std::vector<int>> out;
    std::string log = ClientLog(nUserID);
    for (size_t at = log.find("game end: flags"); at != npos; at = log.find("game end: flags", at + 1)) {
      std::vector<std::vector<int>> v = NumbersAfterEach(log.substr(at, log.find('\n', at) - at), "silver ");
      if (!v.empty())
        out.push_back(v[0]);
    }
    return out;
  }
  // Each of the four players' clients ended the game with the server's silver per chair.
  void ExpectPlayersHaveTheServersResult(const std::vector<int>& silver)
  {
    ASSERT_EQ(silver.size(), 4u);
    for (int user = 1001; user <= 1004; user++) {
      SCOPED_TRACE(user);
      ASSERT_TRUE(WaitClientLog(user, "game end: ", 30000));
      std::vector<std::vector<int>> ends = ClientSilver(user);
      ASSERT_FALSE(ends.empty());
      EXPECT_EQ(ends.back(), silver) << "the client's result differs from the server's";
    }
  }
  // The pid of the client of a user, from the hall's line of its (latest) start.
  pid_t ClientPid(int nUserID)
  {
    pid_t pid = -1;
    std::string out = hall.output();
    for (size_t at = out.find("started: pid "); at != npos; at = out.find("started: pid ", at + 1)) {
      int nPid = 0, nUser = 0;
      if (sscanf(out.c_str() + at, "started: pid %d, user %d", &nPid, &nUser) == 2 && nUser == nUserID)
        pid = nPid;
    }
    return pid;
  }
  // Who sits where, as each connection of a user was told: the enter reply's records, then
  // players entering and leaving.
  std::map<int, std::map<int, int>> SeatsAsTold(const std::vector<SentRecord>& records)
  {
    std::map<int, std::map<int, int>> told;  // user -> chair -> user
    for (const SentRecord& r : records) {
      if (!r.nUserID || r.nTable != kTable)
        continue;
      auto& seats = told[r.nUserID];
      if (r.bReply && r.nCode == GR_ENTER_GAME && r.nResult == GR_RESULT_ENTER_OK_DATA) {
        seats.clear();
        for (int c = 0; c < 4; c++) {
          PlayerInfo p = r.as<PlayerInfo>(sizeof(EnterGameReplyHead) + c * sizeof(PlayerInfo));
          if (p.nUserID)
            seats[c] = p.nUserID;
        }
      } else if (!r.bReply && r.nCode == GN_PLAYER_ENTERED) {
        PlayerInfo p = r.as<PlayerInfo>();
        if (p.nChair >= 0 && p.nChair < 4)
          seats[p.nChair] = p.nUserID;
      } else if (!r.bReply && r.nCode == GN_PLAYER_LEFT) {
        seats.erase(r.as<PlayerLeftNotify>().nChair);
      }
    }
    return told;
  }

  std::string m_root;
  std::vector<int> m_users;
  testutil::ServerProcess server;
  testutil::HallProcess hall;
};

std::vector<std::string> Players()
{
  return {"--player", "1001:0", "--player", "1002:1", "--player", "1003:2", "--player", "1004:3"};
}

// A scripted connection of the test (the client's own transport codec) that enters as a
// looker-on or player.
bool EnterScripted(testutil::TestClient& c, int nPort, int nUserID, int nChair, bool bLookOn)
{
  if (!c.Connect(nPort))
    return false;
  PlayerInfoEx ex = {};
  ex.nUserID = nUserID;
  ex.nGameID = 1;
  ex.nRoomID = 1;
  ex.nTableNo = kTable;
  ex.nChair = nChair;
  ex.nLookOn = bLookOn;
  memcpy(ex.szMachineId, "e2e-test-machine-0123456789abcde", 32);
  testutil::Message r;
  return c.Request(GR_ENTER_GAME, ex, &r) && r.nCode == GR_RESULT_ENTER_OK_DATA;
}

TEST_F(TableEndToEnd, FourClientsPlayAWholeGameUnderTrusteeshipAgreeOnItAndChatArrivesAsSent)
{
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(StartHall(Players()));
  for (int c = 0; c < 4; c++)
    ASSERT_TRUE(
        WaitServerLog("user " + std::to_string(1001 + c) + " entered table 1 chair " + std::to_string(c), 60000));

  // A line with a face and a link, from a looker-on of the table to the four players.
  testutil::TestClient talker;
  ASSERT_TRUE(EnterScripted(talker, server.port(), 3001, 0, true));
  const char kLine[] = "<z=7>看这里 http://127.0.0.1/e2e?a=1&b=2";
  ChatRequest chat = {};
  chat.head = {3001, 1, kTable, 0};
  snprintf(chat.szText, sizeof(chat.szText), "%s", kLine);
  testutil::Message reply;
  ASSERT_TRUE(talker.Request(GR_CHAT, chat, &reply));
  EXPECT_EQ(reply.nCode, GR_RESULT_OK);

  ASSERT_TRUE(WaitServerLog("table 1 game 1: finish", 240000)) << "the game did not end";
  std::vector<int> silver = ServerSilver(1);
  ExpectPlayersHaveTheServersResult(silver);
  int nSum = 0;
  for (int s : silver)
    nSum += s;
  EXPECT_EQ(nSum, 0) << "no fee is taken in this room: the silver moves between the players";

  // Who sits where: the server's log, whom the hall started where, what each client was told.
  std::string log = ServerLog(), out = hall.output();
  std::vector<SentRecord> records = Records();
  auto told = SeatsAsTold(records);
  for (int c = 0; c < 4; c++) {
    int user = 1001 + c;
    SCOPED_TRACE(user);
    EXPECT_NE(log.find("user " + std::to_string(user) + " entered table 1 chair " + std::to_string(c)), npos);
    EXPECT_NE(out.find("user " + std::to_string(user) + ", table 1, chair " + std::to_string(c) + ":"), npos);
    std::map<int, int> want = {{0, 1001}, {1, 1002}, {2, 1003}, {3, 1004}};
    EXPECT_EQ(told[user], want);
  }
  // The chat line reached the four players as it was sent; the sender had no echo.
  int nChatLines = 0;
  for (const SentRecord& r : records) {
    if (r.bReply || r.nCode != GN_CHAT)
      continue;
    nChatLines++;
    EXPECT_NE(r.nUserID, 3001);
    ChatRequest got = r.as<ChatRequest>();
    EXPECT_STREQ(got.szText, kLine);
    EXPECT_EQ(got.head.nUserID, 3001);
  }
  EXPECT_EQ(nChatLines, 4);
  // Every client is still there after the line and the game.
  EXPECT_EQ(out.find(") ended: exit code"), npos);
}

TEST_F(TableEndToEnd, NoConnectionIsSentACardItMayNotSeeInAGameWithALookerOn)
{
  ASSERT_TRUE(StartServer());
  std::vector<std::string> args = Players();
  // The looker-on comes once the players sit: an empty chair cannot be watched.
  PrepareHome(2001);
  args.insert(args.end(), {"--step", "wait ready 4 60000", "--step", "sleep 3000", "--step", "start 2001 2 look-on"});
  ASSERT_TRUE(StartHall(args));
  ASSERT_TRUE(WaitServerLog("table 1 game 1: finish", 240000)) << "the game did not end";
  ASSERT_TRUE(WaitClientLog(2001, "game end: ", 30000));
  std::vector<SentRecord> records = Records();
  std::vector<std::string> leaks = testutil::FindHandLeaks(records);
  EXPECT_TRUE(leaks.empty()) << leaks.size() << " leaks, the first: " << leaks[0];
  // The looker-on watched the game: its start (without a hand), the throws and the end.
  int nStarts = 0, nThrows = 0, nEnds = 0, nAllThrows = 0;
  for (const SentRecord& r : records) {
    // A looker-on that comes in once the game runs has it in its enter reply.
    if (r.bReply && r.nUserID == 2001 && r.nCode == GR_ENTER_GAME &&
        r.nLength == int(sizeof(EnterGameReplyHead) + 4 * sizeof(PlayerInfo) + sizeof(GameTableInfo)))
      nStarts++;
    if (r.bReply)
      continue;
    if (r.nUserID == 1001 && r.nCode == GN_CARDS_THROWN)
      nAllThrows++;
    if (r.nUserID != 2001)
      continue;
    EXPECT_TRUE(r.bLookOn);
    nStarts += r.nCode == GN_GAME_START;
    nThrows += r.nCode == GN_CARDS_THROWN;
    nEnds += r.nCode == GN_GAME_END;
  }
  EXPECT_EQ(nStarts, 1);
  EXPECT_EQ(nEnds, 1);
  EXPECT_GT(nThrows, 10);
  EXPECT_LE(nThrows, nAllThrows);
}

// A chair's hand at a record: the dealt hand less what the chair threw before it, each throw
// counted once, as the witness (a connection that is sent every throw) received it.
std::vector<int> HandAt(const std::vector<SentRecord>& records, size_t nUpTo, int nChair, int nWitness)
{
  std::multiset<int> hand;
  for (size_t i = 0; i < nUpTo; i++) {
    const SentRecord& r = records[i];
    if (r.bReply || r.nTable != kTable)
      continue;
    if (r.nCode == GN_GAME_START && !r.bLookOn && r.nChair == nChair) {
      hand.clear();
      for (int id : r.as<GameStartInfo>().nHand)
        if (id >= 0)
          hand.insert(id);
    } else if (r.nCode == GN_CARDS_THROWN && r.nUserID == nWitness) {
      CardsThrownNotify n = r.as<CardsThrownNotify>();
      if (n.nChair == nChair)
        for (int k = 0; k < n.nCount && k < 64; k++)
          if (auto it = hand.find(n.nCards[k]); it != hand.end())
            hand.erase(it);
    }
  }
  return std::vector<int>(hand.begin(), hand.end());
}

// Asking and answering both need a person at the clients (the looker-on's button has no command
// handler yet, and the player's popup answers to its pane only), so the asker and the watched
// player are connections of the test; the three other players and a second looker-on of the
// same chair are real clients, and that looker-on, never allowed, never sees the hand.
TEST_F(TableEndToEnd, ALookerOnRefusedThenAllowedSeesExactlyTheWatchedHandFromThenOn)
{
  ASSERT_TRUE(StartServer());
  testutil::TestClient player, asker;
  ASSERT_TRUE(EnterScripted(player, server.port(), 1001, 0, false));
  ASSERT_TRUE(StartHall({"--player", "1002:1", "--player", "1003:2", "--player", "1004:3", "--looker", "2001:0"}));
  ASSERT_TRUE(WaitServerLog("user 2001 entered table 1 chair 0 watching", 60000));
  ASSERT_TRUE(EnterScripted(asker, server.port(), 2002, 0, true));
  HeadRequest start = {};
  start.head = {1001, 1, kTable, 0};
  testutil::Message r;
  ASSERT_TRUE(player.Request(GR_START_GAME, start, &r));
  ASSERT_TRUE(player.WaitNotify(GN_GAME_START, nullptr, 60000));

  for (int bAllow = 0; bAllow <= 1; bAllow++) {
    SCOPED_TRACE(bAllow);
    HeadRequest ask = {};
    ask.head = {2002, 1, kTable, 0};
    ASSERT_TRUE(asker.Request(GR_ASK_LOOK_CARDS, ask, &r));
    testutil::Message asked;
    ASSERT_TRUE(player.WaitNotify(GN_ASK_LOOK_CARDS, &asked, 20000));
    EXPECT_EQ(asked.as<AskLookCardsNotify>().nUserID, 2002);
    AllowLookCardsRequest answer = {};
    answer.head = {1001, 1, kTable, 0};
    answer.nWatcherUserID = 2002;
    answer.bAllow = bAllow;
    ASSERT_TRUE(player.Request(GR_ALLOW_LOOK_CARDS, answer, &r));
    EXPECT_EQ(r.nCode, GR_RESULT_OK);
    testutil::Message told;
    ASSERT_TRUE(asker.WaitNotify(GN_LOOK_CARDS_ANSWER, &told, 20000));
    EXPECT_EQ(told.as<LookCardsAnswerNotify>().bAllowed, bAllow);
  }
  // The player goes: trusteeship plays its chair to the end. The asker keeps reading.
  player.Close();
  ASSERT_TRUE(WaitUntil(
      [&] {
        asker.Pump(50);
        return ServerLog().find("table 1 game 1: finish") != npos;
      },
      240000))
      << "the game did not end";
  ASSERT_TRUE(WaitClientLog(2001, "game end: ", 30000));

  std::vector<SentRecord> records = Records();
  std::vector<std::string> leaks = testutil::FindHandLeaks(records);
  EXPECT_TRUE(leaks.empty()) << leaks.size() << " leaks, the first: " << leaks[0];
  std::vector<int> answers;
  int nShown = 0;
  for (size_t i = 0; i < records.size(); i++) {
    const SentRecord& s = records[i];
    if (s.bReply || s.nCode != GN_SHOW_CARDS) {
      if (!s.bReply && s.nUserID == 2002 && s.nCode == GN_LOOK_CARDS_ANSWER)
        answers.push_back(s.as<LookCardsAnswerNotify>().bAllowed);
      continue;
    }
    EXPECT_EQ(s.nUserID, 2002) << "a hand shown to a connection that did not ask";
    nShown++;
    EXPECT_EQ(answers, std::vector<int>({0, 1})) << "a hand shown before it was allowed";
    ShowCardsNotify n = s.as<ShowCardsNotify>();
    EXPECT_EQ(n.nChair, 0);
    std::vector<int> got(n.nCards, n.nCards + std::min(n.nCount, THROW_CARDS_MAX));
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, HandAt(records, i, 0, 2002)) << "record " << i + 1;
  }
  EXPECT_EQ(answers, std::vector<int>({0, 1}));
  EXPECT_GE(nShown, 1);
}

TEST_F(TableEndToEnd, AClientKilledMidGameIsPlayedForStartedAgainByTheHallAndTheGameEndsForAllFour)
{
  // The dropped chair's trustee thinks slowly, so that the game runs on past the client's return.
  ASSERT_TRUE(StartServer({"--robot-delay", "1500"}));
  std::vector<std::string> args = Players();
  // Away for a round of the table at least, so that its chair's turn comes while it is gone.
  args.insert(args.end(), {"--step", "wait ended 1 240000", "--step", "sleep 10000", "--step", "start 1002 1"});
  ASSERT_TRUE(StartHall(args));
  auto throwsSeenBy = [&](int nUserID) {
    int n = 0;
    for (const SentRecord& s : Records())
      n += !s.bReply && s.nUserID == nUserID && s.nCode == GN_CARDS_THROWN;
    return n;
  };
  ASSERT_TRUE(WaitUntil([&] { return throwsSeenBy(1001) >= 6; }, 120000)) << "the game did not get going";
  pid_t pid = ClientPid(1002);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  ASSERT_TRUE(WaitServerLog("(user 1002) closed", 30000));
  ASSERT_TRUE(WaitServerLog("user 1002 entered table 1 chair 1 (back)", 60000));
  EXPECT_NE(ClientPid(1002), pid);
  ASSERT_TRUE(WaitServerLog("table 1 game 1: finish", 240000)) << "the game did not end";

  ExpectPlayersHaveTheServersResult(ServerSilver(1));
  // While the client was gone its chair was played for; back, it was given the running game.
  std::vector<SentRecord> records = Records();
  int nOld = 0, nNew = 0;
  for (const SentRecord& s : records)
    if (s.nUserID == 1002 && !nOld)
      nOld = s.nConnection;
  size_t firstNew = records.size(), lastOld = 0;
  for (size_t i = 0; i < records.size(); i++) {
    if (records[i].nUserID != 1002)
      continue;
    if (records[i].nConnection == nOld)
      lastOld = i;
    else if (firstNew == records.size()) {
      firstNew = i;
      nNew = records[i].nConnection;
    }
  }
  ASSERT_LT(firstNew, records.size());
  int nPlayedFor = 0;
  for (size_t i = lastOld; i < firstNew; i++)
    nPlayedFor += !records[i].bReply && records[i].nUserID == 1001 &&
                  ((records[i].nCode == GN_CARDS_THROWN && records[i].as<CardsThrownNotify>().nChair == 1) ||
                   (records[i].nCode == GN_CARDS_PASSED && records[i].as<CardsPassedNotify>().nChair == 1));
  EXPECT_GT(nPlayedFor, 0) << "nobody played the dropped chair";
  bool bTableRecord = false;
  for (const SentRecord& s : records)
    if (s.nConnection == nNew && s.bReply && s.nCode == GR_ENTER_GAME)
      bTableRecord = s.nLength == int(sizeof(EnterGameReplyHead) + 4 * sizeof(PlayerInfo) + sizeof(GameTableInfo));
  EXPECT_TRUE(bTableRecord) << "the enter reply held no running game";
  int nThrowsAfter = 0;
  for (size_t i = firstNew; i < records.size(); i++)
    nThrowsAfter += !records[i].bReply && records[i].nConnection == nNew && records[i].nCode == GN_CARDS_THROWN;
  EXPECT_GT(nThrowsAfter, 0) << "the game ended before the client came back";
  std::vector<std::string> leaks = testutil::FindHandLeaks(records);
  EXPECT_TRUE(leaks.empty()) << leaks[0];
}

// One client's figures after a game: from /proc (resident memory, threads), from the message
// port (its top-level windows) and from its own log (the user and GDI objects it holds).
struct ClientFigures {
  long nRssKb = -1;
  int nThreads = -1;
  int nTopWindows = 0;
  std::vector<int> resources;  // the last "resources:" line of its log: user and GDI objects
  // The pictures' draw caches, left out of the GDI objects: one a picture, made when it is first
  // drawn, so they grow until every card face was shown once.
  int nDrawCaches = 0;
};

ClientFigures FiguresOf(pid_t pid, const std::string& log)
{
  ClientFigures f;
  std::istringstream status(ReadFile("/proc/" + std::to_string(pid) + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0)
      f.nRssKb = atol(line.c_str() + 6);
    else if (line.rfind("Threads:", 0) == 0)
      f.nThreads = atoi(line.c_str() + 8);
  }
  for (HWND h = ::FindWindowExA(nullptr, nullptr, nullptr, nullptr); h;
       h = ::FindWindowExA(nullptr, h, nullptr, nullptr)) {
    DWORD owner = 0;
    if (::GetWindowThreadProcessId(h, &owner) && pid_t(owner) == pid)
      f.nTopWindows++;
  }
  size_t at = log.rfind("resources: ");
  int nUser = 0, nGdi = 0, nCaches = 0;
  if (at != npos && sscanf(log.c_str() + at, "resources: %d user objects, %d GDI objects, %d of them", &nUser, &nGdi,
                           &nCaches) == 3) {
    f.resources = {nUser, nGdi - nCaches};
    f.nDrawCaches = nCaches;
  }
  return f;
}

// Not run by ctest (scripts/soak.sh runs it): four clients play game after game; after the last
// one each holds what it held after the second, give or take 5 MB of resident memory.
TEST_F(TableEndToEnd, DISABLED_SoakFourClientsPlayManyGamesAndHoldNoMoreAtTheEndThanAfterTheSecond)
{
  const char* env = getenv("VRAK_SOAK_GAMES");
  const int nGames = env && atoi(env) >= 3 ? atoi(env) : 20;
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(StartHall(Players()));
  std::map<int, ClientFigures> second, last;
  for (int game = 1; game <= nGames; game++) {
    ASSERT_TRUE(WaitServerLog("table 1 game " + std::to_string(game) + ": finish", 600000)) << "game " << game;
    for (int user = 1001; user <= 1004; user++)
      ASSERT_TRUE(WaitUntil([&] { return int(ClientSilver(user).size()) >= game; }, 60000)) << user;
    testutil::pause_ms(2000);  // the end's popups settle
    printf("game %2d:", game);
    for (int user = 1001; user <= 1004; user++) {
      // The least of three looks a second apart: a page fetch's thread or a one-shot timer of
      // the moment is no growth.
      ClientFigures f = FiguresOf(ClientPid(user), ClientLog(user));
      for (int look = 0; look < 2; look++) {
        testutil::pause_ms(1000);
        ClientFigures g = FiguresOf(ClientPid(user), ClientLog(user));
        f.nRssKb = std::min(f.nRssKb, g.nRssKb);
        f.nThreads = std::min(f.nThreads, g.nThreads);
        f.nTopWindows = std::min(f.nTopWindows, g.nTopWindows);
      }
      printf("  %d: %ld kB, %d threads, %d windows, resources", user, f.nRssKb, f.nThreads, f.nTopWindows);
      for (int n : f.resources)
        printf(" %d", n);
      printf(" + %d cached pictures", f.nDrawCaches);
      if (game == 2)
        second[user] = f;
      // The resources line is written once a game, at its scores, where an animation's one-shot
      // timer may still run: the user objects are the least of two games' lines.
      auto least_users = [](ClientFigures& into, const ClientFigures& other) {
        if (!into.resources.empty() && !other.resources.empty())
          into.resources[0] = std::min(into.resources[0], other.resources[0]);
      };
      if (game == 3)
        least_users(second[user], f);
      if (game == nGames)
        least_users(f, last[user]);
      last[user] = f;
    }
    printf("\n");
    fflush(stdout);
  }
  for (int user = 1001; user <= 1004; user++) {
    SCOPED_TRACE(user);
    EXPECT_LE(last[user].nRssKb - second[user].nRssKb, 5 * 1024);
    EXPECT_EQ(last[user].nThreads, second[user].nThreads);
    EXPECT_EQ(last[user].nTopWindows, second[user].nTopWindows);
    EXPECT_EQ(last[user].resources, second[user].resources);
  }
  EXPECT_EQ(hall.output().find(") ended: exit code"), npos);
}

}  // namespace
