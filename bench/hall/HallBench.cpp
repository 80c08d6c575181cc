// The client's start as the hall sees it: from the hall's CreateProcess to the client's
// WM_HALL_GAME_READY (log, skin, command line, socket layer, communication thread, connect,
// greeting, version check and activity query against a local vrak-server, main window), beside
// the reference of the same hall starting a program that ends at once (process creation alone).
// Each iteration runs a fresh hall; the times are the hall's own, read from its lines.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "HallPeers.h"
#include "ServerPeers.h"
#include "platform/user/PrivateRuntimeDir.h"

namespace {

testutil::PrivateRuntimeDir g_runtime;

struct Folders {
  Folders()
  {
    char pattern[] = "/tmp/vrak-bench-hall-XXXXXX";
    root = mkdtemp(pattern) ? pattern : "/tmp";
    std::filesystem::create_directories(root + "/home");
    setenv("VRAK_SYSTEM_DIR", (root + "/system").c_str(), 1);
  }
  ~Folders()
  {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string root;
};

// The number after `marker` in the hall's output, or -1.
double NumberAfter(const std::string& text, const std::string& marker)
{
  size_t at = text.find(marker);
  return at == std::string::npos ? -1 : atof(text.c_str() + at + marker.size());
}

void Report(benchmark::State& state, std::vector<double> ms)
{
  if (ms.empty())
    return;
  std::sort(ms.begin(), ms.end());
  state.counters["median_ms"] = ms[ms.size() / 2];
  state.counters["min_ms"] = ms.front();
  state.counters["max_ms"] = ms.back();
}

// One hall run with one client; the milliseconds the hall measured, read after `marker` on the
// line that holds it. -1 when the run failed.
double OneStart(const Folders& f, const char* program, int port, const std::vector<std::string>& steps,
                const std::string& marker, std::string* error)
{
  testutil::HallProcess hall;
  std::vector<std::string> args = {"--folder",      f.root + "/hall", "--client", program,
                                   "--client-home", f.root + "/home", "--port",   std::to_string(port),
                                   "--player",      "1001:0"};
  for (const std::string& step : steps)
    args.insert(args.end(), {"--step", step});
  if (!hall.Start(args)) {
    *error = hall.error();
    return -1;
  }
  size_t at = hall.WaitFor(marker, 20000);
  if (at == std::string::npos) {
    *error = "no line with \"" + marker + "\": " + hall.output();
    return -1;
  }
  double ms = NumberAfter(hall.output().substr(at), marker);
  hall.Wait(5000);
  return ms;
}

testutil::ServerProcess* LocalServer(std::string* error)
{
  static testutil::ServerProcess server;
  static bool started = false;
  if (!started) {
    started = server.Start({"--quiet"});
    if (!started)
      *error = server.error();
  }
  return started ? &server : nullptr;
}

// Iterations of one hall run each, timed by the hall.
void RunStarts(benchmark::State& state, const char* program, int port, const std::vector<std::string>& steps,
               const std::string& marker)
{
  Folders f;
  std::string error;
  std::vector<double> all;
  for (auto _ : state) {
    double ms = OneStart(f, program, port, steps, marker, &error);
    if (ms < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(ms / 1000);
    all.push_back(ms);
  }
  Report(state, all);
}

void BM_ClientStartToGameReady(benchmark::State& state)
{
  std::string error;
  testutil::ServerProcess* server = LocalServer(&error);
  if (!server) {
    state.SkipWithError(error.c_str());
    return;
  }
  RunStarts(state, VRAK_TEST_CLIENT_PROGRAM, server->port(), {"wait ready 1 20000", "end"}, "(user 1001), ");
}
BENCHMARK(BM_ClientStartToGameReady)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same for the game's own program: its skin, card pictures, main frame and panes as well.
void BM_VrakStartToGameReady(benchmark::State& state)
{
  std::string error;
  testutil::ServerProcess* server = LocalServer(&error);
  if (!server) {
    state.SkipWithError(error.c_str());
    return;
  }
  RunStarts(state, VRAK_CLIENT_PROGRAM, server->port(), {"wait ready 1 20000", "end"}, "(user 1001), ");
}
BENCHMARK(BM_VrakStartToGameReady)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

// The reference: the hall starting a program that ends at once, to its end (seen by the hall's
// 20 ms poll, so within 20 ms).
void BM_ProcessStartReference(benchmark::State& state)
{
  RunStarts(state, "/bin/true", 1, {"wait ended 1 20000", "end"}, "exit code 0, ");
}
BENCHMARK(BM_ProcessStartReference)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
