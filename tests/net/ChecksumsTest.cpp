// CRC-32, MD5 and Base64 against the reference libraries and the published test vectors.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <gtest/gtest.h>
#include <openssl/md5.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/COskBase64.h"
#include "net/COskCrc32.h"
#include "net/OskMd5.h"

namespace {

// Each algorithm is held against an independent answer: zlib for CRC-32, OpenSSL for MD5, and
// fixed vectors for both and for Base64. Running the sums in pieces must give the same result as
// one run, because the state is carried from call to call. The random input comes from a seeded
// mt19937, whose sequence the C++ standard fixes, so a failing length fails again on the next run.
std::vector<BYTE> random_bytes(size_t n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::vector<BYTE> v(n);
  for (auto& b : v)
    b = BYTE(rng());
  return v;
}

std::string hex(const BYTE* p, size_t n)
{
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    s += digits[p[i] >> 4];
    s += digits[p[i] & 15];
  }
  return s;
}

// A null seed starts from the standard MD5 state, and four words replace that state. The digest is
// read from the context after Md5Final.
std::string md5_hex(const std::string& text, const DWORD* seed = nullptr)
{
  Md5Context ctx;
  Md5Init(&ctx, seed);
  Md5Update(&ctx, reinterpret_cast<const BYTE*>(text.data()), DWORD(text.size()));
  Md5Final(&ctx);
  return hex(ctx.digest, 16);
}

CByteArray& bytes_of(CByteArray& a, const std::string& s)
{
  a.SetSize(INT_PTR(s.size()));
  // An empty array may have no storage, so nothing is copied then. The array is returned so that
  // the call can stand inside another call's argument list.
  if (!s.empty())
    memcpy(a.GetData(), s.data(), s.size());
  return a;
}

std::string string_of(const CByteArray& a)
{
  return std::string(reinterpret_cast<const char*>(a.GetData()), size_t(a.GetSize()));
}

}  // namespace

TEST(Crc32, TableIsTheReflectedStandardOne)
{
  COskCrc32 crc;
  EXPECT_EQ(crc.m_dwTable[0], 0u);
  // Entry 1 is what eight shift steps with the reflected polynomial 0xEDB88320 leave of the byte
  // 1.
  EXPECT_EQ(crc.m_dwTable[1], 0x77073096u);
  EXPECT_EQ(crc.m_dwTable[255], 0x2D02EF8Du);
  // Reflect mirrors just the lowest bits it is told to: bit 0 of 8 goes to bit 7. In the next
  // check the low four bits are 0, so the set bits above them must not leak into the result.
  EXPECT_EQ(COskCrc32::Reflect(0x1, 8), 0x80u);
  EXPECT_EQ(COskCrc32::Reflect(0xF0F0F0F0u, 4), 0u);
  EXPECT_EQ(COskCrc32::Reflect(0x00000003u, 32), 0xC0000000u);
}

TEST(Crc32, NineDigitsGiveTheCheckValue)
{
  COskCrc32 crc;
  EXPECT_EQ(COskCrc32::Compute(crc, reinterpret_cast<const BYTE*>("123456789"), 9, NULL), 0xCBF43926u);
}

TEST(Crc32, NoBytesGiveZero)
{
  COskCrc32 crc;
  BYTE b = 1;
  // A null pointer answers 0 even with a length of 10, so it must be tested before the length is
  // used.
  EXPECT_EQ(COskCrc32::Compute(crc, nullptr, 10, NULL), 0u);
  EXPECT_EQ(COskCrc32::Compute(crc, &b, 0, NULL), 0u);
}

// Lengths around the point where the sum switches to parallel lanes, and odd remainders.
TEST(Crc32, MatchesZlibOverRandomBuffers)
{
  COskCrc32 crc;
  const size_t lengths[] = {1, 2, 7, 31, 32, 33, 63, 255, 256, 257, 1000, 1500, 2047, 2048, 2049, 6000, 65537, 1 << 20};
  unsigned seed = 1;
  for (size_t n : lengths) {
    auto data = random_bytes(n, seed++);
    uLong ref = crc32(0L, data.data(), uInt(n));
    EXPECT_EQ(COskCrc32::Compute(crc, data.data(), DWORD(n), NULL), ref) << "length " << n;
  }
}

TEST(Crc32, UpdateInPiecesEqualsOneRun)
{
  COskCrc32 crc;
  auto data = random_bytes(10000, 7);
  // Update works on the bare register, so the caller starts it with all ones and inverts it at the
  // end. Compute does both itself.
  DWORD reg = 0xFFFFFFFFu;
  // The pieces add up to 10000. The single byte at the start leaves the later pieces at odd
  // addresses, and the sizes mix very short runs with long ones.
  const DWORD pieces[] = {1, 1500, 3, 4096, 4400};
  size_t at = 0;
  for (DWORD p : pieces) {
    COskCrc32::Update(crc, data.data() + at, p, reg);
    at += p;
  }
  ASSERT_EQ(at, data.size());
  EXPECT_EQ(~reg, crc32(0L, data.data(), uInt(data.size())));
}

