// Where system playback takes a sound's bytes from: a file (a Windows path) or a "sound"
// resource of the program.
#pragma once

#include <string>
#include <vector>

#include "win/base.h"

namespace plat::sound {

// The whole file; false when it cannot be opened, is no regular file or is larger than 64 MiB.
bool read_sound_file(LPCSTR pszPath, std::vector<unsigned char>& out);
// The bytes of the resource of type "sound" with that name (a text or MAKEINTRESOURCE).
bool read_sound_resource(HMODULE hmod, LPCSTR pszName, std::vector<unsigned char>& out);
// The name as the record shows it: the text, or "#id".
std::string resource_name(LPCSTR pszName);

}  // namespace plat::sound
