// Any bytes as a ".pps" file: the decoder reads only inside them and frees what it made.
#include <cstddef>
#include <cstdint>

#include "engine/Pps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  EngineImage image{};
  if (DecodePps(data, (DWORD)size, &image))
    FreeEngineImage(&image);
  return 0;
}
