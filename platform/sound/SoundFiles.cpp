/*
 * Reads a sound's bytes whole into the caller's vector, from a regular file or from a program
 * resource.
 */
#include "SoundFiles.h"

#include <sys/stat.h>

#include <cstdio>

#include "plat/path.h"
#include "win/kernel.h"

namespace plat::sound {

bool read_sound_file(LPCSTR pszPath, std::vector<unsigned char>& out)
{
  const std::string host = plat::host_path(pszPath);
  struct stat st;
  if (host.empty() || stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (64 << 20))
    return false;
  FILE* f = std::fopen(host.c_str(), "rb");
  if (!f)
    return false;
  out.resize((size_t)st.st_size);
  const size_t n = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
  std::fclose(f);
  // Trims to what was really read, so a short read yields a shorter sound, and an empty file or
  // failed read returns false.
  out.resize(n);
  return !out.empty();
}

bool read_sound_resource(HMODULE hmod, LPCSTR pszName, std::vector<unsigned char>& out)
{
  HRSRC hInfo = FindResourceA(hmod, pszName, "sound");
  if (!hInfo)
    return false;
  HGLOBAL hData = LoadResource(hmod, hInfo);
  const unsigned char* p = hData ? (const unsigned char*)LockResource(hData) : nullptr;
  const DWORD n = SizeofResource(hmod, hInfo);
  if (!p || n == 0)
    return false;
  // Copies the bytes, so the caller's vector does not depend on the resource.
  out.assign(p, p + n);
  return true;
}

std::string resource_name(LPCSTR pszName)
{
  // A numeric id is no pointer and must not be read as text; id 101 becomes "#101".
  if (IS_INTRESOURCE(pszName))
    return "#" + std::to_string((unsigned)(ULONG_PTR)pszName);
  return pszName;
}

}  // namespace plat::sound
