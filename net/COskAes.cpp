/*
 * Encrypts and decrypts single 16-byte blocks with AES, using table lookups in place of field
 * arithmetic on each byte. SetKey must succeed first: it expands the key into one schedule for
 * encryption and derives from it a second one for decryption. EncryptBlock and DecryptBlock then
 * carry four column words through the rounds, and differ in their tables, their schedule and the
 * direction in which the rows shift. The cipher objects share one constant table set, which the
 * first call to tables() builds.
 */
#include "net/COskAes.h"

#include <cstring>

namespace {

// The process-wide tables. With little-endian words, byte 0 of a column word is row 0, so
// Te0[x] holds the column (2s, s, s, 3s) for s = S(x) and Te1..Te3 are its byte rotations;
// Td0[x] holds (14s, 9s, 13s, 11s) for s = S^-1(x).
struct AesTables {
  BYTE sbox[256];
  BYTE inv_sbox[256];
  DWORD te[4][256];
  DWORD td[4][256];
  DWORD rcon[10];

  AesTables();
};

// n must be 1 to 31, because n = 0 would shift by 32, which is undefined for a 32-bit word; the
// table loops therefore start at k = 1.
DWORD rotl(DWORD w, int n) { return (w << n) | (w >> (32 - n)); }

// Multiplies by 2 in the field. When bit 7 is shifted out, 0x1B reduces the result: 0x40 gives
// 0x80, and 0x80 gives 0x1B.
BYTE xtime(BYTE b) { return BYTE((b << 1) ^ ((b & 0x80) ? 0x1B : 0)); }

AesTables::AesTables()
{
  // 1. Powers and logarithms of the generator 3 in GF(2^8) modulo x^8 + x^4 + x^3 + x + 1.
  BYTE pow[256];
  BYTE log[256] = {};
  BYTE x = 1;
  // The powers of 3 repeat after 255 steps, so the last pass meets x = 1 again and log[1] ends as
  // 255, not 0. Both uses below allow for it: mul reduces the sum modulo 255, and 255 - log[1]
  // selects pow[0] = 1, the inverse of 1.
  for (int i = 0; i < 256; ++i) {
    pow[i] = x;
    log[x] = BYTE(i);
    x = BYTE(x ^ xtime(x));  // x * 3
  }
  auto mul = [&](BYTE a, BYTE b) -> BYTE {
    // Zero is no power of 3 and has no logarithm, so its products are answered before the lookup.
    if (!a || !b)
      return 0;
    return pow[(log[a] + log[b]) % 255];
  };

  // 2. The S-box: the multiplicative inverse followed by the affine map with constant 0x63.
  for (int i = 0; i < 256; ++i) {
    BYTE inv = i ? pow[255 - log[i]] : 0;
    BYTE s = inv;
    // XORs inv with its rotations by 1 to 4 bits. For i = 1, inv is 1, the XOR gives 0x1F and the
    // constant makes sbox[1] = 0x7C; for i = 0, inv is 0 and only 0x63 remains.
    for (int k = 1; k <= 4; ++k)
      s ^= BYTE((inv << k) | (inv >> (8 - k)));
    s ^= 0x63;
    sbox[i] = s;
    inv_sbox[s] = BYTE(i);
  }

  // 3. The combined round tables.
  for (int i = 0; i < 256; ++i) {
    BYTE s = sbox[i];
    // For i = 0, s is 0x63, 2s is 0xC6 and 3s is 0xA5, so e is 0xA56363C6.
    DWORD e = DWORD(mul(s, 2)) | DWORD(s) << 8 | DWORD(s) << 16 | DWORD(mul(s, 3)) << 24;
    BYTE t = inv_sbox[i];
    DWORD d = DWORD(mul(t, 14)) | DWORD(mul(t, 9)) << 8 | DWORD(mul(t, 13)) << 16 | DWORD(mul(t, 11)) << 24;
    te[0][i] = e;
    td[0][i] = d;
    for (int k = 1; k < 4; ++k) {
      te[k][i] = rotl(e, 8 * k);
      td[k][i] = rotl(d, 8 * k);
    }
  }

  // 4. Round constants x^(i) for the key schedule.
  BYTE r = 1;
  // Ten constants suffice: the 128-bit key uses the most, and its last index in SetKey is 40 / 4 -
  // 1 = 9.
  for (auto& c : rcon) {
    c = r;
    r = xtime(r);
  }
}

const AesTables& tables()
{
  static const AesTables instance;
  return instance;
}

DWORD load_le(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }

void store_le(BYTE* p, DWORD w)
{
  p[0] = BYTE(w);
  p[1] = BYTE(w >> 8);
  p[2] = BYTE(w >> 16);
  p[3] = BYTE(w >> 24);
}

DWORD sub_word(const AesTables& t, DWORD w)
{
  return DWORD(t.sbox[w & 0xFF]) | DWORD(t.sbox[(w >> 8) & 0xFF]) << 8 | DWORD(t.sbox[(w >> 16) & 0xFF]) << 16 |
         DWORD(t.sbox[w >> 24]) << 24;
}

// InvMixColumns of one word: the decryption tables undo the inverse S-box that they include.
DWORD inv_mix(const AesTables& t, DWORD w)
{
  return t.td[0][t.sbox[w & 0xFF]] ^ t.td[1][t.sbox[(w >> 8) & 0xFF]] ^ t.td[2][t.sbox[(w >> 16) & 0xFF]] ^
         t.td[3][t.sbox[w >> 24]];
}

}  // namespace

