// The hall's allow list of web hosts as the hall writes it, for the browser tests: zero-padded
// 64-byte host records, each enciphered alone with the host-list key, and any trailing bytes.
#pragma once

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "net/COskCipher.h"
#include "net/OskUtil.h"

namespace testutil {

inline bool write_allow_list(const std::string& path, const std::vector<std::string>& hosts,
                             const std::string& tail = "")
{
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  BYTE key[16];
  GetHostListKey(key);
  FILE* f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  bool ok = true;
  for (const std::string& host : hosts) {
    BYTE plain[64] = {};
    memcpy(plain, host.data(), host.size() < 64 ? host.size() : 64);
    BYTE coded[80];
    int length = 0;
    ok = ok && COskCipher::Process(key, 128, plain, 64, coded, &length, OSK_CIPHER_AES | OSK_CODEC_ENCODE) == 1;
    fwrite(coded, 1, 64, f);  // the filler block after whole blocks is not part of a record
  }
  fwrite(tail.data(), 1, tail.size(), f);
  fclose(f);
  return ok;
}

}  // namespace testutil
