/*
 * Keeps each thread's last error code, which starts at 0.
 */
#include "win/kernel.h"

namespace {
thread_local DWORD t_last_error = 0;
}

DWORD WINAPI GetLastError() { return t_last_error; }

void WINAPI SetLastError(DWORD dwErrCode) { t_last_error = dwErrCode; }
