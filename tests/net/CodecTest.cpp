// The message codec: AES against the published vectors and OpenSSL, the stage headers byte for
// byte, the zlib stage against zlib's own inflate, and the decoder's refusals.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "net/COskAes.h"
#include "net/COskCipher.h"
#include "net/COskCodec.h"
#include "net/COskCompressor.h"

namespace {

// These tests take a message through two stages, compression first and the cipher around it, and
// back in the opposite order. Each stage puts a header of five 32-bit little-endian words in front
// of its data: its flag, the input length, two zeros and the data length. COskCodec::Run rewrites
// the buffer in place, so the tests copy the contents out, compare them with bytes built by hand,
// OpenSSL or zlib, and then decode the same buffer. Malformed headers and messages above a size
// limit must make decoding fail.
std::vector<BYTE> from_hex(const std::string& text)
{
  std::vector<BYTE> out;
  for (size_t i = 0; i + 1 < text.size(); i += 2)
    out.push_back(BYTE(std::stoi(text.substr(i, 2), nullptr, 16)));
  return out;
}

std::vector<BYTE> random_bytes(size_t n, unsigned seed)
{
  std::mt19937 rng(seed);
  std::vector<BYTE> v(n);
  for (auto& b : v)
    b = BYTE(rng());
  return v;
}

// A copy is returned, so the bytes stay comparable after a later Run has rewritten the buffer.
std::vector<BYTE> contents(const COskByteBuffer& b) { return {b.GetData(), b.GetData() + b.GetSize()}; }

// Clear comes first even for an empty message: it drops old data and makes sure that the buffer
// has a block.
void fill(COskByteBuffer& b, const std::vector<BYTE>& bytes)
{
  b.Clear();
  if (!bytes.empty())
    b.Append(bytes.data(), UINT(bytes.size()));
}

std::vector<BYTE> le32(std::initializer_list<int32_t> words)
{
  std::vector<BYTE> out;
  // Going through an unsigned type makes the shift defined for negative words as well, so -1
  // becomes four FF bytes.
  for (int32_t w : words)
    for (int k = 0; k < 4; ++k)
      out.push_back(BYTE(uint32_t(w) >> (8 * k)));
  return out;
}

// OpenSSL's AES-ECB over whole blocks, no padding.
std::vector<BYTE> openssl_ecb(const BYTE* key, int bits, const std::vector<BYTE>& in, bool encrypt)
{
  const EVP_CIPHER* cipher = bits == 128 ? EVP_aes_128_ecb() : bits == 192 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  EVP_CipherInit_ex(ctx, cipher, nullptr, key, nullptr, encrypt ? 1 : 0);
  // With padding on, OpenSSL would append a block of its own to whole-block input and the
  // comparison would fail. With it off, the input length must be a multiple of 16.
  EVP_CIPHER_CTX_set_padding(ctx, 0);
  std::vector<BYTE> out(in.size() + 16);
  int n = 0, m = 0;
  EVP_CipherUpdate(ctx, out.data(), &n, in.data(), int(in.size()));
  EVP_CipherFinal_ex(ctx, out.data() + n, &m);
  EVP_CIPHER_CTX_free(ctx);
  out.resize(size_t(n + m));
  return out;
}

// This is the key of the first FIPS example below, shared by the cipher and codec tests.
const BYTE kKey[16] = {0x2b, 0x7e, 0x15, 0x16, 0x28, 0xae, 0xd2, 0xa6, 0xab, 0xf7, 0x15, 0x88, 0x09, 0xcf, 0x4f, 0x3c};

}  // namespace

