// A full repaint of a screen-sized window through WM_PAINT into its back buffer and the
// display's present, beside a plain memcpy of one frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "win/gdi.h"
#include "win/user.h"

namespace {

constexpr int kWidth = 1366, kHeight = 768;
// The picture repaint_proc copies from. BM_WindowRepaint fills it before it forces the first
// paint.
HDC g_offscreen = nullptr;

LRESULT CALLBACK repaint_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region. Without it the window would stay invalid and
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(hwnd, &ps);
    BitBlt(dc, 0, 0, kWidth, kHeight, g_offscreen, 0, 0, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // Nonzero reports the background as erased; the blit covers the whole window anyway.
  if (msg == WM_ERASEBKGND)
    return 1;
  return DefWindowProcA(hwnd, msg, wp, lp);
}

void BM_WindowRepaint(benchmark::State& state)
{
  // The last argument 0 keeps a display already chosen in the environment.
  setenv("VRAK_DISPLAY", "headless", 0);
  WNDCLASSA wc{};
  wc.lpfnWndProc = repaint_proc;
  wc.lpszClassName = "RepaintBench";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindowExA(0, "RepaintBench", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
  HDC screen = GetDC(nullptr);
  g_offscreen = CreateCompatibleDC(screen);
  HBITMAP picture = CreateCompatibleBitmap(screen, kWidth, kHeight);
  HGDIOBJ old = SelectObject(g_offscreen, picture);
  RECT all{0, 0, kWidth, kHeight};
  HBRUSH brush = CreateSolidBrush(RGB(20, 120, 60));
  FillRect(g_offscreen, &all, brush);
  for (auto _ : state) {
    // UpdateWindow sends WM_PAINT straight to the procedure, but only if something is invalid, so
    // each pass first invalidates the whole client area. The paint has returned by the end of the
    // pass, without a message loop.
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  // One frame is 1366 * 768 * 4 = 4196352 bytes, the same count as in BM_FrameMemcpy, so the two
  // rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
  // Takes the picture out of the DC, since a selected bitmap cannot be deleted.
  SelectObject(g_offscreen, old);
  DeleteObject(picture);
  DeleteObject(brush);
  DeleteDC(g_offscreen);
  ReleaseDC(nullptr, screen);
  DestroyWindow(hwnd);
}
BENCHMARK(BM_WindowRepaint)->Unit(benchmark::kMicrosecond);

void BM_FrameMemcpy(benchmark::State& state)
{
  std::vector<unsigned char> from(size_t(kWidth) * kHeight * 4, 7), to(from.size());
  for (auto _ : state) {
    memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
