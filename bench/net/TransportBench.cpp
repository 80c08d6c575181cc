// The transport's codec and a request round trip. Encode and decode of 100-, 1000- and 4000-byte
// messages through both stages, the AES stage beside OpenSSL's AES-128-ECB and the zlib stage
// beside zlib alone on the same data; OpenSSL runs twice: without its AES instructions (a child
// process started with OPENSSL_ia32cap masking them, the goal's reference) and with them (the
// limit). Then the median round trip of a request to a loopback server.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "net/COskCodec.h"
#include "net/OskWire.h"

extern char** environ;

// The round trip lives beside, away from OpenSSL's headers, which clash with the WinSock names.
void print_round_trip();

namespace {

const BYTE kKey[16] = {'b', 'e', 'n', 'c', 'h', '-', 't', 'r', 'a', 'n', 's', 'p', 'o', 'r', 't', '!'};
const int kSizes[] = {100, 1000, 4000};

// <chrono> does not build with the GBK execution character set; the monotonic clock does.
double now_seconds()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Game-like bodies: small integers, names and zero padding.
std::vector<BYTE> make_message(size_t n)
{
  std::vector<BYTE> v(n, 0);
  DWORD x = 2024;
  for (size_t i = 0; i < n; i += 4) {
    x = x * 1103515245u + 12345u;
    v[i] = BYTE((x >> 16) % 60);
    if (i % 64 < 16)
      v[i + 1 < n ? i + 1 : i] = BYTE('a' + (x >> 24) % 26);
  }
  return v;
}

// Bytes per second of fn over n bytes, best of several timed rounds.
template <class F>
double throughput(size_t n, F fn)
{
  double best = 0;
  for (int round = 0; round < 5; ++round) {
    double start = now_seconds();
    long reps = 0;
    do {
      fn();
      ++reps;
    } while (now_seconds() - start < 0.05);
    double rate = double(n) * double(reps) / (now_seconds() - start);
    best = std::max(best, rate);
  }
  return best;
}

void fill(COskByteBuffer& b, const std::vector<BYTE>& bytes)
{
  b.Clear();
  b.Append(bytes.data(), UINT(bytes.size()));
}

// OpenSSL's AES-128-ECB over the message as a codec would: a context set up per message.
double openssl_ecb_rate(size_t n)
{
  auto data = make_message(n / 16 * 16 + 16);
  std::vector<BYTE> out(data.size() + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  double rate = throughput(n, [&] {
    int len = 0;
    EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), int(data.size()));
    benchmark::DoNotOptimize(out[0]);
  });
  EVP_CIPHER_CTX_free(ctx);
  return rate;
}

double openssl_bulk_rate()
{
  std::vector<BYTE> data = make_message(64 << 10), out(data.size() + 16);
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, kKey, nullptr);
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  double rate = throughput(data.size(), [&] {
    int len = 0;
    EVP_EncryptUpdate(ctx, out.data(), &len, data.data(), int(data.size()));
    benchmark::DoNotOptimize(out[0]);
  });
  EVP_CIPHER_CTX_free(ctx);
  return rate;
}

// The child's figures: per-message rates for each size, then the bulk rate, one line.
void print_openssl_figures()
{
  for (int n : kSizes)
    printf("%.0f ", openssl_ecb_rate(size_t(n)));
  printf("%.0f\n", openssl_bulk_rate());
}