TEST(Aes, MatchesTheFips197Examples)
{
  struct Case {
    const char* key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
      {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
       "dda97ca4864cdfe06eaf70a0ec0d7191"},
      {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
  };
  for (const Case& c : cases) {
    auto key = from_hex(c.key);
    auto plain = from_hex(c.plain);
    auto expected = from_hex(c.cipher);
    COskAes aes;
    // SetKey takes the length in bits: 16, 24 and 32 bytes of key become 128, 192 and 256.
    ASSERT_TRUE(aes.SetKey(key.data(), int(key.size() * 8)));
    BYTE out[16], back[16];
    aes.EncryptBlock(plain.data(), out);
    EXPECT_EQ(std::vector<BYTE>(out, out + 16), expected) << c.key;
    aes.DecryptBlock(out, back);
    EXPECT_EQ(std::vector<BYTE>(back, back + 16), plain) << c.key;
  }
}

TEST(Aes, AgreesWithOpenSslOnRandomKeysAndBlocks)
{
  for (int bits : {128, 192, 256}) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
      auto key = random_bytes(size_t(bits / 8), seed * 7 + unsigned(bits));
      // 33 blocks of 16 bytes. ECB treats each block on its own, so the block-by-block loop must
      // equal one OpenSSL call over all the data.
      auto data = random_bytes(16 * 33, seed);
      COskAes aes;
      ASSERT_TRUE(aes.SetKey(key.data(), bits));
      std::vector<BYTE> ours(data.size()), back(data.size());
      for (size_t i = 0; i < data.size(); i += 16) {
        aes.EncryptBlock(&data[i], &ours[i]);
        aes.DecryptBlock(&ours[i], &back[i]);
      }
      EXPECT_EQ(ours, openssl_ecb(key.data(), bits, data, true)) << bits << " " << seed;
      EXPECT_EQ(back, data);
    }
  }
}

TEST(Aes, RefusesKeyLengthsOtherThan128192And256)
{
  BYTE key[32] = {};
  COskAes aes;
  // 127 is one bit short of a valid length, while 160 and 512 are whole numbers of words that AES
  // still does not take. The key buffer is never the reason for these refusals.
  for (int bits : {0, 64, 127, 160, 512})
    EXPECT_FALSE(aes.SetKey(key, bits)) << bits;
  EXPECT_FALSE(aes.SetKey(nullptr, 128));
}

TEST(Cipher, OutputIsOneBlockMoreThanTheWholeBlocksOfTheInput)
{
  struct Case {
    int in, out;
  } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {32, 48}, {33, 48}, {4000, 4016}};
  for (const Case& c : cases) {
    int length = -1;
    // With no input and no output buffer, Process just reports the output length, which lets a
    // caller allocate before the real call.
    EXPECT_EQ(COskCipher::Process(kKey, 128, nullptr, c.in, nullptr, &length, OSK_CIPHER_AES | OSK_CODEC_ENCODE), 1);
    // The length is in / 16 * 16 + 16, so 15 gives 16, but 16 already gives 32. Decoding uses the
    // same formula, and a caller must provide room for that extra block.
    EXPECT_EQ(length, c.out) << c.in;
    length = -1;
    EXPECT_EQ(COskCipher::Process(kKey, 128, nullptr, c.in, nullptr, &length, OSK_CIPHER_AES | OSK_CODEC_DECODE), 1);
    EXPECT_EQ(length, c.out) << c.in;
  }
}

TEST(Cipher, PadsAPartialBlockWithZerosAndAnswersZeroWithoutItsFlagOrDirection)
{
  auto data = random_bytes(33, 3);
  std::vector<BYTE> out(48);
  int length = 0;
  ASSERT_EQ(COskCipher::Process(kKey, 128, data.data(), 33, out.data(), &length, OSK_CIPHER_AES | OSK_CODEC_ENCODE), 1);
  auto padded = data;
  // 33 bytes become 48: two whole blocks and the last byte followed by 15 zeros. The padding does
  // not record its own length, so the true length must travel elsewhere, as it does in the stage
  // header.
  padded.resize(48, 0);
  EXPECT_EQ(out, openssl_ecb(kKey, 128, padded, true));

  // The three calls lack the cipher flag, carry the compressor's flag in its place, and lack a
  // direction. Each answers 0 where the full set of flags answered 1.
  EXPECT_EQ(COskCipher::Process(kKey, 128, data.data(), 33, out.data(), &length, OSK_CODEC_ENCODE), 0);
  EXPECT_EQ(COskCipher::Process(kKey, 128, data.data(), 33, out.data(), &length, OSK_COMPRESS_ZLIB | 1), 0);
  EXPECT_EQ(COskCipher::Process(kKey, 128, data.data(), 33, out.data(), &length, OSK_CIPHER_AES), 0);
}