COskAes::COskAes()
{
  memset(m_dwEncKey, 0, sizeof m_dwEncKey);
  memset(m_dwDecKey, 0, sizeof m_dwDecKey);
}

BOOL COskAes::SetKey(const BYTE* key, int keyBits)
{
  const AesTables& t = tables();
  m_nKeyWords = 0;
  m_nRounds = 0;
  if (!key || (keyBits != 128 && keyBits != 192 && keyBits != 256))
    return FALSE;
  // 128 bits give 4 key words, 10 rounds and 44 schedule words; 256 bits give 8, 14 and 60, which
  // fills the key arrays exactly.
  int nk = (keyBits + 31) / 32;
  int rounds = nk + 6;
  int total = 4 * (rounds + 1);

  // Encryption schedule.
  for (int i = 0; i < nk; ++i)
    m_dwEncKey[i] = load_le(key + 4 * i);
  for (int i = nk; i < total; ++i) {
    DWORD temp = m_dwEncKey[i - 1];
    // Rotating a little-endian word right by 8 moves byte 1 to byte 0, and the round constant also
    // lands in byte 0. A 256-bit key gets one more substitution, without rotation, in the middle
    // of each group of eight.
    if (i % nk == 0)
      temp = sub_word(t, (temp >> 8) | (temp << 24)) ^ t.rcon[i / nk - 1];
    else if (nk > 6 && i % nk == 4)
      temp = sub_word(t, temp);
    m_dwEncKey[i] = m_dwEncKey[i - nk] ^ temp;
  }

  // Decryption schedule: the round keys in reverse order, the inner ones through InvMixColumns.
  for (int r = 0; r <= rounds; ++r) {
    for (int c = 0; c < 4; ++c) {
      // With 10 rounds, r = 0 takes words 40 to 43 and r = 10 takes words 0 to 3. Those two stay
      // unmixed because no InvMixColumns lies between them and the data.
      DWORD w = m_dwEncKey[4 * (rounds - r) + c];
      m_dwDecKey[4 * r + c] = (r == 0 || r == rounds) ? w : inv_mix(t, w);
    }
  }
  m_nKeyWords = nk;
  m_nRounds = rounds;
  return TRUE;
}

