// The client's start through the hall, with the real programs on loopback: vrak-server and
// vrak-hall started here, and the hall starting the test client (the framework's application)
// with its command line. Each test has its own folders, runtime folder and server port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "HallPeers.h"
#include "ServerPeers.h"
#include "framework/protocol/HallBlocks.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "win/user.h"

namespace fs = std::filesystem;

namespace {

// Before anything opens a window: the windows of these processes stay their own.
testutil::PrivateRuntimeDir g_runtime;

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A loopback port that nothing listens on: bound, then let go.
int ClosedPort()
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
  socklen_t len = sizeof(a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

class HallEndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vrak-e2e-hall-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directories(m_root + "/home");
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    unsetenv("VRAK_HOME");
  }
  void TearDown() override
  {
    hall.Stop();
    server.Stop();
    if (HasFailure()) {
      printf("---- hall output\n%s\n---- server log\n%s\n", hall.output().c_str(), server_log().c_str());
    }
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }

  bool StartServer(std::vector<std::string> args = {})
  {
    args.insert(args.end(), {"--log", m_root + "/server.log", "--robots", "off", "--quiet"});
    bool ok = server.Start(args);
    EXPECT_TRUE(ok) << server.error();
    return ok;
  }
  bool StartHall(int nPort, std::vector<std::string> args)
  {
    std::vector<std::string> all = {"--folder",      m_root + "/hall",    "--client", VRAK_TEST_CLIENT_PROGRAM,
                                    "--client-home", m_root + "/home",    "--port",   std::to_string(nPort),
                                    "--log",         m_root + "/hall.log"};
    all.insert(all.end(), args.begin(), args.end());
    bool ok = hall.Start(all);
    EXPECT_TRUE(ok) << hall.error();
    return ok;
  }
  std::string server_log() const { return ReadFile(m_root + "/server.log"); }
  bool ServerLogHas(const std::string& text, int nTimeoutMs = 10000)
  {
    int64_t end = testutil::now_ms() + nTimeoutMs;
    while (server_log().find(text) == std::string::npos) {
      if (testutil::now_ms() > end)
        return false;
      testutil::pause_ms(20);
    }
    return true;
  }

  std::string m_root;
  testutil::ServerProcess server;
  testutil::HallProcess hall;
};

const size_t npos = std::string::npos;

TEST_F(HallEndToEnd, AClientTheHallStartsConnectsReportsReadyEntersAndIsSeated)
{
  ASSERT_TRUE(StartServer());
  // The room name as a host gives it (UTF-8), GBK in both programs, crosses the command line.
  std::string room = reinterpret_cast<const char*>(u8"双扣 一号房");
  ASSERT_TRUE(StartHall(server.port(), {"--player", "1001:2", "--table", "3", "--room-name", room}));
  EXPECT_NE(hall.WaitFor("test client 1001: connected: room [双扣 一号房]", 20000), npos);
  EXPECT_NE(hall.WaitFor("game ready: window", 10000), npos);
  EXPECT_NE(hall.WaitFor("table 3, client 1 (user 1001)", 1000), npos);
  EXPECT_NE(hall.WaitFor("test client 1001: enter data: own record at table 3 chair 2", 10000), npos);
  EXPECT_NE(hall.WaitFor("test client 1001: entered the game", 10000), npos);
  EXPECT_TRUE(ServerLogHas("user 1001 entered table 3 chair 2"));
  // The hall's files are where the client looks for them.
  EXPECT_TRUE(fs::exists(m_root + "/system/hxqe.ini"));
  EXPECT_TRUE(fs::exists(m_root + "/hall/RuriVeve.ini"));
  EXPECT_TRUE(fs::exists(m_root + "/hall/users/1001.dat"));
}

TEST_F(HallEndToEnd, FourClientsAtOneTableAreAllSeatedAndALookerOnWatches)
{
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(StartHall(server.port(), {"--players", "4"}));
  for (int user = 1001; user <= 1004; user++)
    EXPECT_NE(hall.WaitFor("test client " + std::to_string(user) + ": entered the game", 30000), npos) << user;
  for (int chair = 0; chair < 4; chair++) {
    std::string seated = "user " + std::to_string(1001 + chair) + " entered table 0 chair " + std::to_string(chair);
    EXPECT_TRUE(ServerLogHas(seated)) << seated;
  }
  EXPECT_EQ(hall.Count("game ready: window"), 4);

  // A chair is watched once its player sits: a second hall starts the looker-on now.
  testutil::HallProcess second;
  ASSERT_TRUE(second.Start({"--folder", m_root + "/hall2", "--client", VRAK_TEST_CLIENT_PROGRAM, "--client-home",
                            m_root + "/home", "--port", std::to_string(server.port()), "--looker", "2001:1"}))
      << second.error();
  EXPECT_NE(second.WaitFor("test client 2001: enter data: own record at table 0 chair 1", 20000), npos);
  EXPECT_NE(second.WaitFor("test client 2001: entered the game", 10000), npos) << second.output();
  EXPECT_TRUE(ServerLogHas("user 2001 entered table 0 chair 1 watching"));
}

TEST_F(HallEndToEnd, TheHallsLaterBlocksReachTheClientsWindow)
{
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(StartHall(server.port(), {"--player", "1001:0", "--step", "wait ready 1", "--step", "sleep 300", "--step",
                                        "looker 2001 0", "--step", "info 1001", "--step", "quit 2001 0"}));
  EXPECT_NE(hall.WaitFor("test client 1001: entered the game", 20000), npos);
  EXPECT_NE(hall.WaitFor("test client 1001: looker-on entered: slot 0", 10000), npos);
  EXPECT_NE(hall.WaitFor("test client 1001: hall data of type 7, 320 bytes", 10000), npos);
  EXPECT_NE(hall.WaitFor("test client 1001: hall data of type 6, 16 bytes", 10000), npos);
  EXPECT_EQ(hall.Count(": not taken"), 0);
}