// Both stages off: {0, n, 0, 0}, n, {0, n + 20, 0, 0}, n + 20 in front of the plain message.
TEST(Codec, StoredStagesPutFortyBytesOfHeadersInFront)
{
  for (int n : {0, 15, 16, 17, 32, 33}) {
    auto plain = random_bytes(size_t(n), unsigned(n));
    COskByteBuffer buffer;
    fill(buffer, plain);
    COskCodec codec(kKey, 128, 0, 0);
    ASSERT_TRUE(codec.Run(buffer, OSK_CODEC_ENCODE));
    // The cipher header stands first because that stage runs last. It counts the 20 bytes of the
    // compression header as its input: for n = 17 it holds 37 twice, and the inner header holds 17
    // twice.
    auto expected = le32({0, n + 20, 0, 0, n + 20, 0, n, 0, 0, n});
    expected.insert(expected.end(), plain.begin(), plain.end());
    EXPECT_EQ(contents(buffer), expected) << n;
    ASSERT_TRUE(codec.Run(buffer, OSK_CODEC_DECODE));
    EXPECT_EQ(contents(buffer), plain) << n;
  }
}

// The game connection's form: cipher header {0x100, n + 20, 0, 0}, d, then the AES encryption
// of the stored compression stage and the message.
TEST(Codec, CipherStageHeadersAroundMultiplesOfSixteen)
{
  for (int n : {0, 15, 16, 17, 32, 33}) {
    auto plain = random_bytes(size_t(n), unsigned(n) + 100);
    COskByteBuffer buffer;
    fill(buffer, plain);
    COskCodec codec(kKey, 128, OSK_CIPHER_AES, 0);
    ASSERT_TRUE(codec.Run(buffer, OSK_CODEC_ENCODE));
    int inner = n + 20;
    // For n = 17 the inner stage has 37 bytes, so d = 37 / 16 * 16 + 16 = 48 and the whole message
    // is 68 bytes long.
    int d = inner / 16 * 16 + 16;
    auto bytes = contents(buffer);
    ASSERT_EQ(bytes.size(), size_t(20 + d)) << n;
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + 20), le32({OSK_CIPHER_AES, inner, 0, 0, d})) << n;

    auto stored = le32({0, n, 0, 0, n});
    stored.insert(stored.end(), plain.begin(), plain.end());
    // The expected plain blocks are rounded up with zeros, 37 to 48. An exact multiple of 16 would
    // not be rounded, while d would still count one more block, which is why the comparison runs
    // over the encrypted size and not over d.
    stored.resize(size_t(inner / 16 * 16 + (inner % 16 ? 16 : 0)), 0);
    auto encrypted = openssl_ecb(kKey, 128, stored, true);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin() + 20, bytes.begin() + 20 + long(encrypted.size())), encrypted) << n;

    ASSERT_TRUE(codec.Run(buffer, OSK_CODEC_DECODE));
    // The padding is gone because the decoder cuts the decrypted data to the input length in the
    // header, 37 for n = 17.
    EXPECT_EQ(contents(buffer), plain) << n;
  }
}

TEST(Codec, CompressionStageMakesAStreamThatZlibInflates)
{
  std::string text;
  for (int i = 0; i < 3000; ++i)
    text += "正在连接游戏服务器......" + std::to_string(i % 97);
  std::vector<BYTE> plain(text.begin(), text.end());
  // The size is asserted because a shorter text would quietly stop testing input that spans
  // several blocks.
  ASSERT_GT(plain.size(), 70000u);  // more than two 32 KiB input blocks
  COskByteBuffer buffer;
  fill(buffer, plain);
  COskCodec codec(kKey, 128, 0, OSK_COMPRESS_ZLIB);
  // Running this stage alone puts its header at offset 0; in a full message the cipher header
  // would stand before it.
  ASSERT_TRUE(codec.CompressStage(buffer, OSK_CODEC_ENCODE));
  auto bytes = contents(buffer);
  int32_t flags, input, d;
  // memcpy reads the words without asking for an aligned address. Offsets 0, 4 and 16 are the
  // flag, the input length and the data length.
  memcpy(&flags, &bytes[0], 4);
  memcpy(&input, &bytes[4], 4);
  memcpy(&d, &bytes[16], 4);
  EXPECT_EQ(flags, OSK_COMPRESS_ZLIB);
  EXPECT_EQ(input, int(plain.size()));
  ASSERT_EQ(size_t(d), bytes.size() - 20);
  const BYTE* stream = &bytes[20];
  EXPECT_EQ(stream[0], 0x78);  // zlib wrapper, default level
  EXPECT_EQ(stream[1], 0x9C);
  // A sync flush ends the stream: an empty stored block and no Adler-32 trailer.
  EXPECT_EQ(std::vector<BYTE>(stream + d - 4, stream + d), (std::vector<BYTE>{0x00, 0x00, 0xFF, 0xFF}));

  z_stream z = {};
  ASSERT_EQ(inflateInit(&z), Z_OK);
  // The spare 100 bytes let inflate stop because the input has ended and not because the output is
  // full; too long a result would show in total_out.
  std::vector<BYTE> out(plain.size() + 100);
  z.next_in = const_cast<BYTE*>(stream);
  z.avail_in = uInt(d);
  z.next_out = out.data();
  z.avail_out = uInt(out.size());
  // Z_OK is the right answer here and Z_STREAM_END would be wrong: a stream ended by a sync flush
  // has no final block, so zlib still waits for more.
  EXPECT_EQ(inflate(&z, Z_SYNC_FLUSH), Z_OK);
  out.resize(z.total_out);
  inflateEnd(&z);
  EXPECT_EQ(out, plain);

  ASSERT_TRUE(codec.CompressStage(buffer, OSK_CODEC_DECODE));
  EXPECT_EQ(contents(buffer), plain);
}

