// Peers for the proxy tunnel tests, on the host's own sockets: a scripted proxy (a loopback
// listener whose connections run a test's script: read the client's handshake, answer byte by
// byte or all at once, then relay to a destination), a free-port finder, and a runner for the
// real proxy programs that the tests start and stop themselves.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

// A free loopback TCP port at the time of asking.
int free_port();
// True once something accepts connections on the loopback port (waits up to ms, host time).
bool wait_listening(int port, int ms = 5000);
bool program_exists(const char* path);

// One accepted connection of a scripted proxy.
class ProxyConnection {
public:
  ProxyConnection(int fd, const std::atomic<bool>* stopping) : m_fd(fd), m_stopping(stopping) {}
  bool read_exact(size_t n, std::vector<unsigned char>& out);
  // Reads up to and including the terminator (at most limit bytes).
  bool read_until(const std::string& terminator, std::string& out, size_t limit = 16384);
  bool write(const std::vector<unsigned char>& bytes);
  bool write(const std::string& text);
  // Writes the bytes in pieces of `piece` bytes with a pause between them.
  bool write_dripped(const std::vector<unsigned char>& bytes, size_t piece, int pauseMs);
  // Connects to 127.0.0.1:port and copies both ways until either side closes or the proxy stops.
  void relay_to(int port);
  // Holds the connection open without answering until the client closes or the proxy stops.
  void hold();
  int fd() const { return m_fd; }

private:
  int m_fd;
  const std::atomic<bool>* m_stopping;
};

class ScriptedProxy {
public:
  using Script = std::function<void(ProxyConnection&)>;
  explicit ScriptedProxy(Script script);
  ~ScriptedProxy();
  ScriptedProxy(const ScriptedProxy&) = delete;
  ScriptedProxy& operator=(const ScriptedProxy&) = delete;
  int port() const { return m_port; }
  // Connections accepted so far.
  int accepted();

private:
  void run();

  Script m_script;
  int m_listen = -1;
  int m_port = 0;
  int m_wake[2] = {-1, -1};
  std::atomic<bool> m_stopping{false};
  std::mutex m_mutex;
  int m_accepted = 0;
  std::thread m_thread;
  std::vector<std::thread> m_workers;
};

// A program started with arguments and stopped (SIGTERM, then SIGKILL) by the destructor.
class ChildProcess {
public:
  ChildProcess(const std::string& path, const std::vector<std::string>& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  bool running() const { return m_pid > 0; }

private:
  pid_t m_pid = -1;
};

// A file in a fresh temporary folder, removed with the object.
class TempFile {
public:
  TempFile(const std::string& name, const std::string& contents);
  ~TempFile();
  const std::string& path() const { return m_path; }

private:
  std::string m_dir;
  std::string m_path;
};

}  // namespace testutil
