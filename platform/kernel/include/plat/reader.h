// The one bounded reader over bytes from outside (the server, the hall, files and resources).
//
// It reads little-endian integers, whole records and fixed-size texts, either in sequence from
// its position or at a given offset, and never past its end. The first read that does not fit
// fails the reader for good: that read and every later one give zero (or an empty text) and
// leave the position where it was, so a parser reads its fields one after the other and checks
// ok() once at the end. Bounds are checked without forming out-of-range sums, so a hostile
// length or offset near SIZE_MAX is just a failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

#include "plat/text.h"

namespace plat {

class Reader {
public:
  Reader() = default;
  Reader(const void* data, size_t size) : m_data(static_cast<const uint8_t*>(data)), m_size(data ? size : 0) {}
  // A negative length (as a 32-bit field may carry) is an empty input.
  Reader(const void* data, long long size) : Reader(data, size > 0 ? size_t(size) : size_t(0)) {}
  Reader(const void* data, int size) : Reader(data, (long long)size) {}

  size_t size() const { return m_size; }
  size_t position() const { return m_pos; }
  size_t remaining() const { return m_size - m_pos; }
  const uint8_t* data() const { return m_data; }

  // No read has failed so far.
  bool ok() const { return !m_failed; }
  explicit operator bool() const { return ok(); }
  void fail() { m_failed = true; }

  // Whether n bytes lie at the offset, without touching the state.
  bool has(size_t offset, size_t n) const { return offset <= m_size && n <= m_size - offset; }
  bool has(size_t n) const { return !m_failed && n <= remaining(); }

  // Sequential reads from the position.
  const uint8_t* take(size_t n)
  {
    if (m_failed || n > remaining()) {
      m_failed = true;
      return nullptr;
    }
    const uint8_t* p = m_data + m_pos;
    m_pos += n;
    return p;
  }
  bool skip(size_t n) { return n ? take(n) != nullptr : ok(); }
  bool seek(size_t pos)
  {
    if (m_failed || pos > m_size) {
      m_failed = true;
      return false;
    }
    m_pos = pos;
    return true;
  }
  bool bytes(void* out, size_t n)
  {
    const uint8_t* p = take(n);
    if (!p) {
      if (n)
        std::memset(out, 0, n);
      return n == 0 && ok();
    }
    std::memcpy(out, p, n);
    return true;
  }
  uint8_t u8() { return uint8_t(le(take(1), 1)); }
  uint16_t u16() { return uint16_t(le(take(2), 2)); }
  uint32_t u32() { return uint32_t(le(take(4), 4)); }
  uint64_t u64() { return le(take(8), 8); }
  int16_t i16() { return int16_t(u16()); }
  int32_t i32() { return int32_t(u32()); }
  int64_t i64() { return int64_t(u64()); }

  // A variable-length unsigned integer of at most five bytes, seven bits a byte, most
  // significant first, the high bit set on every byte but the last.
  uint32_t uintvar()
  {
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
      uint8_t b = u8();
      if (m_failed)
        return 0;
      v = (v << 7) | (b & 0x7F);
      if (!(b & 0x80))
        return v;
    }
    m_failed = true;
    return 0;
  }
  // A text of 16-bit little-endian units up to its zero unit, which is read but not kept; a
  // text without one fails the reader and answers empty.
  std::u16string wide_text()
  {
    std::u16string text;
    for (;;) {
      uint16_t unit = u16();
      if (m_failed)
        return std::u16string();
      if (unit == 0)
        return text;
      text.push_back(char16_t(unit));
    }
  }
  // Moves the position up to the next multiple of `to` counted from the start; padding cut off
  // by the end of the input is not a failure, the position then stops at the end.
  void align(size_t to)
  {
    if (m_failed || to == 0)
      return;
    size_t pad = (to - m_pos % to) % to;
    m_pos = pad > remaining() ? m_size : m_pos + pad;
  }

