// CRC-32 and MD5 throughput beside zlib's crc32 and OpenSSL's MD5, over the same buffers in one
// run. After the benchmarks a summary prints the ratios and the CRC's bytes per cycle.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <benchmark/benchmark.h>
#include <openssl/md5.h>
#include <zlib.h>

#include <cstdio>
#include <ctime>
#include <vector>
#include <x86intrin.h>

#include "net/COskCrc32.h"
#include "net/OskMd5.h"

namespace {

// <chrono> does not build with the GBK execution character set; the monotonic clock does.
double now_seconds()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::vector<BYTE> make_buffer(size_t n)
{
  std::vector<BYTE> v(n);
  DWORD x = 12345;
  for (auto& b : v) {
    x = x * 1103515245u + 12345u;
    b = BYTE(x >> 16);
  }
  return v;
}

void BM_OskCrc32(benchmark::State& state)
{
  auto data = make_buffer(size_t(state.range(0)));
  COskCrc32 crc;
  for (auto _ : state)
    benchmark::DoNotOptimize(COskCrc32::Compute(crc, data.data(), DWORD(data.size()), NULL));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_ZlibCrc32(benchmark::State& state)
{
  auto data = make_buffer(size_t(state.range(0)));
  for (auto _ : state)
    benchmark::DoNotOptimize(crc32(0L, data.data(), uInt(data.size())));
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OskMd5(benchmark::State& state)
{
  auto data = make_buffer(size_t(state.range(0)));
  for (auto _ : state) {
    Md5Context ctx;
    Md5Init(&ctx, NULL);
    Md5Update(&ctx, data.data(), DWORD(data.size()));
    Md5Final(&ctx);
    benchmark::DoNotOptimize(ctx.digest[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_OpenSslMd5(benchmark::State& state)
{
  auto data = make_buffer(size_t(state.range(0)));
  BYTE digest[16];
  for (auto _ : state) {
    MD5(data.data(), data.size(), digest);
    benchmark::DoNotOptimize(digest[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

BENCHMARK(BM_OskCrc32)->Arg(1500)->Arg(64 << 10);
BENCHMARK(BM_ZlibCrc32)->Arg(1500)->Arg(64 << 10);
BENCHMARK(BM_OskMd5)->Arg(1500)->Arg(64 << 10);
BENCHMARK(BM_OpenSslMd5)->Arg(1500)->Arg(64 << 10);

// Bytes per second of fn over the buffer, best of several timed rounds.
template <class F>
double throughput(const std::vector<BYTE>& data, F fn)
{
  double best = 0;
  for (int round = 0; round < 7; ++round) {
    double start = now_seconds();
    int reps = 0;
    do {
      fn();
      ++reps;
    } while (now_seconds() - start < 0.06);
    double secs = now_seconds() - start;
    double rate = double(data.size()) * reps / secs;
    if (rate > best)
      best = rate;
  }
  return best;
}

// Cycles per second of the time-stamp counter, measured against the steady clock.
double tsc_hz()
{
  double t0 = now_seconds();
  unsigned long long c0 = __rdtsc();
  while (now_seconds() - t0 < 0.2) {
  }
  unsigned long long c1 = __rdtsc();
  double secs = now_seconds() - t0;
  return double(c1 - c0) / secs;
}

void print_summary()
{
  auto data = make_buffer(256 << 10);
  COskCrc32 crc;
  volatile DWORD sink = 0;
  double osk_crc = throughput(data, [&] { sink = COskCrc32::Compute(crc, data.data(), DWORD(data.size()), NULL); });
  double zlib_crc = throughput(data, [&] { sink = DWORD(crc32(0L, data.data(), uInt(data.size()))); });
  double osk_md5 = throughput(data, [&] {
    Md5Context ctx;
    Md5Init(&ctx, NULL);
    Md5Update(&ctx, data.data(), DWORD(data.size()));
    Md5Final(&ctx);
    sink = ctx.digest[0];
  });
  double ssl_md5 = throughput(data, [&] {
    BYTE digest[16];
    MD5(data.data(), data.size(), digest);
    sink = digest[0];
  });
  (void)sink;
  double hz = tsc_hz();
  printf("\nSummary over 256 KiB (time-stamp counter %.2f GHz):\n", hz / 1e9);
  printf("  CRC-32  ours %8.1f MB/s  zlib %8.1f MB/s  ratio %.2f  bytes/cycle ours %.2f (goal 0.50), zlib %.2f\n",
         osk_crc / 1e6, zlib_crc / 1e6, osk_crc / zlib_crc, osk_crc / hz, zlib_crc / hz);
  printf("  MD5     ours %8.1f MB/s  OpenSSL %8.1f MB/s  ratio %.2f (goal 0.80)\n", osk_md5 / 1e6, ssl_md5 / 1e6,
         osk_md5 / ssl_md5);
}

}  // namespace

int main(int argc, char** argv)
{
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_summary();
  return 0;
}
