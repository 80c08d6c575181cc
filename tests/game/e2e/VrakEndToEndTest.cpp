// The vrak program with the real peers on loopback: vrak-hall starts it for one chair of a
// vrak-server table whose other chairs the server fills with robots; the client connects,
// enters, builds its main frame, starts, and holds exactly the hand the server dealt it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <csignal>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "FakeGameServer.h"
#include "GamePeersTest.h"
#include "HallPeers.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/HallBlocks.h"
#include "framework/protocol/RequestBodies.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "logic/GameRecords.h"
#include "ServerPeers.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"
#include "win/user.h"

namespace fs = std::filesystem;

namespace {

testutil::PrivateRuntimeDir g_runtime;
const size_t npos = std::string::npos;

using gamee2e::ReadFile;

// The numbers after the text on the first line that holds it.
std::multiset<int> NumbersAfter(const std::string& log, const std::string& text)
{
  std::multiset<int> out;
  size_t at = log.find(text);
  if (at == npos)
    return out;
  std::istringstream line(log.substr(at + text.size(), log.find('\n', at) - at - text.size()));
  int v;
  while (line >> v)
    out.insert(v);
  return out;
}

class VrakEndToEnd : public gamee2e::GamePeersTest {
protected:
  bool WaitLog(const std::string& what, bool client, int ms = 20000) { return Wait(client, what, 1, ms); }
};

TEST_F(VrakEndToEnd, TheHallStartsVrakWhichEntersStartsHoldsTheDealtHandAndEndsCleanlyWhenTheHallGoes)
{
  ASSERT_TRUE(server.Start({"--log", m_root + "/server.log", "--robots", "on", "--robot-delay", "100000"}))
      << server.error();
  ASSERT_TRUE(
      hall.Start({"--folder", m_root + "/hall", "--client", VRAK_PROGRAM, "--client-home", m_root + "/home", "--port",
                  std::to_string(server.port()), "--log", m_root + "/hall.log", "--player", "1001:2", "--table", "3"}))
      << hall.error();
  size_t ready = hall.WaitFor("game ready: window ", 30000);
  ASSERT_NE(ready, npos);
  std::string out = hall.output();
  HWND hMain = (HWND)(intptr_t)atol(out.c_str() + ready + strlen("game ready: window "));
  ASSERT_TRUE(WaitLog("user 1001 entered table 3 chair 2", false));
  ASSERT_TRUE(WaitLog("main frame: panes", true));
  EXPECT_NE(ClientLog().find("main frame: panes 1 x 2, right column 4 rows"), npos);

  // The start button, as a click on it would.
  ASSERT_TRUE(::PostMessageA(hMain, WM_COMMAND, IDC_START, 0));
  ASSERT_TRUE(WaitLog("table 3 chair 2 dealt: ", false));
  ASSERT_TRUE(WaitLog("deal: ", true));
  std::multiset<int> dealt = NumbersAfter(ReadFile(m_root + "/server.log"), "table 3 chair 2 dealt: ");
  std::multiset<int> held = NumbersAfter(ClientLog(), "cards in the own hand: ");
  EXPECT_EQ(dealt.size(), 27u);
  EXPECT_EQ(held, dealt);
  EXPECT_NE(ClientLog().find("deal: 27 cards"), npos);

  // The hall's window goes: the client ends by itself with exit code 0, which a sanitizer build
  // turns into another code when the client leaves memory behind (its panes and popups not
  // destroyed, say).
  HWND hHall = ::FindWindowA(HALL_FRAME_CLASS, nullptr);
  ASSERT_NE(hHall, nullptr);
  ASSERT_TRUE(::PostMessageA(hHall, WM_CLOSE, 0, 0));
  ASSERT_NE(hall.WaitFor("1 of 1 clients ended, ", 30000), npos);
  EXPECT_NE(hall.output().find("client 1 (user 1001) ended: exit code 0,"), npos) << hall.output();
}

// Every line of the log that holds the text, from the text on.
std::vector<std::string> LinesWith(const std::string& log, const std::string& text)
{
  std::vector<std::string> out;
  for (size_t at = log.find(text); at != npos; at = log.find(text, at + 1)) {
    std::string line = log.substr(at, log.find('\n', at) - at);
    while (!line.empty() && line.back() == '\r')
      line.pop_back();
    out.push_back(line);
  }
  return out;
}

// The client plays by itself (VRAK_AUTOPLAY=1: it starts and plays under trusteeship) beside
// three server robots: every throw it sends is taken as it names it, its seat plates count what
// the server counts, the result window shows the server's settlement, and the next game starts.
TEST_F(VrakEndToEnd, UnderTrusteeshipTheClientPlaysAWholeGameAndStartsTheNext)
{
  ASSERT_TRUE(server.Start({"--log", m_root + "/server.log", "--robots", "on", "--robot-delay", "30", "--seed", "7"}))
      << server.error();
  setenv("VRAK_AUTOPLAY", "1", 1);
  bool started =
      hall.Start({"--folder", m_root + "/hall", "--client", VRAK_PROGRAM, "--client-home", m_root + "/home", "--port",
                  std::to_string(server.port()), "--log", m_root + "/hall.log", "--player", "1001:2", "--table", "3"});
  unsetenv("VRAK_AUTOPLAY");
  ASSERT_TRUE(started) << hall.error();
  ASSERT_TRUE(WaitLog("table 3 game 1: finish", false, 240000));
  ASSERT_TRUE(WaitLog("result window: ", true));
  // The result window's countdown resets the table; the client starts the second game itself.
  ASSERT_TRUE(WaitLog("table: ready for the next game", true, 60000));
  int64_t end = testutil::now_ms() + 30000;
  while (LinesWith(ReadFile(m_root + "/server.log"), "table 3 chair 2 dealt: ").size() < 2 && testutil::now_ms() < end)
    testutil::pause_ms(100);
  std::string serverLog = ReadFile(m_root + "/server.log");
  std::string clientLog = ClientLog();
  EXPECT_EQ(LinesWith(serverLog, "table 3 chair 2 dealt: ").size(), 2u) << "the second game was dealt";

  // Every throw the client sent was taken at once: the server answers a group it reads otherwise
  // with 221100 and an illegal one with a failure.
  std::vector<std::string> throws = LinesWith(clientLog, "throw: ");
  ASSERT_FALSE(throws.empty());
  for (const std::string& line : throws)
    EXPECT_NE(line.find(": result 10"), npos) << line;
  // And the server's notification of each names the type the client gave.
  for (size_t at = clientLog.find("throw: "); at != npos; at = clientLog.find("throw: ", at + 1)) {
    size_t type = clientLog.find(", type ", at);
    size_t echo = clientLog.find("cards thrown: chair 2, type ", at);
    ASSERT_TRUE(type != npos && echo != npos);
    EXPECT_EQ(atoi(clientLog.c_str() + type + 7), atoi(clientLog.c_str() + echo + 28))
        << clientLog.substr(at, clientLog.find('\n', at) - at);
  }
  EXPECT_EQ(clientLog.find("table state: fetched again"), npos);

  // After each throw the thrower's plate shows its name and the count the server sent ("name(n)",
  // no count at 0).
  std::vector<std::string> plates = LinesWith(clientLog, "cards thrown: chair ");
  EXPECT_GE(plates.size(), 27u);
  for (const std::string& line : plates) {
    size_t left = line.find(" left;");
    size_t comma = line.rfind(", ", left);
    ASSERT_TRUE(left != npos && comma != npos) << line;
    int server_count = atoi(line.c_str() + comma + 2);
    size_t open = line.rfind('(');
    int shown = open != npos && line.back() == '"' && line[line.size() - 2] == ')' ? atoi(line.c_str() + open + 1) : 0;
    EXPECT_EQ(shown, server_count) << line;
    // The plate carries the player's name before the count: the own "玩家1001", a robot's own.
    size_t quote = line.find("shows \"");
    ASSERT_NE(quote, npos) << line;
    size_t end = shown != 0 ? open : line.size() - 1;
    std::string name = line.substr(quote + 7, end - quote - 7);
    EXPECT_FALSE(name.empty()) << line;
    if (line.find("chair 2,") != npos) {
      EXPECT_NE(name.find("1001"), npos) << line;
    }
  }

  // The result window shows the server's settlement of the first game.
  std::string finish = LinesWith(serverLog, "table 3 game 1: finish")[0];
  std::istringstream silver(finish.substr(finish.find(" silver ") + 8));
  std::istringstream shown(LinesWith(clientLog, "result window: ")[0].substr(15));
  for (int chair = 0; chair < 4; chair++) {
    int a = 0, b = 0;
    silver >> a;
    shown >> b;
    EXPECT_EQ(b, a) << "chair " << chair << ": " << finish;
  }
  EXPECT_EQ(hall.output().find(") ended: exit code"), npos);
}

TEST_F(VrakEndToEnd, StartedByHandVrakOffersToStartTheHall)
{
  // The hall the box offers is the one hxqe.ini names: here a script that leaves a mark.
  fs::create_directories(m_root + "/system");
  fs::create_directories(m_root + "/hall");
  std::string marker = m_root + "/hall-started";
  {
    std::ofstream script(m_root + "/hall/fake-hall.sh");
    script << "#!/bin/sh\ntouch '" << marker << "'\n";
  }
  fs::permissions(m_root + "/hall/fake-hall.sh", fs::perms::owner_all);
  std::string exe = m_root + "/hall/fake-hall.sh";
  for (char& c : exe)
    if (c == '/')
      c = '\\';
  std::ofstream(m_root + "/system/hxqe.ini") << "[SYSTEM]\r\nExePath=" << exe << "\r\n";
  setenv("VRAK_HOME", (m_root + "/home").c_str(), 1);
  for (const char* answer : {"no", "yes"}) {
    SCOPED_TRACE(answer);
    setenv("VRAK_MESSAGEBOX_ANSWER", answer, 1);
    pid_t pid = fork();
    if (pid == 0) {
      execl(VRAK_PROGRAM, VRAK_PROGRAM, (char*)nullptr);
      _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    int64_t end = testutil::now_ms() + 30000;
    while (waitpid(pid, &status, WNOHANG) == 0 && testutil::now_ms() < end)
      testutil::pause_ms(50);
    if (waitpid(pid, &status, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "vrak did not end after the box";
    } else {
      // Exit code 0, which a sanitizer build changes when the client leaves memory behind.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    for (int i = 0; i < 40 && !fs::exists(marker); i++)
      testutil::pause_ms(50);
    EXPECT_EQ(fs::exists(marker), std::string(answer) == "yes");
  }
  unsetenv("VRAK_MESSAGEBOX_ANSWER");
  unsetenv("VRAK_HOME");
}

// A server that answers the client's start-up and then sends what no real server should: chairs,
// counts and card ids outside their ranges, and short records.
TEST_F(VrakEndToEnd, AHostileServerDoesNotBringTheClientDown)
{
  testutil::FakeGameServer fake(kDefaultServerKey);
  std::atomic<bool> entered{false};
  fake.set_handler([&](testutil::FakeGameServer& s, const testutil::ReceivedRequest& r) {
    if (!r.replyExpected)
      return;
    if (r.code == GR_CHECK_VERSION) {
      VersionReply v = {};
      v.nMajor = 1;
      v.nMinor = 3;
      std::vector<BYTE> data(sizeof v);
      memcpy(data.data(), &v, sizeof v);
      s.reply(r.messageId, GR_RESULT_OK, data);
    } else if (r.code == GR_ENTER_GAME) {
      s.reply(r.messageId, GR_RESULT_ENTER_OK, {});
      entered = true;
    } else {
      s.reply(r.messageId, GR_RESULT_OK, {});
    }
  });
  ASSERT_TRUE(hall.Start({"--folder", m_root + "/hall", "--client", VRAK_PROGRAM, "--client-home", m_root + "/home",
                          "--port", std::to_string(fake.port()), "--log", m_root + "/hall.log", "--player", "1001:2"}))
      << hall.error();
  size_t ready = hall.WaitFor("game ready: window ", 30000);
  ASSERT_NE(ready, npos);
  HWND hMain = (HWND)(intptr_t)atol(hall.output().c_str() + ready + strlen("game ready: window "));
  int64_t end = testutil::now_ms() + 20000;
  while (!entered && testutil::now_ms() < end)
    testutil::pause_ms(20);
  ASSERT_TRUE(entered);

  auto bytes = [](const auto& record) {
    std::vector<BYTE> v(sizeof record);
    memcpy(v.data(), &record, sizeof record);
    return v;
  };
  GameStartInfo start = {};
  start.nCurrentChair = 2;
  start.nFirstThrowTime = start.nSecondThrowTime = 30;
  start.nRevealCard = -1;
  for (int i = 0; i < 27; i++)
    start.nHand[i] = i;
  ASSERT_TRUE(fake.notify(GN_GAME_START, bytes(start)));
  ASSERT_TRUE(WaitLog("deal: 27 cards", true));

  auto throwOf = [&](int chair, int count, int card, int left) {
    CardsThrownNotify n = {};
    n.nChair = chair;
    n.nNextChair = 1;
    n.nCardsLeft = left;
    n.nGroupType = 1;
    n.nCount = count;
    for (int i = 0; i < 64; i++)
      n.nCards[i] = card;
    return bytes(n);
  };
  CardsPassedNotify pass = {};
  pass.nChair = 7;
  pass.nNextChair = 7;
  GameStartInfo badStart = start;
  badStart.nCurrentChair = 9;
  badStart.nHand[3] = 200;
  std::vector<std::pair<int, std::vector<BYTE>>> hostile = {
      {GN_CARDS_THROWN, throwOf(7, 1, 5, 20)},
      {GN_CARDS_THROWN, throwOf(3, 40, 5, 20)},
      {GN_CARDS_THROWN, throwOf(3, 1, 200, 20)},
      {GN_CARDS_THROWN, throwOf(3, 1, 5, 40)},
      {GN_CARDS_PASSED, bytes(pass)},
      {GN_GAME_START, std::vector<BYTE>(40, 0x7F)},
      {GN_GAME_START, bytes(badStart)},
      {GN_GAME_END, std::vector<BYTE>(100, 0x7F)},
      {GN_PLAYER_STARTED, std::vector<BYTE>(16, 0x7F)},
      {GN_SEAT_STATES, std::vector<BYTE>(21, 0x7F)},
      {GN_USER_ONLINE, std::vector<BYTE>(20, 0x7F)},
  };
  for (const auto& [code, data] : hostile)
    ASSERT_TRUE(fake.notify(code, data));
  ASSERT_TRUE(WaitLog("cards thrown: chair 7 refused", true));
  ASSERT_TRUE(WaitLog("cards thrown: count 40", true));
  ASSERT_TRUE(WaitLog("card id 200 refused", true));
  ASSERT_TRUE(WaitLog("cards passed: chair 7 refused", true));
  // Still there, and still taking good notifications.
  start.nHand[0] = 107;
  ASSERT_TRUE(fake.notify(GN_GAME_START, bytes(start)));
  ASSERT_TRUE(WaitLog(" 107", true));
  EXPECT_TRUE(::IsWindow(hMain));
  EXPECT_EQ(hall.output().find(") ended: exit code"), npos);
}

}  // namespace
