// The request round trip of the transport benchmark: a COskSocket against the test's fake game
// server on loopback.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

#include "../../tests/net/FakeGameServer.h"
#include "net/COskSocket.h"
#include "win/user.h"

namespace {

const BYTE kKey[16] = {'b', 'e', 'n', 'c', 'h', '-', 't', 'r', 'a', 'n', 's', 'p', 'o', 'r', 't', '!'};

// Reads the monotonic clock, so a change to the wall clock during the run cannot distort a
// measured interval.
double now_seconds()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

}  // namespace

void print_round_trip()
{
  RegisterSocketWindowClass();
  MSG msg;
  // On Windows a thread gets its message queue on its first call into the message functions; this
  // peek makes one before Connect is given the thread's id.
  PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
  testutil::FakeGameServer server(kKey);
  // The body comes back under the request's own message id, so both directions carry the same 64
  // bytes.
  server.set_handler(
      [](testutil::FakeGameServer& srv, const testutil::ReceivedRequest& r) { srv.reply(r.messageId, 10, r.data); });
  COskSocket sock(kKey, 128, OSK_CIPHER_AES, 0, TRUE, OSK_MAX_CHUNK);
  static const BYTE greeting[OSK_GREETING_LENGTH] = "Hello! Game Channel.";
  if (!sock.Connect("127.0.0.1", server.port(), 5, NULL, GetCurrentThreadId(), OSK_START_GREET, greeting,
                    OSK_GREETING_LENGTH, 10000, 0)) {
    printf("\nRound trip: could not connect\n");
    return;
  }
  std::vector<BYTE> body(64, 7);
  std::vector<double> times;
  for (int i = 0; i < 3000; ++i) {
    OskRoute route = {};
    route.nReplyExpected = 1;
    OskMessage request = {};
    request.nHeader[1] = 201140;
    request.nDataLength = int32_t(body.size());
    request.pData = body.data();
    OskMessage reply = {};
    int timedOut = 0;
    double start = now_seconds();
    BOOL ok = sock.Request(&route, &request, &reply, &timedOut, 5000, 0, 0, TRUE, NULL, 0);
    // Taken before the reply is freed, so the release is not part of the round trip.
    double took = now_seconds() - start;
    FreeMessageData(&reply);
    if (!ok)
      break;
    // 3000 passes leave 2800 samples; a failure in the first 200 leaves none, and a later one
    // still reports what was gathered.
    if (i >= 200)  // after warming up
      times.push_back(took);
  }
  sock.Close();
  if (times.empty()) {
    printf("\nRound trip: requests failed\n");
    return;
  }
  std::sort(times.begin(), times.end());
  // 2800 samples give indexes 1400, 2520 and 2772, and the divisions keep them below size().
  printf("\nRequest round trip on loopback (64-byte body, CRC, AES), %zu requests: median %.1f us (goal < 200), "
         "p90 %.1f us, p99 %.1f us\n",
         times.size(), times[times.size() / 2] * 1e6, times[times.size() * 9 / 10] * 1e6,
         times[times.size() * 99 / 100] * 1e6);
}
