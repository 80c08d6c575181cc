// The fixture of the game's end-to-end tests: a private folder with the client's program folder
// (the skins linked in), its system folder and the peers' logs; vrak-server and vrak-hall as the
// test starts them; the logs printed when the test failed, and every process of the folder gone
// at the end, also a client that started itself again and is nobody's child here.
#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

#include "HallPeers.h"
#include "ServerPeers.h"

namespace gamee2e {

inline std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline int CountOf(const std::string& text, const std::string& what)
{
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    n++;
  return n;
}

// The processes whose environment holds the entry.
inline std::vector<pid_t> ProcessesWith(const std::string& environmentEntry)
{
  std::vector<pid_t> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    std::string env = ReadFile(entry.path().string() + "/environ");
    for (size_t at = 0; at < env.size();) {
      size_t end = env.find('\0', at);
      if (env.compare(at, end == std::string::npos ? std::string::npos : end - at, environmentEntry) == 0) {
        out.push_back(pid_t(atol(name.c_str())));
        break;
      }
      if (end == std::string::npos)
        break;
      at = end + 1;
    }
  }
  return out;
}

class GamePeersTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    char pattern[] = "/tmp/vrak-game-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    m_root = pattern;
    std::filesystem::create_directories(m_root + "/home");
    std::filesystem::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", m_root + "/home/skins");
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    setenv("VRAK_DISPLAY", "headless", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("VRAK_HOME");
  }
  void TearDown() override
  {
    hall.Stop();
    server.Stop();
    for (pid_t pid : ProcessesWith("VRAK_SYSTEM_DIR=" + m_root + "/system"))
      if (pid != getpid())
        kill(pid, SIGKILL);
    if (HasFailure())
      printf("---- hall output\n%s\n---- server log\n%s\n---- client log\n%s\n", hall.output().c_str(),
             ServerLog().c_str(), ClientLog().c_str());
    std::error_code ec;
    std::filesystem::remove_all(m_root, ec);
  }
  std::string ServerLog() { return ReadFile(m_root + "/server.log"); }
  // Every client's log in the program folder.
  std::string ClientLog()
  {
    std::string all;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(m_root + "/home", ec))
      if (entry.path().extension() == ".log")
        all += ReadFile(entry.path().string());
    return all;
  }
  // Waits until the client's or the server's log holds the text the given number of times.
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

  std::string m_root;
  testutil::ServerProcess server;
  testutil::HallProcess hall;
};

}  // namespace gamee2e
