// The peers of the end-to-end tests, on the host's own sockets and processes (kept apart from
// the platform's socket header): the stand-in game server as a child process, a peer that never
// answers, and the host-time helpers the tests wait with.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testutil {

int64_t now_ms();  // host time, monotonic
void pause_ms(int ms);

// A child process's end: its exit code, -1 when it ended otherwise, -2 when it is still running
// after the time (pid stays set then; otherwise it becomes -1).
int reap_child(pid_t& pid, int nTimeoutMs);
// Starts the program with the arguments (argv[0] is the program) and its standard output on a
// pipe, whose reading end goes to out; false with the reason in error.
bool spawn_child(const std::vector<std::string>& argv, pid_t& pid, int& out, std::string& error);
// SIGTERM, then SIGKILL when it does not go within 5 s; the exit code, -1 when it was killed or
// was not running.
int stop_child(pid_t& pid);

// vrak-server started on a port the system chooses (read from the line it prints), stopped
// with SIGTERM or killed outright, and always reaped.
class ServerProcess {
public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Runs the program with --port 0 and the given arguments; false (with the reason in error())
  // when it does not start or prints no port within the time.
  bool Start(const std::vector<std::string>& args, int nTimeoutMs = 10000);
  int port() const { return m_nPort; }
  // SIGKILL: the process ends without closing anything itself.
  void Kill();
  // SIGTERM, then the exit code (-1 when it had to be killed or was not running).
  int Stop();
  const std::string& error() const { return m_error; }

private:
  int reap(int nTimeoutMs);

  pid_t m_pid = -1;
  int m_out = -1;
  int m_nPort = 0;
  std::string m_error;
};

// A loopback peer that accepts one connection, takes every byte and never answers.
class SilentPeer {
public:
  SilentPeer();
  ~SilentPeer();
  SilentPeer(const SilentPeer&) = delete;
  SilentPeer& operator=(const SilentPeer&) = delete;
  int port() const { return m_nPort; }
  int bytes() const { return m_nBytes; }

private:
  int m_listen = -1;
  int m_nPort = 0;
  std::atomic<int> m_nBytes{0};
  std::thread m_thread;
};

}  // namespace testutil
