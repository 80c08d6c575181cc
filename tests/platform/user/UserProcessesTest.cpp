/*
 * Exercises the window layer across a process boundary: each test spawns the peer program, finds
 * its window by class and title, then talks to it through sends, posts or raw bytes on its socket.
 * Peer owns the child process from the spawn in its constructor to the kill and reap in its
 * destructor, unless the test has already reaped it. Tests check the handle first, because a
 * failed start shows up only as a null HWND. Two of them also look below the runtime directory,
 * for listings and for the slot socket.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include "PrivateRuntimeDir.h"
#include "win/kernel.h"
#include "win/user.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the peer runs
// with the same environment as the test.
extern char** environ;

// Built before main() and thus before the first peer is spawned; the tests look for vrak-ui under
// its path().
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

// Starts the peer program and waits until its window is registered.
class Peer {
public:
  // Polls every 10 ms for up to 20 s. If the spawn fails or the window does not appear, the
  // constructor still returns and hwnd() stays null.
  explicit Peer(const char* title)
  {
    char* args[] = {const_cast<char*>(VRAK_USER_PEER), const_cast<char*>(title), nullptr};
    // posix_spawn returns an error number instead of setting errno. The -1 makes the loop below
    // end at once and keeps the destructor from calling kill(-1), which would signal every process
    // it may.
    if (posix_spawn(&m_pid, VRAK_USER_PEER, nullptr, nullptr, args, environ) != 0)
      m_pid = -1;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_pid > 0 && !m_hwnd && std::chrono::steady_clock::now() < until) {
      m_hwnd = FindWindowA("VrakPeer", title);
      if (!m_hwnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  // The waitpid after the kill collects the child so that no zombie is left. A reaped child is
  // skipped because the system may have given its pid to another process.
  ~Peer()
  {
    if (m_pid > 0 && !m_reaped) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  // Blocks without a time limit, so the peer must already be on its way out.
  void wait_for_exit()
  {
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_reaped = true;
  }
  void kill_now()
  {
    kill(m_pid, SIGKILL);
    wait_for_exit();
  }
  HWND hwnd() const { return m_hwnd; }
  pid_t pid() const { return m_pid; }

private:
  pid_t m_pid = -1;
  HWND m_hwnd = nullptr;
  bool m_reaped = false;
};

}  // namespace

TEST(UserProcesses, FindWindowSeesTheOtherProcessAndItsAnswers)
{
  Peer peer("peer one");
  ASSERT_NE(peer.hwnd(), nullptr);
  EXPECT_TRUE(IsWindow(peer.hwnd()));
  // The handle fits in 31 bits, so it survives being cut to the uint32_t that the port test writes
  // into its header.
  EXPECT_LT(reinterpret_cast<uintptr_t>(peer.hwnd()), uintptr_t(1) << 31);
  // The class name is matched without regard to case, and a null title matches any window of the
  // class.
  EXPECT_EQ(FindWindowA("vrakpeer", nullptr), peer.hwnd());
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer.hwnd(), &pid), 0u);
  EXPECT_EQ(pid, DWORD(peer.pid()));
  char text[32];
  EXPECT_EQ(GetWindowTextA(peer.hwnd(), text, sizeof text), 8);
  EXPECT_STREQ(text, "peer one");
  EXPECT_EQ(GetClassNameA(peer.hwnd(), text, sizeof text), 8);

  DWORD_PTR result = 0;
  ASSERT_TRUE(SendMessageTimeoutA(peer.hwnd(), WM_APP + 1, 40, 2, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 42u);
  EXPECT_EQ(SendMessageA(peer.hwnd(), WM_APP + 1, 1, 2), 3);

  BYTE bytes[300];
  for (int i = 0; i < 300; ++i)
    bytes[i] = BYTE(i);
  COPYDATASTRUCT cds{5, sizeof bytes, bytes};
  ASSERT_TRUE(
      SendMessageTimeoutA(peer.hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds), SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 5000u + 32640u + 946u);  // 5 * 1000 + the bytes 0..255, then 0..43

  // Pointers do not cross.
  EXPECT_FALSE(
      SendMessageTimeoutA(peer.hwnd(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("x"), SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));

  auto start = std::chrono::steady_clock::now();
  SetLastError(0);
  // The peer sleeps 1500 ms but the sender gives up after 200 ms; the 1400 ms bound below shows
  // that it did not wait for the handler to finish.
  EXPECT_FALSE(SendMessageTimeoutA(peer.hwnd(), WM_APP + 2, 1500, 0, SMTO_NORMAL, 200, &result));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_TIMEOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1400));

  // The peer may still be asleep in its handler, so this post waits in its queue and ends the
  // message loop afterwards.
  EXPECT_TRUE(PostMessageA(peer.hwnd(), WM_APP + 3, 0, 0));
  peer.wait_for_exit();
  EXPECT_FALSE(IsWindow(peer.hwnd()));
  EXPECT_EQ(FindWindowA("VrakPeer", nullptr), nullptr);
  EXPECT_FALSE(PostMessageA(peer.hwnd(), WM_APP + 1, 0, 0));
}

TEST(UserProcesses, ASendToAProcessThatDiesFailsAtOnce)
{
  Peer peer("peer two");
  ASSERT_NE(peer.hwnd(), nullptr);
  HWND hwnd = peer.hwnd();
  // kill_now() also reaps the peer, so the join further down must come before the Peer is
  // destroyed, which reads m_reaped.
  std::thread killer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    peer.kill_now();
  });
  auto start = std::chrono::steady_clock::now();
  DWORD_PTR result = 0;
  // The peer sleeps 10 s in its handler; its death ends the wait long before the time-out.
  EXPECT_FALSE(SendMessageTimeoutA(hwnd, WM_APP + 2, 10000, 0, SMTO_NORMAL, 30000, &result));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  killer.join();
  EXPECT_FALSE(IsWindow(hwnd));
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(SendMessageTimeoutA(hwnd, WM_APP + 1, 1, 1, SMTO_NORMAL, 30000, &result));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  // The dead process's registration is cleaned up by whoever looks.
  EXPECT_EQ(FindWindowA("VrakPeer", nullptr), nullptr);
  int listings = 0;
  for (auto& entry : std::filesystem::directory_iterator(g_runtime_dir.path() + "/vrak-ui"))
    listings += entry.path().extension() == ".win";
  EXPECT_EQ(listings, 0);
}

TEST(UserProcesses, HostileRequestsOnThePortAreRefusedWithoutHarm)
{
  Peer peer("peer three");
  ASSERT_NE(peer.hwnd(), nullptr);
  // The slot number is the part of the handle above the low 16 bits: a handle of 0x30001 would
  // give slot-3.sock.
  unsigned slot = unsigned(reinterpret_cast<uintptr_t>(peer.hwnd()) >> 16);
  std::string path = g_runtime_dir.path() + "/vrak-ui/slot-" + std::to_string(slot) + ".sock";
  // A WM_COPYDATA header that claims 4 GB, then garbage: the peer must stay up.
  for (int round = 0; round < 2; ++round) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    uint32_t header[14] = {0x31495556, 3, uint32_t(reinterpret_cast<uintptr_t>(peer.hwnd())), WM_COPYDATA};
    header[12] = 0xFFFFFFFF;
    header[13] = 1;
    // The second round overwrites all 56 bytes, so not even the first word matches what round 0
    // sent.
    if (round == 1)
      memset(header, 0xAB, sizeof header);
    ASSERT_EQ(write(fd, header, sizeof header), ssize_t(sizeof header));
    // The content of the reply does not matter; the read only waits until the peer has answered or
    // closed the connection.
    char reply[64];
    (void)read(fd, reply, sizeof reply);
    close(fd);
  }
  DWORD_PTR result = 0;
  // An ordinary send that still returns 2 + 2 shows that the peer kept serving after both rounds.
  EXPECT_TRUE(SendMessageTimeoutA(peer.hwnd(), WM_APP + 1, 2, 2, SMTO_NORMAL, 5000, &result));
  EXPECT_EQ(result, 4u);
}
