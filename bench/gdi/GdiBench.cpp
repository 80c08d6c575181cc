// A full repaint of a 1366x768 table beside one memcpy of the same frame, and text output.
// The scene: the table cloth copied over the frame, 108 masked card blits (82x110, mask by
// SRCAND and picture by SRCPAINT, as the card board draws) and 40 text runs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstring>
#include <vector>

#include "win/gdi.h"

namespace {

constexpr int kW = 1366, kH = 768, kCardW = 82, kCardH = 110;
constexpr COLORREF kKey = RGB(255, 0, 255);

struct Surface {
  HDC dc;
  HBITMAP bm;
  HGDIOBJ old;
  Surface(int w, int h, bool mono = false)
  {
    dc = CreateCompatibleDC(nullptr);
    bm = mono ? CreateBitmap(w, h, 1, 1, nullptr) : CreateCompatibleBitmap(nullptr, w, h);
    old = SelectObject(dc, bm);
  }
  ~Surface()
  {
    SelectObject(dc, old);
    DeleteObject(bm);
    DeleteDC(dc);
  }
};

// One memcpy of the frame, the best of several runs, in nanoseconds.
double memcpy_frame_ns()
{
  static double ns = [] {
    std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size());
    double best = 1e18;
    for (int i = 0; i < 50; ++i) {
      timespec t0, t1;  // <chrono> does not build with a GBK execution charset
      clock_gettime(CLOCK_MONOTONIC, &t0);
      std::memcpy(b.data(), a.data(), a.size());
      benchmark::DoNotOptimize(b.data());
      benchmark::ClobberMemory();
      clock_gettime(CLOCK_MONOTONIC, &t1);
      best = std::min(best, double(t1.tv_sec - t0.tv_sec) * 1e9 + double(t1.tv_nsec - t0.tv_nsec));
    }
    return best;
  }();
  return ns;
}

struct Scene {
  Surface frame{kW, kH}, cloth{kW, kH}, card{kCardW, kCardH}, mask{kCardW, kCardH, true};
  HFONT font;
  Scene()
  {
    TRIVERTEX v[2] = {{0, 0, 0x1000, 0x6000, 0x2000, 0}, {kW, kH, 0x2000, 0x9000, 0x4000, 0}};
    GRADIENT_RECT r{0, 1};
    GradientFill(cloth.dc, v, 2, &r, 1, GRADIENT_FILL_RECT_V);
    // A card: white face with rounded magenta corners and a red pip.
    RECT all{0, 0, kCardW, kCardH};
    HBRUSH key = CreateSolidBrush(kKey);
    FillRect(card.dc, &all, key);
    DeleteObject(key);
    SelectObject(card.dc, GetStockObject(BLACK_PEN));
    RoundRect(card.dc, 0, 0, kCardW, kCardH, 10, 10);
    HBRUSH red = CreateSolidBrush(RGB(200, 0, 0));
    RECT pip{30, 40, 50, 70};
    FillRect(card.dc, &pip, red);
    DeleteObject(red);
    SetBkColor(card.dc, kKey);
    BitBlt(mask.dc, 0, 0, kCardW, kCardH, card.dc, 0, 0, SRCCOPY);  // 1 = key
    // The picture with its key pixels black, for SRCPAINT.
    SetBkColor(card.dc, RGB(0, 0, 0));
    SetTextColor(card.dc, RGB(255, 255, 255));
    BitBlt(card.dc, 0, 0, kCardW, kCardH, mask.dc, 0, 0, SRCAND);
    font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, GB2312_CHARSET, 0, 0, 0, 0, "宋体");
    SelectObject(frame.dc, font);
    SetBkMode(frame.dc, TRANSPARENT);
    SetTextColor(frame.dc, RGB(255, 255, 0));
  }
  ~Scene()
  {
    SelectObject(frame.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
  }
  void paint()
  {
    BitBlt(frame.dc, 0, 0, kW, kH, cloth.dc, 0, 0, SRCCOPY);
    SetBkColor(frame.dc, RGB(255, 255, 255));
    SetTextColor(frame.dc, RGB(0, 0, 0));
    for (int i = 0; i < 108; ++i) {
      int row = i / 27, col = i % 27;
      int x = 100 + col * 22, y = 60 + row * 160;
      BitBlt(frame.dc, x, y, kCardW, kCardH, mask.dc, 0, 0, SRCAND);
      BitBlt(frame.dc, x, y, kCardW, kCardH, card.dc, 0, 0, SRCPAINT);
    }
    SetTextColor(frame.dc, RGB(255, 255, 0));
    for (int i = 0; i < 40; ++i)
      TextOut(frame.dc, 20 + (i % 4) * 300, 20 + (i / 4) * 70, "玩家一号 出牌：对子 A", 21);
  }
};

void BM_MemcpyFrame(benchmark::State& state)
{
  std::vector<uint8_t> a(size_t(kW) * kH * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_TableScene(benchmark::State& state)
{
  Scene scene;
  scene.paint();  // glyphs cached
  double total_ns = 0;
  for (auto _ : state) {
    timespec t0, t1;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    scene.paint();
    clock_gettime(CLOCK_MONOTONIC, &t1);
    total_ns += double(t1.tv_sec - t0.tv_sec) * 1e9 + double(t1.tv_nsec - t0.tv_nsec);
  }
  // How many memcpys of the same frame one repaint costs.
  state.counters["x_memcpy"] = total_ns / double(state.iterations()) / memcpy_frame_ns();
}
BENCHMARK(BM_TableScene)->Unit(benchmark::kMillisecond);

// The same cards through TransparentBlt (no prepared mask).
void BM_TableSceneTransparentBlt(benchmark::State& state)
{
  Scene scene;
  Surface plain{kCardW, kCardH};
  RECT all{0, 0, kCardW, kCardH};
  HBRUSH key = CreateSolidBrush(kKey);
  FillRect(plain.dc, &all, key);
  DeleteObject(key);
  RoundRect(plain.dc, 0, 0, kCardW, kCardH, 10, 10);
  for (auto _ : state) {
    BitBlt(scene.frame.dc, 0, 0, kW, kH, scene.cloth.dc, 0, 0, SRCCOPY);
    for (int i = 0; i < 108; ++i)
      TransparentBlt(scene.frame.dc, 100 + (i % 27) * 22, 60 + (i / 27) * 160, kCardW, kCardH, plain.dc, 0, 0, kCardW,
                     kCardH, kKey);
  }
}
BENCHMARK(BM_TableSceneTransparentBlt)->Unit(benchmark::kMillisecond);

void BM_TextOut20Chars(benchmark::State& state)
{
  Scene scene;
  const char* text = "游戏服务器连接成功请等待其他玩家进入桌";  // 20 GBK characters
  TextOut(scene.frame.dc, 10, 10, text, 40);
  for (auto _ : state)
    TextOut(scene.frame.dc, 10, 10, text, 40);
}
BENCHMARK(BM_TextOut20Chars)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
