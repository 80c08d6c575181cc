// Hook by which the resource module gives the class library its string table.
#pragma once

#include "win/base.h"

namespace plat {

// Copies the string resource id into buffer (at most size - 1 bytes and a terminator) and
// answers its length, or 0 when there is no such string.
using StringResourceLoader = int (*)(UINT id, char* buffer, int size);

void set_string_resource_loader(StringResourceLoader loader);
StringResourceLoader string_resource_loader();

}  // namespace plat