  // A plain record, copied whole; zeroed when it does not fit.
  template <class T>
  bool record(T& out)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    return bytes(&out, sizeof(T));
  }
  // The leading part of a record that may arrive short (bodies with an optional tail): what
  // remains is copied, up to the record's size, and the rest of it zeroed. Never fails the
  // reader; answers the bytes copied.
  template <class T>
  size_t record_prefix(T& out)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    std::memset(&out, 0, sizeof(T));
    if (m_failed)
      return 0;
    size_t n = remaining() < sizeof(T) ? remaining() : sizeof(T);
    if (n)  // an empty body may come without storage
      std::memcpy(&out, m_data + m_pos, n);
    m_pos += n;
    return n;
  }
  // A text field of `field` bytes: copied into out (of out_size bytes) up to its first zero or
  // the field's end, always terminated, and cut before a double-byte character that would not
  // fit whole. The position moves past the whole field; the field must fit in the input.
  bool text(size_t field, char* out, size_t out_size)
  {
    if (out && out_size)
      out[0] = 0;
    const uint8_t* p = take(field);
    if (!p)
      return false;
    copy_text(p, field, out, out_size);
    return true;
  }

  // Reads at an offset from the start of the input; they leave the position alone but fail the
  // reader as sequential reads do.
  uint32_t u32_at(size_t offset) { return uint32_t(le(at(offset, 4), 4)); }
  int32_t i32_at(size_t offset) { return int32_t(u32_at(offset)); }
  uint16_t u16_at(size_t offset) { return uint16_t(le(at(offset, 2), 2)); }
  uint8_t u8_at(size_t offset) { return uint8_t(le(at(offset, 1), 1)); }
  template <class T>
  bool record_at(size_t offset, T& out)
  {
    static_assert(std::is_trivially_copyable_v<T>);
    const uint8_t* p = at(offset, sizeof(T));
    if (!p) {
      std::memset(&out, 0, sizeof(T));
      return false;
    }
    std::memcpy(&out, p, sizeof(T));
    return true;
  }
  bool text_at(size_t offset, size_t field, char* out, size_t out_size)
  {
    if (out && out_size)
      out[0] = 0;
    const uint8_t* p = at(offset, field);
    if (!p)
      return false;
    copy_text(p, field, out, out_size);
    return true;
  }

  // A reader over the next n bytes, which this one steps past; a failed reader when they do
  // not fit.
  Reader sub(size_t n)
  {
    const uint8_t* p = take(n);
    Reader r(p, p ? n : 0);
    if (!p)
      r.m_failed = true;
    return r;
  }

  // Copies a text of at most n bytes (up to its first zero), terminated, into out, cutting
  // before a double-byte character that would not fit whole. Answers the bytes copied.
  static size_t copy_text(const void* src, size_t n, char* out, size_t out_size)
  {
    if (!out || !out_size)
      return 0;
    const uint8_t* p = static_cast<const uint8_t*>(src);
    size_t len = 0;
    while (p && len < n && p[len])
      len++;
    if (len > out_size - 1)
      len = out_size - 1;
    size_t keep = 0;
    while (keep < len) {
      size_t step = is_gbk_lead_byte(p[keep]) ? 2 : 1;
      if (keep + step > len)
        break;
      keep += step;
    }
    if (keep)
      std::memcpy(out, p, keep);
    out[keep] = 0;
    return keep;
  }

private:
  const uint8_t* at(size_t offset, size_t n)
  {
    if (m_failed || !has(offset, n)) {
      m_failed = true;
      return nullptr;
    }
    return m_data + offset;
  }
  static uint64_t le(const uint8_t* p, int n)
  {
    uint64_t v = 0;
    if (p)
      for (int i = n - 1; i >= 0; i--)
        v = (v << 8) | p[i];
    return v;
  }

  const uint8_t* m_data = nullptr;
  size_t m_size = 0;
  size_t m_pos = 0;
  bool m_failed = false;
};

}  // namespace plat