TEST(Codec, BothStagesRoundTripOverManySizes)
{
  // The sizes run from an empty message to 100000 bytes, with 3999 to 4001 stepping over one edge
  // byte by byte.
  for (int n : {0, 1, 27, 28, 100, 1000, 3999, 4000, 4001, 40000, 100000}) {
    auto plain = random_bytes(size_t(n), unsigned(n) + 7);
    // Random bytes barely compress, so every third byte is made equal. The rest stays random,
    // which keeps the compressed stream long.
    for (int i = 0; i < n; i += 3)
      plain[size_t(i)] = 'a';  // something to compress
    COskByteBuffer buffer;
    fill(buffer, plain);
    COskCodec codec(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB);
    ASSERT_TRUE(codec.Run(buffer, OSK_CODEC_ENCODE)) << n;
    ASSERT_TRUE(codec.Run(buffer, OSK_CODEC_DECODE)) << n;
    EXPECT_EQ(contents(buffer), plain) << n;
  }
}

TEST(Codec, AnEmptyInputIsStoredEvenWithCompressionOn)
{
  COskByteBuffer buffer;
  buffer.Clear();
  COskCodec codec(kKey, 128, 0, OSK_COMPRESS_ZLIB);
  // With nothing to compress, the header says stored and both lengths are 0, so the result is 20
  // bytes and holds no zlib stream.
  ASSERT_TRUE(codec.CompressStage(buffer, OSK_CODEC_ENCODE));
  EXPECT_EQ(contents(buffer), le32({0, 0, 0, 0, 0}));
}

TEST(Codec, DecoderRefusesMalformedStages)
{
  auto plain = random_bytes(40, 9);
  // Builds a well-formed message with the given stages, so each case below differs from a good one
  // in a single place.
  auto make = [&](int cipher, int compression) {
    COskByteBuffer b;
    fill(b, plain);
    COskCodec codec(kKey, 128, cipher, compression);
    EXPECT_TRUE(codec.Run(b, OSK_CODEC_ENCODE));
    return contents(b);
  };
  // The vector is taken by value, so a changed word does not carry over into the next case.
  auto set_word = [](std::vector<BYTE> v, size_t at, int32_t w) {
    memcpy(&v[at], &w, 4);
    return v;
  };
  // 40 bytes and the inner header make 60, encrypted as 64 bytes behind a 20-byte header. The word
  // at 16 is therefore 64, which 96 overstates and 48 understates, and an input length of 81 is
  // more than the data hold.
  auto ciphered = make(OSK_CIPHER_AES, 0);
  // The cipher header takes bytes 0 to 19 and the compression header 20 to 39. The data length is
  // at 36 and the zlib stream begins at 40.
  auto compressed = make(0, OSK_COMPRESS_ZLIB);
  // The stored form holds 60 at offset 16 and 40 at offset 36, so 10 and 41 both contradict the
  // bytes present. A stored stage must match exactly, as it has no padding.
  auto stored = make(0, 0);
  // The compressed form: cipher header (stored) at 0, compression header at 20.
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
  } cases[] = {
      {"the cipher's bit on the compression stage", set_word(compressed, 20, OSK_CIPHER_AES)},
      {"the compressor's bit on the cipher stage", set_word(ciphered, 0, OSK_COMPRESS_ZLIB)},
      {"a cipher data length above the bytes that remain", set_word(ciphered, 16, 96)},
      {"a cipher data length below the bytes that remain", set_word(ciphered, 16, 48)},
      {"a cipher input length above the data", set_word(ciphered, 4, 81)},
      {"a negative cipher input length", set_word(ciphered, 4, -1)},
      {"a compression data length that disagrees", set_word(compressed, 36, 5)},
      {"a stored cipher stage whose data length disagrees", set_word(stored, 16, 10)},
      {"a stored compression stage whose data length disagrees", set_word(stored, 36, 41)},
      {"a stored compression stage with a negative data length", set_word(stored, 36, -1)},
      {"a header cut short", std::vector<BYTE>(ciphered.begin(), ciphered.begin() + 19)},
      {"a corrupt zlib stream", set_word(compressed, 40, 0x12345678)},
  };
  for (const Case& c : cases) {
    COskByteBuffer b;
    fill(b, c.bytes);
    // Both stages are turned on, so a refusal comes from the bytes of the message and not from a
    // stage that is switched off.
    COskCodec codec(kKey, 128, OSK_CIPHER_AES, OSK_COMPRESS_ZLIB);
    EXPECT_FALSE(codec.Run(b, OSK_CODEC_DECODE)) << c.what;
  }
  COskByteBuffer b;
  fill(b, plain);
  COskCodec codec(kKey, 128, 0, 0);
  EXPECT_FALSE(codec.Run(b, 3));
}

