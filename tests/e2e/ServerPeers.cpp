/*
 * Runs child processes and a mute loopback peer for tests, on plain POSIX calls. Starting the
 * server goes through spawn_child, which hands back a pid and the reading end of a pipe; Start
 * then reads that pipe until a whole line has come and takes the port from it. Ending a child goes
 * through reap_child, which sets the caller's pid to -1 once there is nothing left to wait for, so
 * a second Stop sends no signal. SilentPeer shares its byte count with its thread through an
 * atomic.
 */
#include "ServerPeers.h"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testutil {

int64_t now_ms()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void pause_ms(int ms)
{
  // 1500 ms becomes 1 s and 500000000 ns. When a signal interrupts the sleep, nanosleep writes the
  // remaining time back into ts, so the loop sleeps just the rest.
  timespec ts = {ms / 1000, long(ms % 1000) * 1000000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

int reap_child(pid_t& pid, int nTimeoutMs)
{
  int64_t end = now_ms() + nTimeoutMs;
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) {
      pid = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (r < 0 && errno != EINTR) {
      pid = -1;
      return -1;
    }
    // Tested after waitpid, so even a timeout of 0 looks at the child once.
    if (now_ms() > end)
      return -2;
    pause_ms(5);
  }
}

int stop_child(pid_t& pid)
{
  // kill() with -1 would signal every process it may reach, and with 0 the own process group.
  if (pid <= 0)
    return -1;
  kill(pid, SIGTERM);
  int rc = reap_child(pid, 5000);
  if (rc == -2) {
    kill(pid, SIGKILL);
    reap_child(pid, 10000);
    rc = -1;
  }
  return rc;
}

ServerProcess::~ServerProcess() { Stop(); }

bool spawn_child(const std::vector<std::string>& args, pid_t& pid, int& out, std::string& error)
{
  int pipeFds[2];
  // Close-on-exec keeps both pipe ends out of the child; the copy that dup2 puts on its stdout
  // does not inherit the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    error = std::string("pipe: ") + strerror(errno);
    return false;
  }
  std::vector<std::string> all = args;
  std::vector<char*> argv;
  for (std::string& a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's writing end open, read() would never report the end of the output.
  close(pipeFds[1]);
  out = pipeFds[0];
  if (rc != 0) {
    pid = -1;
    error = std::string("posix_spawn: ") + strerror(rc);
    return false;
  }
  return true;
}

bool ServerProcess::Start(const std::vector<std::string>& args, int nTimeoutMs)
{
  std::vector<std::string> all = {VRAK_SERVER_PROGRAM, "--port", "0"};
  all.insert(all.end(), args.begin(), args.end());
  if (!spawn_child(all, m_pid, m_out, m_error))
    return false;

  // "vrak-server listening on <address>:<port>"
  std::string text;
  int64_t end = now_ms() + nTimeoutMs;
  while (text.find('\n') == std::string::npos) {
    int left = int(end - now_ms());
    pollfd p = {m_out, POLLIN, 0};
    // The time left is tested first because poll() takes a negative timeout as no limit.
    if (left <= 0 || poll(&p, 1, left) <= 0) {
      m_error = "no port printed: " + text;
      Stop();
      return false;
    }
    char buf[256];
    ssize_t n = read(m_out, buf, sizeof(buf));
    if (n <= 0) {
      m_error = "the server ended before it listened: " + text;
      Stop();
      return false;
    }
    text.append(buf, size_t(n));
  }
  // The last colon before the newline is sought, so a line ending in ":40123" gives 40123 even if
  // the address holds colons.
  size_t colon = text.rfind(':', text.find('\n'));
  m_nPort = colon == std::string::npos ? 0 : atoi(text.c_str() + colon + 1);
  if (text.rfind("vrak-server listening on ", 0) != 0 || m_nPort <= 0) {
    m_error = "unexpected first line: " + text;
    Stop();
    return false;
  }
  return true;
}

int ServerProcess::reap(int nTimeoutMs) { return reap_child(m_pid, nTimeoutMs); }

void ServerProcess::Kill()
{
  if (m_pid > 0) {
    kill(m_pid, SIGKILL);
    reap(10000);
  }
}

int ServerProcess::Stop()
{
  int rc = stop_child(m_pid);
  if (m_out >= 0) {
    close(m_out);
    m_out = -1;
  }
  return rc;
}

SilentPeer::SilentPeer()
{
  m_listen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof(a);
  // Port 0 lets the system choose; getsockname then tells which.
  if (m_listen < 0 || bind(m_listen, (sockaddr*)&a, sizeof(a)) != 0 || listen(m_listen, 1) != 0 ||
      getsockname(m_listen, (sockaddr*)&a, &len) != 0)
    return;
  m_nPort = ntohs(a.sin_port);
  m_thread = std::thread([this] {
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
      return;
    char buf[4096];
    ssize_t n;
    while ((n = recv(fd, buf, sizeof(buf), 0)) > 0)
      m_nBytes += int(n);
    close(fd);
  });
}

SilentPeer::~SilentPeer()
{
  // Ends a pending accept; the connection ends when the client closes it.
  shutdown(m_listen, SHUT_RDWR);
  // Joined before the close, so the thread never uses a descriptor number already given away. This
  // blocks until a connected client closes.
  if (m_thread.joinable())
    m_thread.join();
  if (m_listen >= 0)
    close(m_listen);
}

}  // namespace testutil
