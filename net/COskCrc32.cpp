#include "net/COskCrc32.h"

#include <cstring>

namespace {

// Multiplication of two polynomials modulo the CRC polynomial, both in the reflected form in
// which bit 31 is the coefficient of x^0. Used to join the sums of independent lanes.
DWORD mul_mod_poly(DWORD a, DWORD b)
{
  DWORD product = 0;
  for (DWORD bit = 0x80000000u; bit != 0; bit >>= 1) {
    if (a & bit)
      product ^= b;
    b = (b & 1) ? (b >> 1) ^ 0xEDB88320u : b >> 1;
  }
  return product;
}

// x^(8n) modulo the polynomial: what n zero bytes do to a register.
DWORD shift_for_bytes(DWORD n)
{
  DWORD result = 0x80000000u; // x^0
  DWORD square = 0x00800000u; // x^8
  while (n) {
    if (n & 1)
      result = mul_mod_poly(result, square);
    square = mul_mod_poly(square, square);
    n >>= 1;
  }
  return result;
}

inline void step(const DWORD* table, DWORD& reg, BYTE b) { reg = (reg >> 8) ^ table[(reg ^ b) & 0xFF]; }

constexpr DWORD kLanes = 6;
constexpr DWORD kLaneThreshold = 1024;

} // namespace

COskCrc32::COskCrc32()
{
  for (DWORD i = 0; i < 256; ++i) {
    DWORD reg = Reflect(i, 8) << 24;
    for (int k = 0; k < 8; ++k)
      reg = (reg & 0x80000000u) ? (reg << 1) ^ 0x04C11DB7u : reg << 1;
    m_dwTable[i] = Reflect(reg, 32);
  }
}

DWORD COskCrc32::Reflect(DWORD value, int n)
{
  DWORD out = 0;
  for (int i = 0; i < n; ++i) {
    out = (out << 1) | (value & 1);
    value >>= 1;
  }
  return out;
}

// The byte-at-a-time form is bound by the latency of one table load per byte. Long inputs are
// therefore cut into lanes that run through the same table side by side, and the lanes' sums are
// joined by the CRC's linearity: crc(r, A B) = crc(r, A) * x^(8|B|) ^ crc(0, B).
void COskCrc32::Update(const DWORD* table, const BYTE* bytes, DWORD length, DWORD& reg)
{
  DWORD r = reg;
  if (length >= kLaneThreshold) {
    DWORD lane = length / kLanes;
    const BYTE* p[kLanes];
    DWORD lr[kLanes];
    for (DWORD k = 0; k < kLanes; ++k) {
      p[k] = bytes + k * lane;
      lr[k] = 0;
    }
    lr[0] = r;
    for (DWORD i = 0; i < lane; ++i) {
      for (DWORD k = 0; k < kLanes; ++k)
        step(table, lr[k], p[k][i]);
    }
    DWORD shift = shift_for_bytes(lane);
    r = lr[0];
    for (DWORD k = 1; k < kLanes; ++k)
      r = mul_mod_poly(r, shift) ^ lr[k];
    bytes += lane * kLanes;
    length -= lane * kLanes;
  }
  for (DWORD i = 0; i < length; ++i)
    step(table, r, bytes[i]);
  reg = r;
}

DWORD COskCrc32::Compute(const DWORD* table, const BYTE* bytes, DWORD length, HWND)
{
  if (!bytes || length == 0)
    return 0;
  DWORD reg = 0xFFFFFFFFu;
  Update(table, bytes, length, reg);
  return ~reg;
}
