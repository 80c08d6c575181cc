// The card board's hit test and a full redraw of a 27-card own hand (the table cloth under the
// hand's rectangle, then the 27 faces from the skin), beside one memcpy of the hand's rectangle.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/CCardBoard.h"
#include "game/CTableElement.h"
#include "plat/path.h"

namespace {

// Stands in for the table pane with a fixed view size and no window or boards behind it. One solid
// fill serves as the cloth.
class BenchTable : public CTableHost {
public:
  CWnd* GetTableWnd() override { return nullptr; }
  int GetViewWidth() override { return 1366; }
  int GetViewHeight() override { return 768; }
  void DrawExtras(CDC* pDC, const CRect& rect) override { pDC->FillSolidRect(&rect, RGB(24, 104, 56)); }
  void StartTurnClock() override {}
  CCardBoard* GetCardBoard() override { return nullptr; }
  CSeatBoard* GetSeatBoard() override { return nullptr; }
};

BenchTable g_table;

CCardBoard& board()
{
  // Built on first use, then shared by the benchmarks and never freed. The home folder and the
  // table locator are set before the board is constructed, so its setup already runs with both in
  // place.
  static CCardBoard* b = [] {
    setenv("VRAK_HOME", VRAK_SOURCE_DIR, 1);
    plat::reset_folders();
    SetTableLocator([]() -> CTableHost* { return &g_table; });
    auto* cards = new CCardBoard;
    cards->InitHandLayout();
    // The ids run 0, 4, 8 up to 104, so the 27 cards are all different.
    std::vector<int> ids;
    for (int i = 0; i < 27; i++)
      ids.push_back(i * 4);
    cards->SetHand(3, 27, ids.data());
    cards->SetSelected(3, 4, TRUE);
    return cards;
  }();
  return *b;
}

void BM_MemcpyHandRect(benchmark::State& state)
{
  CRect r = board().GetHandRect(3);
  // Four bytes per pixel. Both buffers are filled here, so the first touch of their pages falls
  // outside the timed loop.
  std::vector<uint8_t> a(size_t(r.Width()) * r.Height() * 4, 1), b(a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::DoNotOptimize(b.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size()));
}
BENCHMARK(BM_MemcpyHandRect)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state)
{
  CCardBoard& cards = board();
  int x = 0, hits = 0;
  for (auto _ : state) {
    hits += cards.HitTest(x, 60) >= 0;
    // 37 and 722 share no factor, so x visits all 722 columns before it repeats: 0, 37, up to 703,
    // then 740 wraps to 18.
    x = (x + 37) % 722;
  }
  benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kNanosecond);

void BM_RedrawOwnHand(benchmark::State& state)
{
  CCardBoard& cards = board();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateBitmap(1366, 768, 1, 32, nullptr);
  CBitmap* pOld = dc.SelectObject(&bitmap);
  CRect r = cards.GetHandRect(3);
  for (auto _ : state) {
    // The fill goes first, so each pass draws the hand over a fresh background and not over the
    // previous one.
    g_table.DrawExtras(&dc, r);
    cards.DrawHand(&dc, 3);
  }
  // The bitmap is destroyed before the DC, and GDI does not delete a bitmap that is still
  // selected, so the old one goes back in first.
  dc.SelectObject(pOld);
}
BENCHMARK(BM_RedrawOwnHand)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
