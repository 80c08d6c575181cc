// The Windows C runtime's extras, under their runtime names, for code written against that
// runtime: path splitting, case-insensitive compares, number formatting, Windows-path file
// calls, thread starts and the seconds clock. glibc's own functions are used where the names
// are the same (strlen, sprintf, fopen on host paths …).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "win/base.h"

#ifndef __stdcall
#define __stdcall
#endif
#ifndef __cdecl
#define __cdecl
#endif

#define _MAX_PATH 260
#define _MAX_DRIVE 3
#define _MAX_DIR 256
#define _MAX_FNAME 256
#define _MAX_EXT 256

// Splits a path into drive ("C:"), folder (up to and with the last '\' or '/'), name and
// extension (from the last '.', with it). Any output may be NULL; each must hold its _MAX_ size.
// GBK-aware: a trail byte 0x5C is no separator.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);
// Joins the parts, adding ':' after a drive, '\' after a folder that lacks one and '.' before
// an extension that lacks one. The output must hold _MAX_PATH bytes.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

int _stricmp(const char* a, const char* b);  // ASCII case ignored
int _strnicmp(const char* a, const char* b, size_t n);
int _mbscmp(const unsigned char* a, const unsigned char* b);  // GBK order equals byte order
// ASCII letters only; both bytes of a GBK character are left alone.
char* _strlwr(char* s);
char* _strupr(char* s);
char* _strdup(const char* s);

// Radix 2..36; the buffer must hold the digits, a sign and the terminator (33 bytes suffice).
char* _itoa(int value, char* buffer, int radix);
char* _ltoa(long value, char* buffer, int radix);
char* _ultoa(unsigned long value, char* buffer, int radix);
char* _i64toa(int64_t value, char* buffer, int radix);
int64_t _atoi64(const char* s);

// As the runtime: -1 when the text did not fit in count bytes. Unlike the runtime, the output is
// always terminated within the count (count > 0), so a cut text never runs on.
int _snprintf(char* buffer, size_t count, const char* format, ...) __attribute__((format(printf, 3, 4)));
int _vsnprintf(char* buffer, size_t count, const char* format, va_list args);

// File calls on Windows paths (mapped by plat/path.h). _access modes: 0 exists, 2 write, 4 read, 6 both.
int _access(const char* path, int mode);
int _mkdir(const char* path);
int _rmdir(const char* path);
int _unlink(const char* path);
int _rename(const char* from, const char* to);

#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
// fopen of a Windows path; the sharing flag is accepted and not enforced. fopen itself keeps
// glibc's meaning (a host path); code that opens Windows paths calls _fsopen or plat::fopen.
FILE* _fsopen(const char* path, const char* mode, int shflag);

// Thread starts of the runtime, on CreateThread: the answer is the thread's HANDLE, 0 on failure.
typedef unsigned(__stdcall* _beginthreadex_proc_type)(void*);
uintptr_t _beginthreadex(void* security, unsigned stack_size, _beginthreadex_proc_type start_address, void* arglist,
                         unsigned initflag, unsigned* thrdaddr);
void _endthreadex(unsigned retval);

// Seconds since 1970 (UTC) on the plat clock. Code that would call time() calls this.
typedef int64_t __time64_t;
__time64_t _time64(__time64_t* timer);

#ifndef _countof
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
#endif
