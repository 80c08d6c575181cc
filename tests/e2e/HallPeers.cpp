/*
 * Runs the hall program as a child process and collects its output, so a test can wait for text in
 * it. A reader thread appends the pipe's bytes to m_output, and the searches share m_lock with it.
 * Stop keeps the text, so it can still be searched afterwards; the next Start clears it.
 */
#include "HallPeers.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ServerPeers.h"

extern char** environ;

namespace testutil {

HallProcess::~HallProcess() { Stop(); }

bool HallProcess::Start(const std::vector<std::string>& args, int nTimeoutMs)
{
  // Joins an earlier reader first: assigning to a std::thread that is still joinable ends the
  // program.
  Stop();
  m_output.clear();
  m_error.clear();
  m_bStopReading = false;
  m_bReaderDone = false;
  std::vector<std::string> all = {VRAK_HALL_PROGRAM};
  all.insert(all.end(), args.begin(), args.end());
  if (!spawn_child(all, m_pid, m_out, m_error))
    return false;
  m_reader = std::thread([this] {
    char buf[4096];
    while (!m_bStopReading) {
      pollfd p = {m_out, POLLIN, 0};
      // The 50 ms limit lets the loop notice m_bStopReading while the pipe is silent.
      if (poll(&p, 1, 50) <= 0)
        continue;
      ssize_t n = read(m_out, buf, sizeof(buf));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      std::lock_guard lock(m_lock);
      m_output.append(buf, size_t(n));
    }
    m_bReaderDone = true;
  });
  if (WaitFor("vrak-hall window ", nTimeoutMs) == std::string::npos) {
    m_error = "no window line: " + output();
    Stop();
    return false;
  }
  return true;
}

// The result is an offset into the whole output, not relative to from, so it can start a later
// search.
size_t HallProcess::WaitFor(const std::string& text, int nTimeoutMs, size_t from)
{
  int64_t end = now_ms() + nTimeoutMs;
  for (;;) {
    {
      std::lock_guard lock(m_lock);
      size_t at = m_output.find(text, from);
      if (at != std::string::npos)
        return at;
    }
    if (now_ms() > end)
      return std::string::npos;
    pause_ms(5);
  }
}

int HallProcess::Count(const std::string& text)
{
  std::lock_guard lock(m_lock);
  int n = 0;
  // Stepping by one counts overlapping matches: "aa" occurs twice in "aaa".
  for (size_t at = m_output.find(text); at != std::string::npos; at = m_output.find(text, at + 1))
    n++;
  return n;
}

std::string HallProcess::output()
{
  std::lock_guard lock(m_lock);
  return m_output;
}

int HallProcess::reap(int nTimeoutMs) { return reap_child(m_pid, nTimeoutMs); }

int HallProcess::Wait(int nTimeoutMs) { return m_pid > 0 ? reap(nTimeoutMs) : -1; }

int HallProcess::Stop()
{
  int rc = stop_child(m_pid);
  // The clients keep the pipe open until they end, about a second after the hall; one that
  // does not is not waited for longer.
  int64_t end = now_ms() + 5000;
  while (m_reader.joinable() && !m_bReaderDone && now_ms() < end)
    pause_ms(10);
  m_bStopReading = true;
  if (m_reader.joinable())
    m_reader.join();
  // Closed only after the join, since the reader polls this descriptor.
  if (m_out >= 0) {
    close(m_out);
    m_out = -1;
  }
  return rc;
}

}  // namespace testutil