void COskAes::EncryptBlock(const BYTE* input, BYTE* output)
{
  const AesTables& t = tables();
  const DWORD* rk = m_dwEncKey;
  // The whole input is loaded before any output is written, so both pointers may name the same
  // block.
  DWORD s0 = load_le(input) ^ rk[0];
  DWORD s1 = load_le(input + 4) ^ rk[1];
  DWORD s2 = load_le(input + 8) ^ rk[2];
  DWORD s3 = load_le(input + 12) ^ rk[3];
  const DWORD* T0 = t.te[0];
  const DWORD* T1 = t.te[1];
  const DWORD* T2 = t.te[2];
  const DWORD* T3 = t.te[3];
  for (int r = 1; r < m_nRounds; ++r) {
    rk += 4;
    // Row n of each new column comes from the column n places further on, which is ShiftRows; the
    // tables add SubBytes and MixColumns. The results wait in u0 to u3 because each of them needs
    // all four old columns.
    DWORD u0 = T0[s0 & 0xFF] ^ T1[(s1 >> 8) & 0xFF] ^ T2[(s2 >> 16) & 0xFF] ^ T3[s3 >> 24] ^ rk[0];
    DWORD u1 = T0[s1 & 0xFF] ^ T1[(s2 >> 8) & 0xFF] ^ T2[(s3 >> 16) & 0xFF] ^ T3[s0 >> 24] ^ rk[1];
    DWORD u2 = T0[s2 & 0xFF] ^ T1[(s3 >> 8) & 0xFF] ^ T2[(s0 >> 16) & 0xFF] ^ T3[s1 >> 24] ^ rk[2];
    DWORD u3 = T0[s3 & 0xFF] ^ T1[(s0 >> 8) & 0xFF] ^ T2[(s1 >> 16) & 0xFF] ^ T3[s2 >> 24] ^ rk[3];
    s0 = u0;
    s1 = u1;
    s2 = u2;
    s3 = u3;
  }
  rk += 4;
  const BYTE* S = t.sbox;
  // The last round has no MixColumns, so it takes plain S-box bytes instead of the combined
  // tables.
  auto last = [&](DWORD a, DWORD b, DWORD c, DWORD d, DWORD k) {
    return (DWORD(S[a & 0xFF]) | DWORD(S[(b >> 8) & 0xFF]) << 8 | DWORD(S[(c >> 16) & 0xFF]) << 16 |
            DWORD(S[d >> 24]) << 24) ^
           k;
  };
  store_le(output, last(s0, s1, s2, s3, rk[0]));
  store_le(output + 4, last(s1, s2, s3, s0, rk[1]));
  store_le(output + 8, last(s2, s3, s0, s1, rk[2]));
  store_le(output + 12, last(s3, s0, s1, s2, rk[3]));
}

void COskAes::DecryptBlock(const BYTE* input, BYTE* output)
{
  const AesTables& t = tables();
  const DWORD* rk = m_dwDecKey;
  DWORD s0 = load_le(input) ^ rk[0];
  DWORD s1 = load_le(input + 4) ^ rk[1];
  DWORD s2 = load_le(input + 8) ^ rk[2];
  DWORD s3 = load_le(input + 12) ^ rk[3];
  const DWORD* T0 = t.td[0];
  const DWORD* T1 = t.td[1];
  const DWORD* T2 = t.td[2];
  const DWORD* T3 = t.td[3];
  for (int r = 1; r < m_nRounds; ++r) {
    rk += 4;
    // Here row n comes from n columns back, undoing the shift made by EncryptBlock: row 1 of
    // column 0 is taken from s3, not s1.
    DWORD u0 = T0[s0 & 0xFF] ^ T1[(s3 >> 8) & 0xFF] ^ T2[(s2 >> 16) & 0xFF] ^ T3[s1 >> 24] ^ rk[0];
    DWORD u1 = T0[s1 & 0xFF] ^ T1[(s0 >> 8) & 0xFF] ^ T2[(s3 >> 16) & 0xFF] ^ T3[s2 >> 24] ^ rk[1];
    DWORD u2 = T0[s2 & 0xFF] ^ T1[(s1 >> 8) & 0xFF] ^ T2[(s0 >> 16) & 0xFF] ^ T3[s3 >> 24] ^ rk[2];
    DWORD u3 = T0[s3 & 0xFF] ^ T1[(s2 >> 8) & 0xFF] ^ T2[(s1 >> 16) & 0xFF] ^ T3[s0 >> 24] ^ rk[3];
    s0 = u0;
    s1 = u1;
    s2 = u2;
    s3 = u3;
  }
  rk += 4;
  const BYTE* S = t.inv_sbox;
  auto last = [&](DWORD a, DWORD b, DWORD c, DWORD d, DWORD k) {
    return (DWORD(S[a & 0xFF]) | DWORD(S[(b >> 8) & 0xFF]) << 8 | DWORD(S[(c >> 16) & 0xFF]) << 16 |
            DWORD(S[d >> 24]) << 24) ^
           k;
  };
  store_le(output, last(s0, s3, s2, s1, rk[0]));
  store_le(output + 4, last(s1, s0, s3, s2, rk[1]));
  store_le(output + 8, last(s2, s1, s0, s3, rk[2]));
  store_le(output + 12, last(s3, s2, s1, s0, rk[3]));
}
