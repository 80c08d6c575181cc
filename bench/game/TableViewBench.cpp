// The table pane in the real main frame on the headless display, sized 1366 x 768: its full
// paint (everything off screen, one blit) beside one memcpy of a frame of that size, and the
// CPU the process uses over 10 seconds at a table between turns while the turn clock and the
// waiting and bubble animations run (user + system time from /proc/self/stat, as a percentage
// of one core).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/table/TableFrame.h"

namespace {

const int kWidth = 1366, kHeight = 768;

struct Table {
  CMainFrame* frame = nullptr;
  CTableView* view = nullptr;
};

void pump() { tabletest::drain(); }

Table& table()
{
  static Table t = [] {
    Table made;
    char runtime[] = "/tmp/vrak-bench-run-XXXXXX";
    setenv("XDG_RUNTIME_DIR", mkdtemp(runtime), 1);
    setenv("VRAK_DISPLAY", "headless", 1);
    setenv("VRAK_SCREEN", "1366x768", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    static std::string root;
    made.frame = tabletest::OpenTableFrame(root);
    if (!made.frame)
      return made;
    made.view = dynamic_cast<CTableView*>(made.frame->GetTableView());
    // The pane alone with a client area of the whole screen's size.
    int cx = kWidth, cy = kHeight;
    for (int round = 0; round < 3; round++) {
      made.view->MoveWindow(0, 0, cx, cy);
      pump();
      CRect client;
      made.view->GetClientRect(&client);
      cx += kWidth - client.Width();
      cy += kHeight - client.Height();
    }
    // A game in its middle: 27 cards in every hand, a row thrown, a bubble.
    CCardNotifyHandler& handler = tabletest::app().GetCardNotifyHandler();
    GameStartInfo start = gametest::StartRecord();
    handler.DispatchNotify(GN_GAME_START, &start, sizeof start);
    // The deal animation to its end: what is measured comes after it.
    for (int tick = 0; tick < 100 && made.view->IsDealing(); tick++)
      made.view->OnPlayTimer(TIMER_DEAL);
    std::vector<BYTE> row = tabletest::thrown(2, 1, 22, {1, 5, 9, 13, 17}, 16);
    handler.DispatchNotify(GN_CARDS_THROWN, row.data(), int(row.size()));
    made.view->ShowChatBubble(2000, "大家好，一起来玩");
    pump();
    return made;
  }();
  return t;
}

void BM_MemcpyFrame(benchmark::State& state)
{
  std::vector<uint8_t> a(size_t(kWidth) * kHeight * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_TableFullPaint(benchmark::State& state)
{
  Table& t = table();
  if (!t.view) {
    state.SkipWithError("no table pane");
    return;
  }
  CClientDC dc(t.view);
  for (auto _ : state)
    t.view->OnDraw(&dc);
  CRect client;
  t.view->GetClientRect(&client);
  state.counters["width"] = client.Width();
  state.counters["height"] = client.Height();
  state.counters["view_width"] = t.view->GetViewWidth();
}
BENCHMARK(BM_TableFullPaint)->Unit(benchmark::kMicrosecond);

double CpuSeconds()
{
  FILE* f = fopen("/proc/self/stat", "r");
  if (!f)
    return 0;
  char buffer[2048] = {};
  size_t n = fread(buffer, 1, sizeof buffer - 1, f);
  fclose(f);
  buffer[n] = 0;
  // Fields 14 and 15 (utime, stime) follow the command name's closing parenthesis.
  const char* p = strrchr(buffer, ')');
  unsigned long long utime = 0, stime = 0;
  if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2)
    return 0;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double WallSeconds()
{
  timespec now = {};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void BM_IdleBetweenTurns(benchmark::State& state)
{
  Table& t = table();
  if (!t.view) {
    state.SkipWithError("no table pane");
    return;
  }
  double percent = 0;
  for (auto _ : state) {
    t.view->StartClockTimer();
    t.view->SetWaitAnimation(TRUE);
    t.view->ShowChatBubble(2000, "快点出牌呀，脑子转快点嘛。");
    const UINT_PTR kStop = 7777;
    t.frame->SetTimer(kStop, 10000, NULL);
    double cpu0 = CpuSeconds();
    double wall0 = WallSeconds();
    MSG msg;
    while (::GetMessageA(&msg, NULL, 0, 0) > 0) {
      if (msg.message == WM_TIMER && msg.hwnd == t.frame->GetSafeHwnd() && msg.wParam == kStop)
        break;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    double wall = WallSeconds() - wall0;
    percent = 100.0 * (CpuSeconds() - cpu0) / wall;
    t.frame->KillTimer(kStop);
    t.view->SetWaitAnimation(FALSE);
    t.view->StopClockTimer();
  }
  state.counters["cpu_percent_of_core"] = percent;
}
BENCHMARK(BM_IdleBetweenTurns)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
