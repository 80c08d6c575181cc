/*
 * Supplies the peers that proxy tests talk to on the loopback address: a proxy whose behaviour is
 * a script run for each connection, a child process for a real program, and a temporary file for
 * it to read. The scripted proxy accepts on one thread and runs each script on a worker of its
 * own, so connections are served in parallel. Its stop flag is shared with the connections, whose
 * relay and hold loops check it so that destruction can join the workers.
 */
#include "ProxyPeers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Loopback.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace testutil {

namespace {

// Returns a connected descriptor that the caller must close, or -1.
int connect_loopback(int port)
{
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

// Binding to port 0 makes the system pick a port, which getsockname then reports. The socket is
// closed again so that the caller's program can bind the port; nothing reserves it meanwhile.
int free_port()
{
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Tries to connect every 20 ms, so 100 allows five tries and 0 allows none. Each success is a real
// connection that the listener gets to see.
bool wait_listening(int port, int ms)
{
  for (int waited = 0; waited < ms; waited += 20) {
    int fd = connect_loopback(port);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    pause_ms(20);
  }
  return false;
}

bool program_exists(const char* path) { return access(path, X_OK) == 0; }

// Loops because TCP may deliver the bytes in pieces. On failure out still has size n, though only
// its first part was filled.
bool ProxyConnection::read_exact(size_t n, std::vector<unsigned char>& out)
{
  out.resize(n);
  size_t at = 0;
  while (at < n) {
    ssize_t got = ::recv(m_fd, out.data() + at, n - at, 0);
    if (got <= 0)
      return false;
    at += size_t(got);
  }
  return true;
}

// Reads one byte at a time so that nothing after the terminator is consumed and the next read
// starts right there. The limit includes the terminator, and on failure out keeps what arrived.
bool ProxyConnection::read_until(const std::string& terminator, std::string& out, size_t limit)
{
  out.clear();
  while (out.size() < limit) {
    char c;
    if (::recv(m_fd, &c, 1, 0) != 1)
      return false;
    out += c;
    // The size test comes first, since the subtraction would wrap round while out is shorter than
    // the terminator.
    if (out.size() >= terminator.size() &&
        out.compare(out.size() - terminator.size(), terminator.size(), terminator) == 0)
      return true;
  }
  return false;
}

bool ProxyConnection::write(const std::vector<unsigned char>& bytes)
{
  size_t at = 0;
  while (at < bytes.size()) {
    ssize_t n = ::send(m_fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    at += size_t(n);
  }
  return true;
}

bool ProxyConnection::write(const std::string& text)
{
  return write(std::vector<unsigned char>(text.begin(), text.end()));
}

// Ten bytes with a piece of 4 go out as 4, 4 and 2, with a pause after each. The piece must be
// above zero or the loop would not advance.
bool ProxyConnection::write_dripped(const std::vector<unsigned char>& bytes, size_t piece, int pauseMs)
{
  for (size_t at = 0; at < bytes.size(); at += piece) {
    size_t n = std::min(piece, bytes.size() - at);
    if (!write(std::vector<unsigned char>(bytes.begin() + long(at), bytes.begin() + long(at + n))))
      return false;
    pause_ms(pauseMs);
  }
  return true;
}

// Copies bytes both ways until either side closes, a send falls short or the proxy stops. The
// client's descriptor stays open for the worker to close.
void ProxyConnection::relay_to(int port)
{
  int other = connect_loopback(port);
  if (other < 0)
    return;
  unsigned char buffer[8192];
  while (!*m_stopping) {
    pollfd fds[2] = {{m_fd, POLLIN, 0}, {other, POLLIN, 0}};
    // The time-out lets an idle relay notice the stop flag within about 200 ms.
    if (poll(fds, 2, 200) < 0)
      break;
    bool done = false;
    for (int i = 0; i < 2 && !done; ++i) {
      // Any event counts, including a hang-up, because the recv below then reports the end of the
      // connection.
      if (!fds[i].revents)
        continue;
      ssize_t n = ::recv(fds[i].fd, buffer, sizeof buffer, 0);
      if (n <= 0 || ::send(fds[1 - i].fd, buffer, size_t(n), MSG_NOSIGNAL) != n)
        done = true;
    }
    if (done)
      break;
  }
  ::close(other);
}

// Keeps the connection open without answering, discarding whatever arrives, until the peer closes
// or the proxy stops.
void ProxyConnection::hold()
{
  while (!*m_stopping) {
    pollfd fd = {m_fd, POLLIN, 0};
    if (poll(&fd, 1, 50) > 0) {
      char c;
      if (::recv(m_fd, &c, 1, 0) <= 0)
        return;
    }
  }
}

ScriptedProxy::ScriptedProxy(Script script) : m_script(std::move(script))
{
  m_listen = testutil::listen_loopback(&m_port);
  if (pipe(m_wake) != 0)
    m_wake[0] = m_wake[1] = -1;
  m_thread = std::thread([this] { run(); });
}

ScriptedProxy::~ScriptedProxy()
{
  m_stopping = true;
  char c = 0;
  (void)!::write(m_wake[1], &c, 1);
  // The accepting thread is joined first because it adds to m_workers. A script blocked in a plain
  // read does not see the stop flag, so its peer must send or close before the join can finish.
  m_thread.join();
  for (auto& w : m_workers)
    w.join();
  ::close(m_listen);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

int ScriptedProxy::accepted()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_accepted;
}

void ScriptedProxy::run()
{
  for (;;) {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0)
      continue;
    if (fds[1].revents)
      return;
    int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0)
      continue;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      ++m_accepted;
    }
    m_workers.emplace_back([this, fd] {
      ProxyConnection connection(fd, &m_stopping);
      m_script(connection);
      ::close(fd);
    });
  }
}

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& args)
{
  // The pointers refer to the caller's strings, which last through the spawn call. The list starts
  // with the path and must end in a null pointer.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(path.c_str()));
  for (auto& a : args)
    argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // The path is used as given, without a PATH search. On failure -1 tells the destructor that
  // there is nothing to stop.
  if (posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    m_pid = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess()
{
  // This guard matters, because kill with -1 would signal every process the user may signal.
  if (m_pid <= 0)
    return;
  kill(m_pid, SIGTERM);
  // Allows 100 waits of 20 ms, about two seconds, for an orderly exit before SIGKILL. The waitpid
  // calls also reap the child, so no zombie is left.
  for (int i = 0; i < 100; ++i) {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid)
      return;
    pause_ms(20);
  }
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
}

TempFile::TempFile(const std::string& name, const std::string& contents)
{
  // mkdtemp replaces the X characters in place, so this has to be a writable array.
  char pattern[] = "/tmp/vrak-proxy-XXXXXX";
  if (mkdtemp(pattern))
    m_dir = pattern;
  // mkdtemp gives access to the owner only; the wider mode lets a program running as another user
  // reach the file.
  chmod(m_dir.c_str(), 0755);
  m_path = m_dir + "/" + name;
  FILE* f = fopen(m_path.c_str(), "w");
  if (f) {
    fputs(contents.c_str(), f);
    fclose(f);
  }
  chmod(m_path.c_str(), 0644);
}

TempFile::~TempFile()
{
  // The file goes first, since rmdir removes only an empty directory.
  unlink(m_path.c_str());
  rmdir(m_dir.c_str());
}

}  // namespace testutil
