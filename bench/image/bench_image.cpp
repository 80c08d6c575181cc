// Imaging kit benchmarks: PNG decoding by CxImage beside libpng's own simplified API reading the
// same bytes, and loading a deck's worth of card files. The pictures are made at start.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "image/CxImage.h"
#include "win/gdi.h"

namespace {

using Bytes = std::vector<BYTE>;

// A picture with gradients, noise and, for cards, an alpha edge: compresses like real art.
Bytes make_png(int w, int h, bool alpha)
{
  std::vector<BYTE> px(size_t(w) * h * 4);
  unsigned seed = 12345;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      BYTE* p = &px[(size_t(y) * w + x) * 4];
      p[0] = BYTE(x * 255 / w + (seed >> 28));
      p[1] = BYTE(y * 255 / h);
      p[2] = BYTE((x ^ y) & 0x3F);
      p[3] = alpha && (x < 3 || y < 3 || x >= w - 3 || y >= h - 3) ? BYTE(x * 40) : 255;
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(w);
  image.height = png_uint_32(h);
  image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  if (!alpha) {
    for (size_t i = 0, j = 0; i < px.size(); i += 4, j += 3) {
      px[j] = px[i], px[j + 1] = px[i + 1], px[j + 2] = px[i + 2];
    }
  }
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, NULL, &size, 0, px.data(), 0, NULL);
  Bytes out(size);
  png_image_write_to_memory(&image, out.data(), &size, 0, px.data(), 0, NULL);
  out.resize(size);
  return out;
}

const Bytes& card()
{
  static Bytes b = make_png(98, 132, true);
  return b;
}
const Bytes& screen()
{
  static Bytes b = make_png(1366, 768, false);
  return b;
}

void decode_kit(benchmark::State& state, const Bytes& b)
{
  for (auto _ : state) {
    CxImage img;
    bool ok = img.Decode(b.data(), DWORD(b.size()), CXIMAGE_FORMAT_PNG);
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

void decode_libpng(benchmark::State& state, const Bytes& b)
{
  std::vector<BYTE> out;
  for (auto _ : state) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, b.data(), b.size());
    image.format = PNG_FORMAT_BGRA;
    out.resize(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, NULL, out.data(), 0, NULL);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(b.size()));
}

void BM_DecodeCard_CxImage(benchmark::State& s) { decode_kit(s, card()); }
void BM_DecodeCard_LibpngSimplified(benchmark::State& s) { decode_libpng(s, card()); }
void BM_DecodeScreen_CxImage(benchmark::State& s) { decode_kit(s, screen()); }
void BM_DecodeScreen_LibpngSimplified(benchmark::State& s) { decode_libpng(s, screen()); }
BENCHMARK(BM_DecodeCard_CxImage);
BENCHMARK(BM_DecodeCard_LibpngSimplified);
BENCHMARK(BM_DecodeScreen_CxImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeScreen_LibpngSimplified)->Unit(benchmark::kMillisecond);

// 216 card-sized true-colour files with noise (a worst case: real faces are palettised and
// flat), loaded from disk one after the other.
void BM_Load216NoisyCardFiles(benchmark::State& state)
{
  char dir[] = "/tmp/vrak-bench-cards-XXXXXX";
  if (!mkdtemp(dir)) {
    state.SkipWithError("no temp folder");
    return;
  }
  std::vector<std::string> paths;
  for (int i = 0; i < 216; ++i) {
    Bytes b = make_png(i % 2 ? 98 : 82, i % 2 ? 132 : 110, true);
    std::string path = std::string(dir) + "/Card" + std::to_string(i) + ".png";
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    paths.push_back(path);
  }
  for (auto _ : state) {
    for (const std::string& p : paths) {
      CxImage img;
      bool ok = img.Load(p.c_str(), CXIMAGE_FORMAT_PNG);
      benchmark::DoNotOptimize(ok);
    }
  }
  for (const std::string& p : paths)
    std::remove(p.c_str());
  rmdir(dir);
}
BENCHMARK(BM_Load216NoisyCardFiles)->Unit(benchmark::kMillisecond);

// The default skin's 54 faces in both sizes, loaded twice: 216 loads, as Windows paths.
void BM_Load216SkinCardFiles(benchmark::State& state)
{
  std::vector<std::string> paths;
  for (const char* size : {"82x110", "98x132"})
    for (int i = 0; i < 54; ++i) {
      char path[512];
      std::snprintf(path, sizeof(path), "%s\\skins\\skin1\\Card\\%s\\Card%02d.png", VRAK_SOURCE_DIR, size, i);
      paths.push_back(path);
    }
  CxImage probe;
  if (!probe.Load(paths[0].c_str(), CXIMAGE_FORMAT_PNG)) {
    state.SkipWithError("the skin's card files are missing");
    return;
  }
  for (auto _ : state) {
    for (int round = 0; round < 2; ++round)
      for (const std::string& p : paths) {
        CxImage img;
        bool ok = img.Load(p.c_str(), CXIMAGE_FORMAT_PNG);
        benchmark::DoNotOptimize(ok);
      }
  }
}
BENCHMARK(BM_Load216SkinCardFiles)->Unit(benchmark::kMillisecond);

// A card with alpha drawn onto a table-sized off-screen bitmap, at natural size and stretched
// (the drawing section is made on the first draw and kept).
void draw_card(benchmark::State& state, bool stretched)
{
  CxImage img;
  if (!img.Decode(card().data(), DWORD(card().size()), CXIMAGE_FORMAT_PNG)) {
    state.SkipWithError("no card");
    return;
  }
  HDC screen = CreateCompatibleDC(NULL);
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bmi.bmiHeader.biWidth = 1024;
  bmi.bmiHeader.biHeight = -768;
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  void* bits = NULL;
  HBITMAP target = CreateDIBSection(screen, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
  HGDIOBJ old = SelectObject(screen, target);
  int x = 0;
  for (auto _ : state) {
    x = (x + 17) % 900;
    if (!(stretched ? img.Draw(screen, x, 300, 82, 110) : img.Draw(screen, x, 300))) {
      state.SkipWithError("draw failed");
      break;
    }
  }
  SelectObject(screen, old);
  DeleteObject(target);
  DeleteDC(screen);
}
void BM_DrawCardWithAlpha(benchmark::State& s) { draw_card(s, false); }
void BM_DrawCardWithAlphaStretched(benchmark::State& s) { draw_card(s, true); }
BENCHMARK(BM_DrawCardWithAlpha);
BENCHMARK(BM_DrawCardWithAlphaStretched);

}  // namespace

BENCHMARK_MAIN();