TEST(Codec, InflateStopsAtTheMessageSizeLimit)
{
  // Six MiB of zeros deflate to a few KiB: a bomb the receiver must not expand.
  std::vector<BYTE> zeros(6u << 20, 0);
  // Process allocates the output itself and hands it over through the pointer; the caller releases
  // it with free.
  BYTE* packed = nullptr;
  int packedLength = 0;
  ASSERT_TRUE(COskCompressor::Process(zeros.data(), int(zeros.size()), &packed, &packedLength,
                                      OSK_COMPRESS_ZLIB | OSK_CODEC_ENCODE));
  EXPECT_LT(packedLength, 64 * 1024);
  BYTE* out = nullptr;
  int outLength = 0;
  EXPECT_FALSE(COskCompressor::Process(packed, packedLength, &out, &outLength, OSK_COMPRESS_ZLIB | OSK_CODEC_DECODE));
  // A failed call leaves no block behind, so there is nothing to free on this path.
  EXPECT_EQ(out, nullptr);
  // The pointer is used again for the next call, so the first block must be released before it is
  // overwritten.
  free(packed);

  // A message of exactly the limit must still pass, so the limit is inclusive.
  std::vector<BYTE> fits(OSK_MAX_MESSAGE_SIZE, 0);
  ASSERT_TRUE(COskCompressor::Process(fits.data(), int(fits.size()), &packed, &packedLength,
                                      OSK_COMPRESS_ZLIB | OSK_CODEC_ENCODE));
  ASSERT_TRUE(COskCompressor::Process(packed, packedLength, &out, &outLength, OSK_COMPRESS_ZLIB | OSK_CODEC_DECODE));
  EXPECT_EQ(outLength, OSK_MAX_MESSAGE_SIZE);
  free(packed);
  free(out);
}

TEST(Codec, TheCompressedBytesStayTheSameFromMessageToMessage)
{
  // The deflate stream is reused between messages: each message must still come out as it
  // did from a fresh stream (these sums were taken from one), whatever came before it.
  struct Golden {
    // The entry of 100 bytes with seed 1 comes three times: first, directly after itself, and
    // after the message of 40000 bytes. Its sum and length must not change, so the order of the
    // entries is part of the test.
    size_t size;
    unsigned seed;
    uLong crc;
    int length;
  } golden[] = {
      {100, 1, 0x75ccea89u, 112},     {100, 1, 0x75ccea89u, 112}, {7, 2, 0xd9317c86u, 15},
      {40000, 3, 0x91307c0au, 29962}, {100, 1, 0x75ccea89u, 112}, {70000, 4, 0x094180bcu, 52302},
      {1, 5, 0x1091ae03u, 9},
  };
  for (const Golden& g : golden) {
    auto plain = random_bytes(g.size, g.seed);
    // Every second byte follows a short repeating pattern of letters and the others stay random,
    // so the stream holds both matches and literals.
    for (size_t i = 0; i < plain.size(); i += 2)
      plain[i] = BYTE('a' + i % 7);  // something to compress
    BYTE* packed = nullptr;
    int packedLength = 0;
    ASSERT_TRUE(COskCompressor::Process(plain.data(), int(plain.size()), &packed, &packedLength,
                                        OSK_COMPRESS_ZLIB | OSK_CODEC_ENCODE));
    uLong crc = crc32(0, packed, uInt(packedLength));
    // The sums belong to one deflate implementation with its settings. Another may pack the same
    // input differently and still be correct, so a mismatch on every entry points there rather
    // than at state left by an earlier message.
    EXPECT_EQ(crc, g.crc) << g.size;
    EXPECT_EQ(packedLength, g.length) << g.size;
    free(packed);
  }
}

