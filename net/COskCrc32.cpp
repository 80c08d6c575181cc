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
  DWORD result = 0x80000000u;  // x^0
  DWORD square = 0x00800000u;  // x^8
  while (n) {
    if (n & 1)
      result = mul_mod_poly(result, square);
    square = mul_mod_poly(square, square);
    n >>= 1;
  }
  return result;
}

inline void step(const DWORD* table, DWORD& reg, BYTE b) { reg = (reg >> 8) ^ table[(reg ^ b) & 0xFF]; }

inline DWORD load32(const BYTE* p)
{
  return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

// Four byte steps at once: XOR-ing the next four data bytes into the register first is the
// same as feeding them one by one, since step k consumes exactly register byte k.
inline void step4(const DWORD* table, DWORD& reg, DWORD word)
{
  reg ^= word;
  reg = (reg >> 8) ^ table[reg & 0xFF];
  reg = (reg >> 8) ^ table[reg & 0xFF];
  reg = (reg >> 8) ^ table[reg & 0xFF];
  reg = (reg >> 8) ^ table[reg & 0xFF];
}

constexpr int kLanes = 8;

// Multiplication of a register by x^(8 * laneLength), sliced by bytes into four tables.
struct LaneShift {
  DWORD t[4][256];
  explicit LaneShift(DWORD laneLength)
  {
    DWORD shift = shift_for_bytes(laneLength);
    for (int j = 0; j < 4; ++j) {
      for (DWORD b = 0; b < 256; ++b)
        t[j][b] = mul_mod_poly(b << (8 * j), shift);
    }
  }
  DWORD apply(DWORD r) const { return t[0][r & 0xFF] ^ t[1][(r >> 8) & 0xFF] ^ t[2][(r >> 16) & 0xFF] ^ t[3][r >> 24]; }
};

// One block of kLanes lanes of laneLength bytes each through the caller's table, the lanes
// side by side; the first lane carries the running register.
template <DWORD laneLength>
DWORD lane_block(const DWORD* table, const BYTE* p, DWORD reg, const LaneShift& shift)
{
  DWORD r[kLanes];
  r[0] = reg;
  for (int k = 1; k < kLanes; ++k)
    r[k] = 0;
  for (DWORD i = 0; i < laneLength; i += 4) {
    for (int k = 0; k < kLanes; ++k)
      step4(table, r[k], load32(p + k * laneLength + i));
  }
  DWORD out = r[0];
  for (int k = 1; k < kLanes; ++k)
    out = shift.apply(out) ^ r[k];
  return out;
}

// Three block sizes, so that frames of a few hundred bytes gain as well: lanes of 256, 32 and
// 4 bytes (blocks of 2048, 256 and 32 bytes).
template <DWORD laneLength>
const LaneShift& lane_shift()
{
  static const LaneShift shift(laneLength);
  return shift;
}

template <DWORD laneLength>
DWORD lane_blocks(const DWORD* table, const BYTE*& bytes, DWORD& length, DWORD r)
{
  constexpr DWORD block = kLanes * laneLength;
  if (length < block)
    return r;
  const LaneShift& shift = lane_shift<laneLength>();
  for (; length >= block; length -= block, bytes += block)
    r = lane_block<laneLength>(table, bytes, r, shift);
  return r;
}

}  // namespace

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

// The byte-at-a-time form is bound by the latency of one table load per byte. Longer inputs
// are therefore cut into blocks of eight lanes that run through the same table side by side;
// the lanes' sums are joined by the CRC's linearity: crc(r, A B) = crc(r, A) * x^(8|B|) ^
// crc(0, B), the multiplication done with small tables built once.
void COskCrc32::Update(const DWORD* table, const BYTE* bytes, DWORD length, DWORD& reg)
{
  DWORD r = reg;
  r = lane_blocks<256>(table, bytes, length, r);
  r = lane_blocks<32>(table, bytes, length, r);
  r = lane_blocks<4>(table, bytes, length, r);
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
