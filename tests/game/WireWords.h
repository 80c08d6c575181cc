// Bytes of the wire for the game's tests: a list of 32-bit words, the word at a byte offset,
// and a record's bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "win/base.h"

namespace gametest {

inline std::vector<BYTE> ints(std::initializer_list<int32_t> words)
{
  std::vector<BYTE> v(words.size() * 4);
  size_t i = 0;
  for (int32_t w : words) {
    std::memcpy(&v[i], &w, 4);
    i += 4;
  }
  return v;
}

// The word at the offset; 0 past the end.
inline int32_t word(const std::vector<BYTE>& data, size_t offset)
{
  int32_t v = 0;
  if (offset + 4 <= data.size())
    std::memcpy(&v, &data[offset], 4);
  return v;
}

template <typename T>
std::vector<BYTE> bytes(const T& record)
{
  std::vector<BYTE> v(sizeof record);
  std::memcpy(v.data(), &record, sizeof record);
  return v;
}

}  // namespace gametest
