// A server notification from the socket thread to its handler on the UI thread: the reader
// thread's post of a new route and message to the communication thread, that thread's relay to
// the main frame, the frame's connection filter and the handler's routing to the table pane,
// beside a bare PostMessage from one thread to a window of the UI thread, in the same run. One
// message in flight at a time, so the figures are latencies, not queueing; the receiving
// threads wait in their message loops. Run with
// VRAK_DISPLAY=headless.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <time.h>
#include <vector>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameCommThread.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameNotifyHandler.h"
#include "framework/CGameTableView.h"
#include "framework/protocol/GameCodes.h"
#include "net/OskMessage.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"

namespace {

testutil::PrivateRuntimeDir g_runtime;

int64_t NowNs()
{
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Where the handler writes the arrival of the message it was sent.
std::atomic<int64_t> g_sentNs{0};
std::atomic<int64_t> g_latencyNs{-1};

class TimedTable : public CGameTableView {
public:
  TimedTable() : CGameTableView(IDD_TABLE_VIEW) {}
  void OnTableEvent(const void*, int) override { g_latencyNs = NowNs() - g_sentNs.load(); }
};

class BenchFrame : public CGameFrameWnd {
public:
  CGameTableView* GetTableView() override { return &m_table; }
  TimedTable m_table;
};

const BYTE* Key()
{
  static BYTE key[VRAK_SERVER_KEY_BYTES];
  LoadServerKey(key);
  return key;
}

class BenchApp : public CGameApp {
public:
  BenchApp() : CGameApp("vrak", VRAK_DEFAULT_SERVER_PORT, 1, 3), m_connection(Key(), 128, 0, 0) {}
  CGameConnection* GetConnection() override { return &m_connection; }
  CGameNotifyHandler* GetNotifyHandler() override { return &m_handler; }
  CGameConnection m_connection;
  CGameNotifyHandler m_handler;
};

BenchApp& App()
{
  static BenchApp* app = new BenchApp;
  return *app;
}

// A bare window of the UI thread for the reference post.
class Receiver : public CWnd {
protected:
  afx_msg LRESULT OnPing(WPARAM, LPARAM)
  {
    g_latencyNs = NowNs() - g_sentNs.load();
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};
#define WM_BENCH_PING (WM_APP + 7)
BEGIN_MESSAGE_MAP(Receiver, CWnd)
  ON_MESSAGE(WM_BENCH_PING, OnPing)
END_MESSAGE_MAP()

// Runs the UI thread's message loop until the message in flight has arrived; the thread waits
// in GetMessage as a UI thread does, so both paths pay their threads' wake-ups.
void PumpUntilArrived()
{
  MSG msg;
  while (g_latencyNs.load() < 0 && ::GetMessageA(&msg, NULL, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

void Report(benchmark::State& state, std::vector<int64_t>& ns)
{
  if (ns.empty())
    return;
  std::sort(ns.begin(), ns.end());
  state.counters["median_us"] = double(ns[ns.size() / 2]) / 1000.0;
  state.counters["p99_us"] = double(ns[ns.size() * 99 / 100]) / 1000.0;
  state.counters["messages"] = double(ns.size());
}

// Sends `count` messages from a thread of its own, each once the last has arrived.
template <typename Send>
std::vector<int64_t> Run(int count, Send send)
{
  std::vector<int64_t> ns;
  ns.reserve(size_t(count));
  std::atomic<int> turn{-1};
  std::thread sender([&] {
    for (int i = 0; i < count; i++) {
      while (turn.load() != i)
        std::this_thread::yield();
      g_sentNs = NowNs();
      send();
    }
  });
  for (int i = 0; i < count; i++) {
    g_latencyNs = -1;
    turn = i;
    PumpUntilArrived();
    ns.push_back(g_latencyNs.load());
  }
  sender.join();
  return ns;
}

const int kMessages = 2000;

// Runs the benchmark's iterations of `send` and reports the latencies of all of them.
template <typename Send>
void Measure(benchmark::State& state, Send send)
{
  std::vector<int64_t> all;
  for (auto _ : state) {
    auto ns = Run(kMessages, send);
    all.insert(all.end(), ns.begin(), ns.end());
  }
  Report(state, all);
}

// The reference posts' window; NULL (and the benchmark skipped) when it cannot be made.
HWND MakeReceiver(Receiver& receiver, benchmark::State& state)
{
  if (receiver.CreateEx(0, AfxRegisterWndClass(0), "receiver", WS_POPUP, 0, 0, 1, 1, NULL, NULL))
    return receiver.GetSafeHwnd();
  state.SkipWithError("no window");
  return NULL;
}

void BM_NotificationToItsHandler(benchmark::State& state)
{
  App();
  if (!GetCommThread() && !StartCommThread()) {
    state.SkipWithError("no communication thread");
    return;
  }
  auto* frame = new BenchFrame;
  if (!frame->Create(NULL, "bench", WS_OVERLAPPEDWINDOW)) {
    state.SkipWithError("no frame");
    return;
  }
  App().m_pMainWnd = frame;
  DWORD comm = GetCommThread()->m_nThreadID;
  ::PostThreadMessage(comm, WM_GAME_COMM_TARGET, WPARAM(frame->GetSafeHwnd()), 0);
  while (GetCommThread()->GetTargetWnd() != frame->GetSafeHwnd())
    std::this_thread::yield();
  int id = int(App().m_connection.GetId());
  Measure(state, [&] {
    // What the reader thread posts for one decoded message.
    auto* route = new OskRoute{};
    route->nConnectionId = id;
    auto* message = new OskMessage{};
    message->nHeader[1] = GN_TABLE_EVENT;
    message->nDataLength = 40;
    message->pData = static_cast<BYTE*>(calloc(1, 40));
    if (!::PostThreadMessage(comm, WM_GAME_SERVER_NOTIFY, WPARAM(route), LPARAM(message))) {
      FreeMessageData(message);
      delete message;
      delete route;
    }
  });
  App().m_pMainWnd = nullptr;
  frame->DestroyWindow();
}

void BM_BarePostMessage(benchmark::State& state)
{
  Receiver receiver;
  HWND hwnd = MakeReceiver(receiver, state);
  if (!hwnd)
    return;
  Measure(state, [&] { ::PostMessageA(hwnd, WM_BENCH_PING, 0, 0); });
  receiver.DestroyWindow();
}

// The same two hops bare: a thread message to a plain relay thread, which posts it on to the
// window, for the share of the second thread's wake-up in the figures above.
void BM_TwoBarePosts(benchmark::State& state)
{
  Receiver receiver;
  HWND hwnd = MakeReceiver(receiver, state);
  if (!hwnd)
    return;
  std::atomic<DWORD> relayId{0};
  std::thread relay([&] {
    MSG msg;
    ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);  // the thread's queue
    relayId = ::GetCurrentThreadId();
    while (::GetMessageA(&msg, NULL, 0, 0) > 0) {
      if (msg.message == WM_BENCH_PING)
        ::PostMessageA(hwnd, WM_BENCH_PING, 0, 0);
    }
  });
  while (relayId.load() == 0)
    std::this_thread::yield();
  Measure(state, [&] { ::PostThreadMessageA(relayId.load(), WM_BENCH_PING, 0, 0); });
  ::PostThreadMessageA(relayId.load(), WM_QUIT, 0, 0);
  relay.join();
  receiver.DestroyWindow();
}

BENCHMARK(BM_BarePostMessage)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoBarePosts)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NotificationToItsHandler)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
