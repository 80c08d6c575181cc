/*
 * Implements the Win32 critical section calls on a recursive pthread mutex built inside the
 * structure's own Opaque bytes. Initialisation must come before entering, and deletion destroys
 * the mutex and clears the Initialized mark. Whichever thread holds the mutex maintains the
 * recursion count and owner.
 */
#include <new>
#include <pthread.h>
#include <unistd.h>

#include "win/kernel.h"

namespace {

static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION::Opaque));
static_assert(alignof(pthread_mutex_t) <= 8);

pthread_mutex_t* mutex_of(LPCRITICAL_SECTION cs) { return reinterpret_cast<pthread_mutex_t*>(cs->Opaque); }

}  // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  // A free section holds -1 and each successful entry adds one, so two nested entries give 1.
  lpCriticalSection->LockCount = -1;
  lpCriticalSection->RecursionCount = 0;
  lpCriticalSection->OwningThread = 0;
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(new (lpCriticalSection->Opaque) pthread_mutex_t, &attributes);
  pthread_mutexattr_destroy(&attributes);
  lpCriticalSection->Initialized = 1;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD)
{
  InitializeCriticalSection(lpCriticalSection);
  return TRUE;
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  if (lpCriticalSection->Initialized != 1)
    return;
  pthread_mutex_destroy(mutex_of(lpCriticalSection));
  lpCriticalSection->Initialized = 0;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  pthread_mutex_lock(mutex_of(lpCriticalSection));
  // Changed only with the mutex held, so plain arithmetic is enough; a nested entry leaves the
  // owner as it is.
  if (++lpCriticalSection->RecursionCount == 1)
    lpCriticalSection->OwningThread = DWORD(gettid());
  __atomic_add_fetch(&lpCriticalSection->LockCount, 1, __ATOMIC_RELAXED);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  if (pthread_mutex_trylock(mutex_of(lpCriticalSection)) != 0)
    return FALSE;
  if (++lpCriticalSection->RecursionCount == 1)
    lpCriticalSection->OwningThread = DWORD(gettid());
  __atomic_add_fetch(&lpCriticalSection->LockCount, 1, __ATOMIC_RELAXED);
  return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection)
{
  __atomic_sub_fetch(&lpCriticalSection->LockCount, 1, __ATOMIC_RELAXED);
  // The owner is cleared before the unlock, because afterwards another thread may already have
  // stored its own id.
  if (--lpCriticalSection->RecursionCount == 0)
    lpCriticalSection->OwningThread = 0;
  pthread_mutex_unlock(mutex_of(lpCriticalSection));
}