// Runs this program again with OpenSSL's AES instructions masked and reads its figures.
std::vector<double> openssl_without_aes_instructions(const char* self)
{
  std::vector<double> figures;
  int fds[2];
  if (pipe(fds) != 0)
    return figures;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<std::string> env = {"OPENSSL_ia32cap=~0x200000200000000"};
  for (char** e = environ; *e; ++e)
    if (strncmp(*e, "OPENSSL_ia32cap=", 16) != 0)
      env.emplace_back(*e);
  std::vector<char*> envp;
  for (auto& e : env)
    envp.push_back(e.data());
  envp.push_back(nullptr);
  char arg[] = "--openssl-child";
  char* argv[] = {const_cast<char*>(self), arg, nullptr};
  pid_t pid;
  bool started = posix_spawn(&pid, self, &actions, nullptr, argv, envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (started) {
    FILE* in = fdopen(fds[0], "r");
    double value;
    while (in && fscanf(in, "%lf", &value) == 1)
      figures.push_back(value);
    if (in)
      fclose(in);
    waitpid(pid, nullptr, 0);
  } else {
    close(fds[0]);
  }
  return figures;
}

// zlib alone, as the stage uses it: deflate with a sync flush, inflate with a sync flush.
std::vector<BYTE> zlib_deflate(const std::vector<BYTE>& in)
{
  z_stream z = {};
  deflateInit(&z, Z_DEFAULT_COMPRESSION);
  std::vector<BYTE> out(deflateBound(&z, uLong(in.size())) + 16);
  z.next_in = const_cast<BYTE*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  deflate(&z, Z_SYNC_FLUSH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

void zlib_inflate(const std::vector<BYTE>& in, std::vector<BYTE>& out)
{
  z_stream z = {};
  inflateInit(&z);
  z.next_in = const_cast<BYTE*>(in.data());
  z.avail_in = uInt(in.size());
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  inflate(&z, Z_SYNC_FLUSH);
  inflateEnd(&z);
}

void BM_EncodeBothStages(benchmark::State& state)
{
  auto data = make_message(size_t(state.range(0)));
  COskByteBuffer buffer;
  for (auto _ : state) {
    fill(buffer, data);
    COskCodec codec(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB);
    benchmark::DoNotOptimize(codec.Run(buffer, OSK_CODEC_ENCODE));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

void BM_DecodeBothStages(benchmark::State& state)
{
  auto data = make_message(size_t(state.range(0)));
  COskByteBuffer encoded, buffer;
  fill(encoded, data);
  COskCodec(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB).Run(encoded, OSK_CODEC_ENCODE);
  std::vector<BYTE> wire(encoded.GetData(), encoded.GetData() + encoded.GetSize());
  for (auto _ : state) {
    fill(buffer, wire);
    COskCodec codec(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB);
    benchmark::DoNotOptimize(codec.Run(buffer, OSK_CODEC_DECODE));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// A request as the client sends one: a 100-byte body, its plain header, both stages
// (compression on), as net::EncodeMessage does it for every request.
void BM_EncodeRequest(benchmark::State& state)
{
  auto body = make_message(size_t(state.range(0)));
  OskMessage m = {};
  m.nHeader[1] = 2000;
  m.nDataLength = int(body.size());
  m.pData = body.data();
  COskByteBuffer encoded;
  for (auto _ : state) {
    encoded.Clear();
    benchmark::DoNotOptimize(net::EncodeMessage(m, kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB, encoded));
  }
}

BENCHMARK(BM_EncodeBothStages)->Arg(100)->Arg(1000)->Arg(4000);
BENCHMARK(BM_EncodeRequest)->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DecodeBothStages)->Arg(100)->Arg(1000)->Arg(4000);

void print_codec_summary(const std::vector<double>& masked)
{
  printf("\nCodec, MB/s of plain message (best of 5 rounds of 50 ms):\n");
  printf("  %5s  %9s %9s  %9s %9s %9s %9s %6s  %9s %9s %9s %9s\n", "bytes", "enc both", "dec both", "AES ours",
         "SSL tbl", "SSL AESNI", "AES dec", "ratio", "zlib stg", "zlib alone", "infl stg", "infl alone");
  for (size_t k = 0; k < 3; ++k) {
    int n = kSizes[k];
    auto data = make_message(size_t(n));
    COskByteBuffer buffer, wire;
    fill(wire, data);
    COskCodec both(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB);
    both.Run(wire, OSK_CODEC_ENCODE);
    std::vector<BYTE> encoded(wire.GetData(), wire.GetData() + wire.GetSize());
    double enc = throughput(size_t(n), [&] {
      fill(buffer, data);
      COskCodec(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB).Run(buffer, OSK_CODEC_ENCODE);
    });
    double dec = throughput(size_t(n), [&] {
      fill(buffer, encoded);
      COskCodec(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB).Run(buffer, OSK_CODEC_DECODE);
    });
    // The AES stage alone: key setup and ECB over the message, as every message does.
    // Decryption answers one block more than the whole blocks it is given.
    std::vector<BYTE> out(size_t(n) / 16 * 16 + 16), back(out.size() + 16);
    double aes = throughput(size_t(n), [&] {
      int len = 0;
      COskCipher::Process(kKey, 128, data.data(), n, out.data(), &len, OSK_CIPHER_AES | OSK_CODEC_ENCODE);
      benchmark::DoNotOptimize(out[0]);
    });
    double aesDec = throughput(size_t(n), [&] {
      int len = 0;
      COskCipher::Process(kKey, 128, out.data(), int(out.size()), back.data(), &len, OSK_CIPHER_AES | OSK_CODEC_DECODE);
      benchmark::DoNotOptimize(back[0]);
    });
    double sslNi = openssl_ecb_rate(size_t(n));
    double sslTable = k < masked.size() ? masked[k] : 0;
    // The zlib stage beside zlib alone.
    double zstage = throughput(size_t(n), [&] {
      BYTE* o = nullptr;
      int len = 0;
      COskCompressor::Process(data.data(), n, &o, &len, OSK_COMPRESS_ZLIB | OSK_CODEC_ENCODE);
      free(o);
    });
    double zalone = throughput(size_t(n), [&] { benchmark::DoNotOptimize(zlib_deflate(data).size()); });
    auto packed = zlib_deflate(data);
    std::vector<BYTE> unpacked(size_t(n) + 64);
    double istage = throughput(size_t(n), [&] {
      BYTE* o = nullptr;
      int len = 0;
      COskCompressor::Process(packed.data(), int(packed.size()), &o, &len, OSK_COMPRESS_ZLIB | OSK_CODEC_DECODE);
      free(o);
    });
    double ialone = throughput(size_t(n), [&] { zlib_inflate(packed, unpacked); });
    printf("  %5d  %9.1f %9.1f  %9.1f %9.1f %9.1f %9.1f %6.2f  %9.1f %9.1f %9.1f %9.1f\n", n, enc / 1e6, dec / 1e6,
           aes / 1e6, sslTable / 1e6, sslNi / 1e6, aesDec / 1e6, sslTable > 0 ? aes / sslTable : 0.0, zstage / 1e6,
           zalone / 1e6, istage / 1e6, ialone / 1e6);
  }
  // The cipher stage over 64 KiB: the block cipher's own speed.
  std::vector<BYTE> data = make_message(64 << 10), out(data.size() + 16);
  double ours = throughput(data.size(), [&] {
    int len = 0;
    COskCipher::Process(kKey, 128, data.data(), int(data.size()), out.data(), &len, OSK_CIPHER_AES | OSK_CODEC_ENCODE);
    benchmark::DoNotOptimize(out[0]);
  });
  double sslTable = masked.size() > 3 ? masked[3] : 0;
  double sslNi = openssl_bulk_rate();
  printf("\nAES-128 over 64 KiB: ours %.1f MB/s, OpenSSL without AES instructions %.1f MB/s (ratio %.2f, goal "
         "0.70), OpenSSL with them %.1f MB/s (the limit)\n",
         ours / 1e6, sslTable / 1e6, sslTable > 0 ? ours / sslTable : 0.0, sslNi / 1e6);
  printf("(\"ratio\" above: our AES stage / OpenSSL without AES instructions, per message)\n");
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc > 1 && strcmp(argv[1], "--openssl-child") == 0) {
    print_openssl_figures();
    return 0;
  }
  auto masked = openssl_without_aes_instructions("/proc/self/exe");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_codec_summary(masked);
  print_round_trip();
  return 0;
}
