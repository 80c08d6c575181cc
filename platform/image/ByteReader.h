// A bounded reader over (pointer, length): every read checks the remaining length first and
// fails instead of reading past the end. Used by every file format the kit parses itself.
#pragma once

#include <cstring>

#include "win/base.h"

namespace plat {

class ByteReader {
public:
  ByteReader(const BYTE* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

  size_t size() const { return m_size; }
  size_t position() const { return m_pos; }
  size_t remaining() const { return m_size - m_pos; }
  const BYTE* data() const { return m_data; }

  bool seek(size_t pos)
  {
    if (pos > m_size)
      return false;
    m_pos = pos;
    return true;
  }
  bool skip(size_t n)
  {
    if (n > remaining())
      return false;
    m_pos += n;
    return true;
  }
  // Pointer to the next n bytes, or null when fewer remain; the position moves past them.
  const BYTE* take(size_t n)
  {
    if (n > remaining())
      return nullptr;
    const BYTE* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  bool read_bytes(void* out, size_t n)
  {
    const BYTE* p = take(n);
    if (!p)
      return false;
    std::memcpy(out, p, n);
    return true;
  }
  bool read_u8(BYTE& v) { return read_bytes(&v, 1); }
  bool read_u16le(WORD& v)
  {
    const BYTE* p = take(2);
    if (!p)
      return false;
    v = WORD(p[0] | (p[1] << 8));
    return true;
  }
  bool read_u32le(DWORD& v)
  {
    const BYTE* p = take(4);
    if (!p)
      return false;
    v = DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
    return true;
  }
  bool read_i32le(LONG& v)
  {
    DWORD u;
    if (!read_u32le(u))
      return false;
    std::memcpy(&v, &u, 4);
    return true;
  }
  // WAP-style variable-length unsigned integer: 7 bits a byte, high bit = more follows.
  bool read_uintvar(DWORD& v)
  {
    v = 0;
    for (int i = 0; i < 5; ++i) {
      BYTE b;
      if (!read_u8(b))
        return false;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80))
        return true;
    }
    return false;
  }

private:
  const BYTE* m_data;
  size_t m_size;
  size_t m_pos = 0;
};

}  // namespace plat