TEST(Codec, TheDecoderTakesNoMoreThanTheCallerAccepts)
{
  // Four MiB of zeros in a few KiB: a receiver that takes 16 KiB stops inflating there.
  std::vector<BYTE> zeros(OSK_MAX_MESSAGE_SIZE, 0);
  BYTE* packed = nullptr;
  int packedLength = 0;
  ASSERT_TRUE(COskCompressor::Process(zeros.data(), int(zeros.size()), &packed, &packedLength,
                                      OSK_COMPRESS_ZLIB | OSK_CODEC_ENCODE));
  BYTE* out = nullptr;
  int outLength = 0;
  // The last argument lowers the limit for this one call. The same packed bytes expand fully
  // below, where the caller accepts the maximum, so the refusal is due to the limit alone.
  EXPECT_FALSE(
      COskCompressor::Process(packed, packedLength, &out, &outLength, OSK_COMPRESS_ZLIB | OSK_CODEC_DECODE, 16 * 1024));
  EXPECT_EQ(out, nullptr);
  ASSERT_TRUE(COskCompressor::Process(packed, packedLength, &out, &outLength, OSK_COMPRESS_ZLIB | OSK_CODEC_DECODE,
                                      OSK_MAX_MESSAGE_SIZE));
  EXPECT_EQ(outLength, OSK_MAX_MESSAGE_SIZE);
  free(out);
  free(packed);

  // Encodes n equal bytes, which compress to very little. A message of 100000 bytes is thus small
  // on the wire and can be refused only for its expanded size.
  auto encode = [](size_t n, int compression) {
    COskByteBuffer b;
    fill(b, std::vector<BYTE>(n, 'x'));
    COskCodec(kKey, 128, OSK_CIPHER_AES, compression).Run(b, OSK_CODEC_ENCODE);
    return contents(b);
  };
  // The limit counts the plain message without headers or padding: 16384 stored bytes pass at
  // 16384 and 16385 do not. Where compression is not accepted, even a message of 100 bytes is
  // refused, while a stored one still passes.
  struct Case {
    const char* what;
    std::vector<BYTE> bytes;
    UINT nMaxPlain;
    BOOL bAcceptCompressed;
    bool bTaken;
  } cases[] = {
      {"a compressed message within the limit", encode(1000, OSK_COMPRESS_ZLIB), 16384, TRUE, true},
      {"a compressed message above the limit", encode(100000, OSK_COMPRESS_ZLIB), 16384, TRUE, false},
      {"a compressed message where none is accepted", encode(100, OSK_COMPRESS_ZLIB), 16384, FALSE, false},
      {"a stored message where none is compressed", encode(16384, 0), 16384, FALSE, true},
      {"a stored message above the limit", encode(16385, 0), 16384, FALSE, false},
  };
  for (const Case& c : cases) {
    COskByteBuffer b;
    fill(b, c.bytes);
    // The codec is built without compression and still decodes a compressed message when the
    // limits accept one: the header says how to decode, and SetDecodeLimits says whether it may.
    COskCodec codec(kKey, 128, OSK_CIPHER_AES, 0);
    codec.SetDecodeLimits(c.nMaxPlain, c.bAcceptCompressed);
    // Comparing with FALSE turns the BOOL into a bool, so any nonzero answer counts as taken.
    EXPECT_EQ(codec.Run(b, OSK_CODEC_DECODE) != FALSE, c.bTaken) << c.what;
  }
}
