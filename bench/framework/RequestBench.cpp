// The game connection's request round trip: CGameConnection::SendRequest with the version check
// to vrak-server on loopback (greeting, codec, CRC, the reader thread's hand-over), against a
// bare socket's ping-pong of the same size in the same run. Prints medians and their ratio.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "BarePingPong.h"
#include "e2e/ServerPeers.h"
#include "framework/CGameConnection.h"
#include "win/user.h"

namespace {

// All in microseconds, and all zero when there were no samples.
struct Figures {
  double median = 0, p90 = 0, p99 = 0;
};

// Takes seconds by value, so sorting leaves the caller's vector in its order. Each figure is the
// sample at a truncated index: with 5000 times, the median is index 2500, p90 is 4500 and p99 is
// 4950.
Figures figures(std::vector<double> times)
{
  Figures f;
  if (times.empty())
    return f;
  std::sort(times.begin(), times.end());
  f.median = times[times.size() / 2] * 1e6;
  f.p90 = times[times.size() * 9 / 10] * 1e6;
  f.p99 = times[times.size() * 99 / 100] * 1e6;
  return f;
}

}  // namespace

int main()
{
  // Each loop makes 5300 passes, and the first 300 are timed but not kept.
  const int kWarmUp = 300, kCount = 5000;
  testutil::ServerProcess server;
  if (!server.Start({"--quiet"})) {
    printf("vrak-server did not start: %s\n", server.error().c_str());
    return 1;
  }
  RegisterSocketWindowClass();
  MSG msg;
  // Peeking makes the system create this thread's message queue. A post to a thread without one
  // fails, so this comes before the thread id is handed to the connection.
  PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
  CGameConnection connection(nullptr, 0, 0, 0);
  connection.InitCodec();
  connection.SetNotifyThreadId(GetCurrentThreadId());
  int reason = 0;
  if (!connection.Connect("", "127.0.0.1", server.port(), &reason)) {
    printf("could not connect to vrak-server\n");
    return 1;
  }

  std::vector<double> game;
  size_t replyBytes = 0;
  for (int i = 0; i < kWarmUp + kCount; i++) {
    CString error;
    int length = 0, result = 0;
    // Starts null on each pass, so the free below does nothing when no reply data was handed out.
    char* data = nullptr;
    double start = bench::now_seconds();
    BOOL ok = connection.SendRequest(error, GR_CHECK_VERSION, &length, nullptr, &result, &data, TRUE);
    double took = bench::now_seconds() - start;
    free(data);
    if (!ok) {
      printf("request %d failed: %s\n", i, (LPCTSTR)error);
      break;
    }
    // The last good reply's length also sets the message size of the bare run further down.
    replyBytes = size_t(length);
    if (i >= kWarmUp)
      game.push_back(took);
  }
  // The transport alone on the same connection: COskSocket::Request with the same request.
  std::vector<double> transport;
  // Route, request and reply are built afresh on each pass, outside the timed span, so nothing
  // written into them by one request reaches the next.
  for (int i = 0; i < kWarmUp + kCount; i++) {
    OskRoute route = {};
    route.nSocket = int32_t(connection.GetSocket());
    route.nReplyExpected = 1;
    OskMessage request = {};
    request.nHeader[1] = GR_CHECK_VERSION;
    OskMessage reply = {};
    int timedOut = 0;
    double start = bench::now_seconds();
    BOOL ok = connection.Request(&route, &request, &reply, &timedOut, 15000, 0, 0, TRUE, NULL, 0);
    double took = bench::now_seconds() - start;
    // Comes after the second clock reading, so freeing is not timed, and before the check of ok,
    // so a failed request passes through it too.
    FreeMessageData(&reply);
    if (!ok)
      break;
    if (i >= kWarmUp)
      transport.push_back(took);
  }
  connection.Disconnect();
  server.Stop();

  // The bare reference carries a message as large as the request frame (greeting aside).
  std::vector<double> bare = bench::bare_ping_pong(kWarmUp + kCount, 64 + replyBytes);
  // Erasing 300 elements from a shorter vector would run past its end, so a run that stopped that
  // early is left whole.
  if (bare.size() > size_t(kWarmUp))
    bare.erase(bare.begin(), bare.begin() + kWarmUp);
  Figures g = figures(game), t = figures(transport), b = figures(bare);
  printf("SendRequest to vrak-server (GR_CHECK_VERSION, %zu-byte reply), %zu requests: median %.1f us, p90 %.1f us, "
         "p99 %.1f us\n",
         replyBytes, game.size(), g.median, g.p90, g.p99);
  printf("COskSocket::Request alone on the same connection, %zu requests: median %.1f us, p90 %.1f us, p99 %.1f us\n",
         transport.size(), t.median, t.p90, t.p99);
  printf("Bare socket ping-pong (%zu bytes), %zu round trips: median %.1f us, p90 %.1f us, p99 %.1f us\n",
         64 + replyBytes, bare.size(), b.median, b.p90, b.p99);
  // An empty bare run has a median of 0 and prints no ratio. As an example, medians of 90 us and
  // 50 us give 1.80, within the goal.
  if (b.median > 0)
    printf("Ratio of medians: SendRequest / bare %.2f (goal <= 2.00); SendRequest / transport alone %.2f\n",
           g.median / b.median, t.median > 0 ? g.median / t.median : 0.0);
  return 0;
}
