// A whole game with the real programs on loopback in a real window: vrak-server with robots in
// three chairs, vrak-hall, and vrak playing its chair by trusteeship without a person, on the SDL
// display under an X server of the test's own. The server's log is the referee: every throw and
// pass of the client's chair must be the client's own request, taken as sent. (The headless game,
// the seat plates' counts and the next game are the game's own end-to-end tests.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "HallPeers.h"
#include "ServerPeers.h"
#include "platform/display/XvfbScreen.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "plat/display_test.h"

namespace fs = std::filesystem;

namespace {

testutil::PrivateRuntimeDir g_runtime;
const size_t npos = std::string::npos;
const int kChair = 2;
// A game of robots that think for no time and a client that plays by trusteeship takes about a
// minute; the bounds leave room for a loaded machine.
const int kGameMs = 240000;

std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int CountOf(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != npos; at = text.find(what, at + 1))
    n++;
  return n;
}

class WindowGame : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vrak-window-game-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directories(m_root + "/home");
    fs::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", m_root + "/home/skins");
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    setenv("VRAK_DISPLAY", "headless", 1);
    setenv("VRAK_AUTOPLAY", "1", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("VRAK_HOME");
  }
  void TearDown() override
  {
    hall.Stop();
    server.Stop();
    if (HasFailure())
      printf("---- hall output\n%s\n---- server log\n%s\n---- client log\n%s\n", hall.output().c_str(),
             ServerLog().c_str(), ClientLog().c_str());
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  std::string ServerLog() { return ReadFile(m_root + "/server.log"); }
  std::string ClientLog()
  {
    std::string all;
    for (const auto& entry : fs::directory_iterator(m_root + "/home"))
      if (entry.path().extension() == ".log")
        all += ReadFile(entry.path().string());
    return all;
  }
  // Waits until the server's log holds the text the given number of times.
  bool WaitServer(const std::string& what, int count, int ms)
  {
    int64_t end = testutil::now_ms() + ms;
    while (CountOf(ServerLog(), what) < count) {
      if (testutil::now_ms() > end)
        return false;
      testutil::pause_ms(100);
    }
    return true;
  }
  void StartPeers()
  {
    ASSERT_TRUE(server.Start(
        {"--log", m_root + "/server.log", "--robots", "on", "--robot-delay", "0", "--pause", "300", "--seed", "11"}))
        << server.error();
    ASSERT_TRUE(hall.Start({"--folder", m_root + "/hall", "--client", VRAK_PROGRAM, "--client-home", m_root + "/home",
                            "--port", std::to_string(server.port()), "--log", m_root + "/hall.log", "--player",
                            "1001:" + std::to_string(kChair)}))
        << hall.error();
  }
  std::string Chair() const { return "table 0 chair " + std::to_string(kChair); }
  // Every play of the client's chair in the first game was its own request, taken as it was
  // sent: no refusal, no group type the server read otherwise, no play the server made for it.
  void ExpectTheClientPlayedTheFirstGame()
  {
    std::string log = ServerLog();
    size_t end = log.find("table 0 game 1: finish");
    ASSERT_NE(end, npos);
    std::string game = log.substr(0, end);
    EXPECT_GT(CountOf(game, Chair() + " throws type "), 0);
    EXPECT_EQ(CountOf(game, Chair() + " throws type "), CountOf(game, "(its request, "));
    EXPECT_EQ(CountOf(game, Chair() + " passes (the server's play)"), 0);
    EXPECT_EQ(CountOf(game, "(user 1001): throw refused"), 0);
    EXPECT_EQ(CountOf(game, "(user 1001): pass refused"), 0);
    EXPECT_EQ(CountOf(game, Chair() + ": the client names type"), 0);
    // Robots' plays are the server's own; every request play is the client's chair's.
    std::regex requestPlay("table 0 chair (\\d) (throws type \\d+ \\(its request|passes \\(its request)");
    for (auto it = std::sregex_iterator(game.begin(), game.end(), requestPlay); it != std::sregex_iterator(); ++it)
      EXPECT_EQ((*it)[1].str(), std::to_string(kChair)) << (*it)[0].str();
  }
  std::string m_root;
  testutil::ServerProcess server;
  testutil::HallProcess hall;
};

TEST_F(WindowGame, TheClientPlaysAWholeGameAndTheScreenShowsTheTable)
{
  testutil::Xvfb x;
  if (!x.start("1280x800x24"))
    GTEST_SKIP() << "Xvfb could not start";
  setenv("DISPLAY", x.display().c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  setenv("VRAK_DISPLAY", "sdl", 1);
  StartPeers();

  // Mid-game, with cards on the table: the screen as a player sees it.
  ASSERT_TRUE(WaitServer(Chair() + " throws type ", 4, kGameMs)) << "the client did not play";
  testutil::pause_ms(500);
  namespace dt = plat::display_test;
  dt::Pixels shot;
  ASSERT_TRUE(testutil::screenshot(x.display(), &shot.width, &shot.height, &shot.data));
  fs::create_directories(VRAK_SCREENSHOT_DIR);
  EXPECT_TRUE(dt::write_png(shot, std::string(VRAK_SCREENSHOT_DIR) + "/whole-game-window.png"));
  // The window covers the X server's black screen with the table's picture.
  std::set<uint32_t> colours(shot.data.begin(), shot.data.end());
  size_t black = std::count(shot.data.begin(), shot.data.end(), 0u);
  EXPECT_GT(colours.size(), 200u);
  EXPECT_LT(black, shot.data.size() / 2);

  ASSERT_TRUE(WaitServer("table 0 game 1: finish", 1, kGameMs)) << "the first game did not end";
  ExpectTheClientPlayedTheFirstGame();
  EXPECT_EQ(hall.output().find(") ended: exit code"), npos);
  hall.Stop();
  x.stop();
}

}  // namespace
