// The vrak program with the real peers while a game runs: vrak-server with robots in three
// chairs, vrak-hall, and vrak playing its chair by trusteeship (VRAK_AUTOPLAY=1) on the headless
// display. What happens mid-game when the server fails the client is judged by the server's log.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "HallPeers.h"
#include "ServerPeers.h"
#include "platform/user/PrivateRuntimeDir.h"

namespace fs = std::filesystem;

namespace {

testutil::PrivateRuntimeDir g_runtime;
const size_t npos = std::string::npos;
// A game of robots that think for 30 ms and a client under trusteeship takes about a minute; the
// bounds leave room for a loaded machine.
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

// The processes whose environment names the folder: the clients of one test, also those a
// client started itself, which are no child of the test or of the hall.
std::vector<pid_t> ProcessesOf(const std::string& environmentEntry)
{
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != npos)
      continue;
    std::string env = ReadFile(entry.path().string() + "/environ");
    for (size_t at = 0; at < env.size(); at = env.find('\0', at) + 1) {
      if (env.compare(at, environmentEntry.size() + 1, environmentEntry + '\0') == 0) {
        out.push_back(pid_t(atol(name.c_str())));
        break;
      }
      if (env.find('\0', at) == npos)
        break;
    }
  }
  return out;
}

class MidGame : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vrak-mid-game-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    fs::create_directories(m_root + "/home");
    fs::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", m_root + "/home/skins");
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    setenv("VRAK_DISPLAY", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("VRAK_HOME");
  }
  void TearDown() override
  {
    hall.Stop();
    server.Stop();
    // A client that started itself again is nobody's child here: it goes by its folder.
    for (pid_t pid : ProcessesOf("VRAK_SYSTEM_DIR=" + m_root + "/system"))
      if (pid != getpid())
        kill(pid, SIGKILL);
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
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_root + "/home", ec))
      if (entry.path().extension() == ".log")
        all += ReadFile(entry.path().string());
    return all;
  }
  // Waits until the log holds the text the given number of times.
  bool Wait(bool client, const std::string& what, int count, int ms)
  {
    int64_t end = testutil::now_ms() + ms;
    while (CountOf(client ? ClientLog() : ServerLog(), what) < count) {
      if (testutil::now_ms() > end)
        return false;
      testutil::pause_ms(100);
    }
    return true;
  }
  void StartPeers(std::vector<std::string> serverArgs)
  {
    std::vector<std::string> args = {"--log", m_root + "/server.log", "--robots", "on", "--robot-delay", "30", "--seed",
                                     "7"};
    args.insert(args.end(), serverArgs.begin(), serverArgs.end());
    ASSERT_TRUE(server.Start(args)) << server.error();
    setenv("VRAK_AUTOPLAY", "1", 1);
    bool started = hall.Start({"--folder", m_root + "/hall", "--client", VRAK_PROGRAM, "--client-home",
                               m_root + "/home", "--port", std::to_string(server.port()), "--log", m_root + "/hall.log",
                               "--player", "1001:2", "--table", "3"});
    unsetenv("VRAK_AUTOPLAY");
    ASSERT_TRUE(started) << hall.error();
  }

  std::string m_root;
  testutil::ServerProcess server;
  testutil::HallProcess hall;
};

// The server refuses the client's first throw; the client asks for the whole table, which fails
// too, so it starts itself again with the restart command line: the new process enters as the
// same user at the same chair, and the game goes on with its plays to its end.
TEST_F(MidGame, AFailedWholeTableRequestRestartsTheClientWhichSitsBackAtItsChair)
{
  StartPeers({"--refuse-throws", "1", "--fail-table-info", "1"});
  ASSERT_TRUE(Wait(false, "user 1001 entered table 3 chair 2", 1, 30000));
  ASSERT_TRUE(Wait(false, "(user 1001): throw refused: on purpose", 1, kGameMs));
  ASSERT_TRUE(Wait(false, "(user 1001): whole table failed on purpose", 1, 30000));
  ASSERT_TRUE(Wait(true, "table state: the request failed; the client starts again", 1, 30000));
  // The first process ends, and the one it started enters in its place.
  ASSERT_NE(hall.WaitFor("client 1 (user 1001) ended: exit code ", 30000), npos);
  ASSERT_TRUE(Wait(false, "user 1001 entered table 3 chair 2", 2, 60000));
  std::string log = ServerLog();
  size_t back = log.find("user 1001 entered table 3 chair 2", log.find("whole table failed on purpose"));
  ASSERT_NE(back, npos);
  std::string line = log.substr(back, log.find('\n', back) - back);
  EXPECT_EQ(line.find(" watching"), npos) << line;

  // The game goes on with the client's own plays, and ends.
  ASSERT_TRUE(Wait(false, "table 3 game 1: finish", 1, kGameMs));
  log = ServerLog();
  back = log.find("user 1001 entered table 3 chair 2", log.find("whole table failed on purpose"));
  std::string after = log.substr(back, log.find("table 3 game 1: finish") - back);
  EXPECT_GT(CountOf(after, "table 3 chair 2 throws type ") + CountOf(after, "table 3 chair 2 passes (its request"), 0)
      << "the restarted client played";
  EXPECT_EQ(CountOf(log, "throw refused: "), 1);
  EXPECT_EQ(CountOf(log, "pass refused: "), 0);
}

}  // namespace
