// The token table for pointers that travel in 32-bit fields.
#include <mutex>
#include <unordered_map>

#include "plat/tokens.h"

namespace plat {

namespace {

// Hands out tokens from 1 to 0x7FFFFFFF for non-null pointers and turns a token back into its
// pointer until release_token drops the pair. The two maps mirror each other, so both change
// together under the table's mutex. A pointer that already has a token gets the same one again.
struct TokenTable {
  std::mutex mutex;
  std::unordered_map<DWORD, void*> pointers;
  std::unordered_map<void*, DWORD> tokens;
  DWORD next = 1;
};

TokenTable& table()
{
  static TokenTable* tokens = new TokenTable;  // never destroyed: used until the process ends
  return *tokens;
}

}  // namespace

DWORD token_for_pointer(void* pointer)
{
  if (!pointer)
    return 0;
  auto& t = table();
  std::lock_guard lock(t.mutex);
  if (auto it = t.tokens.find(pointer); it != t.tokens.end())
    return it->second;
  for (DWORD tries = 0; tries < 0x7FFFFFFF; ++tries) {
    DWORD token = t.next;
    // After 0x7FFFFFFF comes 1, so 0 stays free to mean no pointer.
    t.next = t.next >= 0x7FFFFFFF ? 1 : t.next + 1;
    if (!t.pointers.contains(token)) {
      t.pointers.emplace(token, pointer);
      t.tokens.emplace(pointer, token);
      return token;
    }
  }
  return 0;
}

void* pointer_for_token(DWORD token)
{
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.pointers.find(token);
  return it == t.pointers.end() ? nullptr : it->second;
}

void release_token(DWORD token)
{
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.pointers.find(token);
  if (it == t.pointers.end())
    return;
  t.tokens.erase(it->second);
  t.pointers.erase(it);
}

}  // namespace plat
