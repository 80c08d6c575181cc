// The key of the browser views' host list (the hall's Share\advert\domain.dat: 64-byte records,
// each one host name zero-padded and enciphered with AES-128 in ECB mode). The hall writes the
// file and the browser views read it, so both take the key from here: the setting named below
// (32 hexadecimal digits in the environment) or this default. The key is never logged.
#pragma once

#include <cstdint>

#define VRAK_HOST_LIST_KEY_BYTES 16
#define VRAK_HOST_LIST_RECORD_BYTES 64
inline constexpr uint8_t kDefaultHostListKey[VRAK_HOST_LIST_KEY_BYTES] = {'v', 'r', 'a', 'k', '-', 'h', 'o', 's',
                                                                          't', '-', 'l', 'i', 's', 't', '-', '1'};
#define VRAK_HOST_LIST_KEY_ENV "VRAK_HOST_LIST_KEY"
