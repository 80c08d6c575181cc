// The framework's main frame with the real programs on loopback: vrak-server and vrak-hall
// started here, and the hall starting the frame test client (the framework's application with
// its frame and one table pane). Each test has its own folders, runtime folder and server port.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/HallPeers.h"
#include "e2e/ServerPeers.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/HallBlocks.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "win/user.h"

namespace fs = std::filesystem;

namespace {

// Drives the server and the hall as child processes and takes nearly every verdict from the hall's
// output, where the client's lines also arrive. The server has to start first, because StartHall
// passes on its port. WaitFor gives the position of a text in that output, or npos when its time
// runs out, and helpers such as LineAt and ClientWindow read on from such a position. The fixture
// makes a new folder tree for each test and removes it after both programs have stopped.
testutil::PrivateRuntimeDir g_runtime;

const size_t npos = std::string::npos;

class FrameEndToEnd : public ::testing::Test {
protected:
  void SetUp() override
  {
    // mkdtemp writes the chosen name over the six X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/vrak-e2e-frame-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directories(m_root + "/home");
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    unsetenv("VRAK_HOME");
    // The closing test sets this variable in the test process itself, where it would outlast that
    // test. Clearing it here keeps the tests independent of their order.
    unsetenv("VRAK_FRAME_CLIENT_START");
  }
  void TearDown() override
  {
    hall.Stop();
    server.Stop();
    if (HasFailure() || getenv("VRAK_TEST_VERBOSE"))
      printf("---- hall output\n%s\n", hall.output().c_str());
    // The overload with an error code does not throw, so a file that cannot be removed does not
    // turn a passed test into a failed one.
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  // The folder's log arguments are added behind the caller's. A failure is recorded with EXPECT
  // and also returned, because ASSERT cannot be used in a function with a result; callers wrap the
  // call in ASSERT_TRUE to stop there.
  bool StartServer(std::vector<std::string> args = {})
  {
    args.insert(args.end(), {"--log", m_root + "/server.log", "--quiet"});
    bool ok = server.Start(args);
    EXPECT_TRUE(ok) << server.error();
    return ok;
  }
  bool StartHall(std::vector<std::string> args)
  {
    std::vector<std::string> all = {"--folder",      m_root + "/hall",    "--client", VRAK_FRAME_CLIENT_PROGRAM,
                                    "--client-home", m_root + "/home",    "--port",   std::to_string(server.port()),
                                    "--log",         m_root + "/hall.log"};
    all.insert(all.end(), args.begin(), args.end());
    bool ok = hall.Start(all);
    EXPECT_TRUE(ok) << hall.error();
    return ok;
  }
  // The client's main window, from its ready line.
  HWND ClientWindow(int nUser)
  {
    // The ready line ends with the window handle as a decimal number. strtoul starts right behind
    // the matched text and stops at the first character that is no digit.
    std::string ready = "frame client " + std::to_string(nUser) + ": ready: window ";
    size_t at = hall.WaitFor(ready, 20000);
    if (at == npos)
      return NULL;
    return HWND(uintptr_t(strtoul(hall.output().c_str() + at + ready.size(), nullptr, 10)));
  }
  // The position must come from a successful WaitFor, since substr throws for npos. If no newline
  // has arrived yet, the count becomes very large and the rest of the output is returned.
  std::string LineAt(size_t at)
  {
    std::string out = hall.output();
    return out.substr(at, out.find('\n', at) - at);
  }

  std::string m_root;
  testutil::ServerProcess server;
  testutil::HallProcess hall;
};

TEST_F(FrameEndToEnd, ANotificationOfTheServerReachesTheHandlerAndUpdatesTheSeatRecords)
{
  ASSERT_TRUE(StartServer({"--robots", "off"}));
  // The steps hold the second client back until the first is ready and another 1.5 seconds have
  // passed. User 1001 is then already at the table when 1002 sits down, and can be notified of it.
  ASSERT_TRUE(
      StartHall({"--player", "1001:0", "--step", "wait ready 1", "--step", "sleep 1500", "--step", "start 1002 2"}));
  EXPECT_NE(hall.WaitFor("frame client 1001: entered the game at table 0 chair 0", 20000), npos);
  EXPECT_NE(hall.WaitFor("frame client 1002: entered the game at table 0 chair 2", 20000), npos);
  // Through the server's socket, the reader thread, the communication thread and the frame.
  EXPECT_NE(hall.WaitFor("frame client 1001: notification " + std::to_string(GN_PLAYER_ENTERED), 10000), npos);
  EXPECT_NE(hall.WaitFor("frame client 1001: table: user 1002 sat down at chair 2, seat record of user 1002", 5000),
            npos);
}

TEST_F(FrameEndToEnd, TheServerClosingTheConnectionShowsTheLostConnectionBox)
{
  ASSERT_TRUE(StartServer({"--robots", "off"}));
  ASSERT_TRUE(StartHall({"--player", "1001:1"}));
  // The connection must be in use before the server stops; otherwise the test would see a failed
  // login instead of a lost connection.
  ASSERT_NE(hall.WaitFor("frame client 1001: entered the game", 20000), npos);
  server.Stop();
  EXPECT_NE(hall.WaitFor("frame client 1001: table: cleared", 10000), npos);
  EXPECT_NE(hall.WaitFor("frame client 1001: box: 与服务器连接断开。", 5000), npos);
}

TEST_F(FrameEndToEnd, TheClientEndsByItselfWhenTheHallsWindowGoes)
{
  ASSERT_TRUE(StartServer({"--robots", "off"}));
  ASSERT_TRUE(StartHall({"--player", "1001:0"}));
  ASSERT_NE(hall.WaitFor("frame client 1001: entered the game", 20000), npos);
  HWND hallWnd = FindWindowA(HALL_FRAME_CLASS, nullptr);
  ASSERT_NE(hallWnd, nullptr);
  EXPECT_TRUE(PostMessageA(hallWnd, WM_CLOSE, 0, 0));
  size_t ended = hall.WaitFor("1 of 1 clients ended, ", 15000);
  ASSERT_NE(ended, npos);
  // The milliseconds follow the matched text directly, so atoi starts at the match plus the length
  // of that text.
  int ms = atoi(hall.output().c_str() + ended + strlen("1 of 1 clients ended, "));
  // It ends by itself (its hall watch runs every second); how soon is not a test's measure, and a
  // loaded machine running the tests side by side stretches it.
  EXPECT_LT(ms, 15000) << "the hall watch runs every second";
}

TEST_F(FrameEndToEnd, ClosingDuringAGameAsksFirstAndTellsTheHallWhetherTheLineBrokeWhilePlaying)
{
  struct Case {
    bool serverGone;  // the line broke during the game before the close
    const char* state;
  } cases[] = {
      {false, "state block (type 2) from window"},
      {true, "state block (type 5) from window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    setenv("VRAK_FRAME_CLIENT_START", "1", 1);
    ASSERT_TRUE(StartServer({"--robot-delay", "3000", "--pause", "0"}));
    ASSERT_TRUE(StartHall({"--player", "1001:0"}));
    HWND client = ClientWindow(1001);
    ASSERT_NE(client, nullptr);
    ASSERT_NE(hall.WaitFor("frame client 1001: game started: playing 1", 30000), npos);
    if (c.serverGone) {
      server.Stop();
      EXPECT_NE(hall.WaitFor("frame client 1001: box: 断线了！请尽快重入房间续玩。", 10000), npos);
    }
    EXPECT_TRUE(PostMessageA(client, WM_CLOSE, 0, 0));
    EXPECT_NE(hall.WaitFor("frame client 1001: closing", 10000), npos);
    if (!c.serverGone) {
      EXPECT_NE(hall.WaitFor("frame client 1001: asked to confirm the exit", 10000), npos);
    }
    size_t state = hall.WaitFor(c.state, 10000);
    ASSERT_NE(state, npos);
    EXPECT_NE(LineAt(state).find("user 1001, table 0, chair 0"), npos) << LineAt(state);
    EXPECT_NE(hall.WaitFor("frame client 1001: exit", 10000), npos);
    if (c.serverGone) {
      // The first case prints this very line, so the check relies on each Start of the hall
      // beginning with an empty output.
      EXPECT_EQ(hall.output().find("asked to confirm the exit"), npos) << "no game to ask about without a server";
    }
    // TearDown prints just once, after the loop, so each case prints its own output before the
    // programs are stopped and started again.
    if (getenv("VRAK_TEST_VERBOSE"))
      printf("---- hall output\n%s\n", hall.output().c_str());
    hall.Stop();
    server.Stop();
  }
}

}  // namespace
