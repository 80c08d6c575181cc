// vrak-hall as a child process of a test: started with the test's options, its stdout (its own
// lines and those of the clients it starts) gathered by a reader thread so the test can wait
// for a line; stopped with SIGTERM, killed when it does not go, and always reaped.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace testutil {

class HallProcess {
public:
  HallProcess() = default;
  ~HallProcess();
  HallProcess(const HallProcess&) = delete;
  HallProcess& operator=(const HallProcess&) = delete;

  // Runs the hall with the arguments; false (with the reason in error()) when it does not start
  // or shows no window line within the time.
  bool Start(const std::vector<std::string>& args, int nTimeoutMs = 10000);
  // Waits until the output holds the text (after position from); answers its position, or
  // std::string::npos when the time ran out.
  size_t WaitFor(const std::string& text, int nTimeoutMs, size_t from = 0);
  // How many times the text stands in the output.
  int Count(const std::string& text);
  std::string output();
  // Waits for the hall to end by itself; its exit code, or -2 when it did not end in time.
  int Wait(int nTimeoutMs);
  int Stop();
  const std::string& error() const { return m_error; }

private:
  int reap(int nTimeoutMs);

  pid_t m_pid = -1;
  int m_out = -1;
  std::thread m_reader;
  std::atomic<bool> m_bStopReading{false};
  std::atomic<bool> m_bReaderDone{false};
  std::mutex m_lock;
  std::string m_output;
  std::string m_error;
};

}  // namespace testutil