TEST_F(HallEndToEnd, TheSignatureComesFromTheHallOrIsEmptyWhenItComesTooLate)
{
  struct Case {
    const char* delay;
    const char* sign;
  } cases[] = {{"0", "[sig-1001-abc]"}, {"7000", "[]"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.delay);
    ASSERT_TRUE(StartServer());
    ASSERT_TRUE(StartHall(server.port(), {"--player", "1001:0", "--sign", "sig-1001-abc", "--sign-delay", c.delay}));
    size_t at = hall.WaitFor("test client 1001: sign after ", 20000);
    ASSERT_NE(at, npos);
    std::string line = hall.output().substr(at, hall.output().find('\n', at) - at);
    EXPECT_NE(line.find(c.sign), npos) << line;
    // The answer goes to the client's wait dialog (a window of the client, not its main one),
    // and a late answer still finds its request and harms nothing.
    EXPECT_NE(hall.WaitFor("signature request from window", 5000), npos);
    EXPECT_EQ(hall.output().find("refused: not a client"), npos);
    if (std::string(c.delay) != "0") {
      EXPECT_NE(hall.WaitFor("signature answer to window", 5000, at), npos);
      EXPECT_EQ(hall.output().find(": not taken", at), npos);
    }
    hall.Stop();
    server.Stop();
  }
}

TEST_F(HallEndToEnd, AServerOfAnotherVersionTurnsTheClientAwayAndTheHallHearsOfIt)
{
  struct Case {
    const char* version;
    const char* text;
    const char* reported;  // words 4 and 8 of the state block
  } cases[] = {
      {"2.0", "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", "server version 2.0"},
      {"1.5", "您的游戏程序需要更新。", "server version 0.5"},
      {"1.1", "服务正在更新中，请稍候再试。", "server version 0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    ASSERT_TRUE(StartServer({"--version", c.version}));
    ASSERT_TRUE(StartHall(server.port(), {"--player", "1001:0", "--exit-when-done"}));
    EXPECT_NE(hall.WaitFor(std::string("test client 1001: wait text: ") + c.text, 20000), npos);
    size_t state = hall.WaitFor("state block (type 2) from window", 10000);
    ASSERT_NE(state, npos);
    std::string line = hall.output().substr(state, hall.output().find('\n', state) - state);
    EXPECT_NE(line.find(": window 0, user 1001, table 0, chair 0"), npos) << line;
    EXPECT_NE(line.find(c.reported), npos) << line;
    EXPECT_NE(line.find("the start failed"), npos) << line;
    EXPECT_NE(hall.WaitFor("test client 1001: start failed", 10000), npos);
    EXPECT_EQ(hall.Count("game ready"), 0);
    EXPECT_EQ(hall.Wait(15000), 0);
    hall.Stop();
    server.Stop();
  }
}

TEST_F(HallEndToEnd, AServerThatIsDownShowsItsTextForThreeSecondsThenTellsTheHall)
{
  int64_t start = testutil::now_ms();
  ASSERT_TRUE(StartHall(ClosedPort(), {"--player", "1001:1", "--exit-when-done"}));
  EXPECT_NE(hall.WaitFor("test client 1001: wait text: 无法连接游戏服务器，请稍后再试。", 20000), npos);
  int64_t shown = testutil::now_ms();
  size_t state = hall.WaitFor("state block (type 2) from window", 20000);
  int64_t told = testutil::now_ms();
  ASSERT_NE(state, npos);
  EXPECT_NE(hall.output().find(": window 0, user 1001, table 0, chair 1", state), npos);
  // The text stays up its 3 seconds before the hall hears; a refused connection takes no time.
  EXPECT_GE(told - shown, 2500);
  EXPECT_LT(told - start, 15000);
  EXPECT_EQ(hall.Wait(15000), 0);
  EXPECT_NE(hall.output().find("client 1 (user 1001) ended"), npos);
}

TEST_F(HallEndToEnd, AClientEndsSoonAfterTheHallsWindowHasGone)
{
  ASSERT_TRUE(StartServer());
  ASSERT_TRUE(StartHall(server.port(), {"--player", "1001:0"}));
  EXPECT_NE(hall.WaitFor("test client 1001: entered the game", 20000), npos);
  // The hall's window goes as a user would close it, from outside its process.
  HWND hallWnd = FindWindowA(HALL_FRAME_CLASS, nullptr);
  ASSERT_NE(hallWnd, nullptr);
  EXPECT_TRUE(PostMessageA(hallWnd, WM_CLOSE, 0, 0));
  size_t ended = hall.WaitFor("1 of 1 clients ended, ", 15000);
  ASSERT_NE(ended, npos);
  EXPECT_NE(hall.output().find("test client 1001: the hall has gone", 0), npos);
  EXPECT_NE(hall.output().find("test client 1001: closing", 0), npos);
  // The client's 1-second check ends it by itself; how soon is not a test's measure, and a loaded
  // machine running the tests side by side stretches it.
  int ms = atoi(hall.output().c_str() + ended + strlen("1 of 1 clients ended, "));
  EXPECT_LT(ms, 15000);
  EXPECT_TRUE(ServerLogHas("user 1001 left"));
}

}  // namespace
