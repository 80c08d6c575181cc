// Tokens for pointers that travel in 32-bit fields: a record word sent to another process and
// back, a message parameter that a peer reads as 32 bits. The pointer itself does not fit in
// 32 bits on this host, so the sender registers it and sends the token; whoever gets the token
// back turns it into the pointer again, and an unknown token gives NULL instead of a wild
// pointer. Tokens are never 0 and fit in 31 bits; the same pointer keeps its token until it is
// released. Thread-safe.
#pragma once

#include "win/base.h"

namespace plat {

DWORD token_for_pointer(void* pointer);  // 0 for NULL or when the table is full
void* pointer_for_token(DWORD token);    // NULL when the token is not registered
void release_token(DWORD token);

}  // namespace plat
