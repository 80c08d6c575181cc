// LoadString over the RT_STRING blocks of the program's resources, and the hook that gives the
// class library's CString::LoadString the same source.
#include <cstring>

#include "DialogTemplate.h"
#include "plat/afx_resources.h"
#include "plat/controls.h"
#include "plat/text.h"
#include "win/kernel.h"

namespace plat::controls {

// The string of `id` in GBK; false when its block or entry is missing or malformed.
bool find_string_resource(HINSTANCE instance, UINT id, std::string* out)
{
  HRSRC found = FindResourceA(instance, MAKEINTRESOURCEA((id >> 4) + 1), RT_STRING);
  if (!found)
    return false;
  const void* bytes = LockResource(LoadResource(instance, found));
  DWORD size = SizeofResource(instance, found);
  if (!bytes)
    return false;
  plat::Reader r(bytes, size_t(size));
  for (UINT i = 0; i < (id & 15); ++i) {
    WORD length = r.u16();
    r.skip(size_t(length) * 2);
  }
  WORD length = r.u16();
  if (!r.ok() || length == 0)
    return false;
  std::u16string text;
  for (WORD i = 0; i < length && r.ok(); ++i)
    text.push_back(char16_t(r.u16()));
  if (!r.ok())
    return false;
  *out = utf16_to_gbk(text);
  return true;
}

// Copies at most size - 1 bytes, cut on a character boundary.
int copy_gbk_bounded(const std::string& text, char* buffer, int size)
{
  if (!buffer || size <= 0)
    return 0;
  size_t limit = size_t(size - 1);
  size_t i = 0;
  while (i < text.size()) {
    size_t step = is_gbk_lead_byte(BYTE(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + step > limit)
      break;
    i += step;
  }
  memcpy(buffer, text.data(), i);
  buffer[i] = 0;
  return int(i);
}

int load_string_for_class_library(UINT id, char* buffer, int size)
{
  std::string text;
  if (!find_string_resource(nullptr, id, &text))
    return 0;
  return copy_gbk_bounded(text, buffer, size);
}

void wire_string_loader()
{
  if (!plat::string_resource_loader())
    plat::set_string_resource_loader(&load_string_for_class_library);
}

}  // namespace plat::controls

int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax)
{
  if (!lpBuffer || cchBufferMax <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string text;
  if (!plat::controls::find_string_resource(hInstance, uID, &text)) {
    lpBuffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  return plat::controls::copy_gbk_bounded(text, lpBuffer, cchBufferMax);
}