TEST(Md5, Rfc1321Suite)
{
  struct {
    const char* text;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(md5_hex(c.text), c.digest) << '"' << c.text << '"';
}

TEST(Md5, PiecesOfEveryLengthMatchOpenSsl)
{
  auto data = random_bytes(3000, 11);
  std::mt19937 rng(5);
  // MD5 padding needs one byte plus an 8-byte length. 55 bytes still fit in one 64-byte block with
  // it and 56 need a second; 119 and 120 are the same edge one block later.
  for (size_t n : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 128u, 1000u, 3000u}) {
    Md5Context ctx;
    Md5Init(&ctx, nullptr);
    for (size_t at = 0; at < n;) {
      // A piece may be 0 bytes long, which also tests an empty update. The loop then repeats
      // without moving until a larger piece is drawn, and the last piece is cut to what remains.
      size_t piece = std::min<size_t>(n - at, rng() % 100);
      Md5Update(&ctx, data.data() + at, DWORD(piece));
      at += piece;
    }
    Md5Final(&ctx);
    BYTE ref[16];
    MD5(data.data(), n, ref);
    EXPECT_EQ(hex(ctx.digest, 16), hex(ref, 16)) << "length " << n;
  }
}

// A seeded context is MD5 started from that state: OpenSSL's context set to the same words is
// the reference.
TEST(Md5, SeededStateMatchesOpenSslStartedFromIt)
{
  const DWORD seed[4] = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};
  const DWORD standard[4] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};
  // Passing the standard words by hand must equal passing no seed, which fixes the order of the
  // four words.
  EXPECT_EQ(md5_hex("abc", standard), md5_hex("abc"));
  for (const char* text :
       {"", "abc", "12345678901234567890123456789012345678901234567890123456789012345678901234567890"}) {
    MD5_CTX ref;
    // MD5_Init also clears the length and the pending bytes, so the four state words are
    // overwritten after it and not before.
    MD5_Init(&ref);
    ref.A = seed[0];
    ref.B = seed[1];
    ref.C = seed[2];
    ref.D = seed[3];
    MD5_Update(&ref, text, strlen(text));
    BYTE digest[16];
    MD5_Final(digest, &ref);
    EXPECT_EQ(md5_hex(text, seed), hex(digest, 16)) << '"' << text << '"';
  }
  EXPECT_NE(md5_hex("abc", seed), md5_hex("abc"));
}

TEST(Base64, Rfc4648VectorsBothWays)
{
  // The lengths 0 to 6 cover each remainder of three: one byte left over gives two padding signs,
  // two give one, and none gives no padding.
  const char* cases[][2] = {{"", ""},
                            {"f", "Zg=="},
                            {"fo", "Zm8="},
                            {"foo", "Zm9v"},
                            {"foob", "Zm9vYg=="},
                            {"fooba", "Zm9vYmE="},
                            {"foobar", "Zm9vYmFy"}};
  COskBase64 codec;
  for (const auto& c : cases) {
    CByteArray in, out;
    CString text;
    EXPECT_TRUE(codec.EncodeToString(bytes_of(in, c[0]), text));
    EXPECT_STREQ(text, c[1]);
    EXPECT_TRUE(codec.EncodeToBytes(in, out));
    EXPECT_EQ(string_of(out), c[1]);

    CByteArray decoded;
    EXPECT_TRUE(codec.DecodeText(CString(c[1]), decoded)) << c[1];
    // Both decoding routes, from text and from bytes, must return the same input as the encoder
    // was given.
    EXPECT_EQ(string_of(decoded), c[0]);
    CByteArray encoded, decoded2;
    EXPECT_TRUE(codec.DecodeBytes(bytes_of(encoded, c[1]), decoded2));
    EXPECT_EQ(string_of(decoded2), c[0]);
  }
}

TEST(Base64, SixtyBytesGiveOneLineOfEighty)
{
  COskBase64 codec;
  CByteArray in;
  in.SetSize(60);
  for (int i = 0; i < 60; ++i)
    in[i] = BYTE(i * 7);
  CString text;
  codec.EncodeToString(in, text);
  // 60 bytes are 20 groups of three, each giving four characters, so 80 without padding. That is
  // longer than the 76 at which MIME encoders break lines, so a line break would show here.
  EXPECT_EQ(text.GetLength(), 80);
  EXPECT_EQ(text.Find('\n'), -1);
  EXPECT_EQ(text.Find('='), -1);
  CByteArray back;
  EXPECT_TRUE(codec.DecodeText(text, back));
  ASSERT_EQ(back.GetSize(), 60);
  EXPECT_EQ(memcmp(back.GetData(), in.GetData(), 60), 0);
}

TEST(Base64, DecodingSkipsWhiteSpaceAndStopsAtPadding)
{
  COskBase64 codec;
  CByteArray out;
  EXPECT_TRUE(codec.DecodeText(CString("Zm9v\r\nYm\tE =ignored*"), out));
  // Zm9v gives "foo". YmE, gathered across the line break, tab and space, gives "ba". The first
  // padding sign ends the input, so the star after it, a failure in the next test, is not looked
  // at.
  EXPECT_EQ(string_of(out), "fooba");
}

TEST(Base64, DecodeFailuresEmptyTheOutput)
{
  // In order: a character outside the alphabet, three characters without padding, one character
  // left over, padding after a single character, whose six bits make no byte, and a byte above
  // ASCII.
  const char* bad[] = {"Zm*v", "Zm9", "Zm9vY", "Z===", "Zm9v\x80"};
  COskBase64 codec;
  for (const char* text : bad) {
    CByteArray out;
    // The output starts with one byte in it, so a size of 0 shows that the failure cleared it.
    out.Add(1);
    EXPECT_FALSE(codec.DecodeText(CString(text), out)) << text;
    EXPECT_EQ(out.GetSize(), 0) << text;
  }
}
