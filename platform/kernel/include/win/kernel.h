// The Win32 kernel services of the platform layer: errors, threads, events and waits, critical
// sections, interlocked counters, time, files and paths, profile (ini) files, processes, the
// shell's "open", modules and resources, the registry's few values, the version and the IP helper
// and RPC calls that identify the machine.
//
// Every call that can fail reports it the Windows way: FALSE, NULL, INVALID_HANDLE_VALUE or
// WAIT_FAILED, with the reason in GetLastError. Paths are Windows paths in GBK; the kernel maps
// them to the host (plat/path.h). Time comes from the one replaceable clock (plat/clock.h).
// The "A" functions are the real ones; the plain names are inline forwards, not macros, so that
// class members with the same names (CFileFind::FindNextFile) stay untouched.
#pragma once

#include <cstdarg>

#include "win/base.h"

// ---- Errors -------------------------------------------------------------------------------
DWORD WINAPI GetLastError();
void WINAPI SetLastError(DWORD dwErrCode);

// Message texts: FORMAT_MESSAGE_FROM_SYSTEM knows the texts of the common system and socket
// error codes (in GBK, ending in "\r\n" as the system's do); FORMAT_MESSAGE_FROM_STRING formats
// lpSource. Inserts %1 to %99 take strings, or the printf form in %n!fmt!, from Arguments (a
// va_list*, or with FORMAT_MESSAGE_ARGUMENT_ARRAY a DWORD_PTR array); %n is a line break, %% a
// percent sign and %0 ends the text. With FORMAT_MESSAGE_ALLOCATE_BUFFER lpBuffer receives a
// LocalAlloc'd text that the caller gives back with LocalFree. Message tables of modules are
// not kept (FORMAT_MESSAGE_FROM_HMODULE fails). The answer is the text's length, 0 on failure.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, va_list* Arguments);
inline DWORD FormatMessage(DWORD flags, LPCVOID source, DWORD id, DWORD language, LPSTR buffer, DWORD size,
                           va_list* arguments)
{
  return FormatMessageA(flags, source, id, language, buffer, size, arguments);
}

// Local memory: fixed blocks only (the handle is the pointer).
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes);
HLOCAL WINAPI LocalFree(HLOCAL hMem);  // NULL on success

#define NO_ERROR 0L
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_PROTECT 19L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_LOCK_VIOLATION 33L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NO_DATA 232L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_NOT_FOUND 1168L
#define ERROR_TIMEOUT 1460L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L

// ---- Handles, threads, events and waits ---------------------------------------------------
typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef DWORD(WINAPI* PTHREAD_START_ROUTINE)(LPVOID lpThreadParameter);
typedef PTHREAD_START_ROUTINE LPTHREAD_START_ROUTINE;

#define CREATE_SUSPENDED 0x00000004
#define STILL_ACTIVE 259
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_TIME_CRITICAL 15

#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED_0 0x00000080L
#define WAIT_TIMEOUT 258L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)
#define MAXIMUM_WAIT_OBJECTS 64

BOOL WINAPI CloseHandle(HANDLE hObject);

// The new thread's id is that of the host thread (gettid). Its handle is signalled when the
// thread function returns (or ExitThread is called); the exit code is the function's result.
HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId);
DWORD WINAPI ResumeThread(HANDLE hThread);
// Ends the calling thread: its handle becomes signalled with the code and the stack unwinds
// (destructors run). Only threads made by CreateThread/_beginthreadex may call it.
void WINAPI ExitThread(DWORD dwExitCode);
BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
// POSIX cannot end another thread safely. TerminateThread marks the thread ended at once: its
// handle becomes signalled, GetExitCodeThread answers the given code, and the thread is asked to
// stop (plat::terminate_requested() becomes true for it; message loops and kernel waits of that
// thread then give up). The host thread itself runs on until it returns; it is detached.
BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode);
BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority);  // accepted, no effect
int WINAPI GetThreadPriority(HANDLE hThread);
DWORD WINAPI GetCurrentThreadId();
DWORD WINAPI GetCurrentProcessId();
// The pseudo handle (HANDLE)-1 that stands for the calling process.
HANDLE WINAPI GetCurrentProcess();
void WINAPI Sleep(DWORD dwMilliseconds);

// Events are local to the process; a name is accepted and ignored.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName);
inline HANDLE CreateEvent(LPSECURITY_ATTRIBUTES sa, BOOL manual, BOOL initial, LPCSTR name)
{
  return CreateEventA(sa, manual, initial, name);
}
BOOL WINAPI SetEvent(HANDLE hEvent);
BOOL WINAPI ResetEvent(HANDLE hEvent);

// Waitable handles: events, threads, processes. Time-outs are measured on the plat clock.
DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds);

// ---- Critical sections and interlocked counters ------------------------------------------
// A recursive lock held in the caller's own storage. The fields follow the Windows record's
// meaning; the lock itself lives in the opaque words.
typedef struct _RTL_CRITICAL_SECTION {
  LONG LockCount;
  LONG RecursionCount;
  DWORD OwningThread;
  LONG Initialized;
  alignas(8) unsigned char Opaque[48];
} CRITICAL_SECTION, *LPCRITICAL_SECTION, *PCRITICAL_SECTION;

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount);
void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection);
void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection);

// Full barriers, as on Windows. The results are the new value (Increment, Decrement) or the
// value before (Exchange, ExchangeAdd, CompareExchange).
inline LONG InterlockedIncrement(LONG volatile* p) { return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedDecrement(LONG volatile* p) { return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchange(LONG volatile* p, LONG v) { return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) { return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST); }
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand)
{
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}
inline PVOID InterlockedExchangePointer(PVOID volatile* p, PVOID v)
{
  return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline PVOID InterlockedCompareExchangePointer(PVOID volatile* p, PVOID exchange, PVOID comparand)
{
  __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

// ---- Time -----------------------------------------------------------------------------------
DWORD WINAPI GetTickCount();  // milliseconds of the plat clock, wrapping at 2^32
ULONGLONG WINAPI GetTickCount64();
void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime);   // host time zone (TZ)
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime);  // UTC
void WINAPI GetSystemTimeAsFileTime(LPFILETIME lpSystemTimeAsFileTime);
BOOL WINAPI FileTimeToSystemTime(const FILETIME* lpFileTime, LPSYSTEMTIME lpSystemTime);
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* lpSystemTime, LPFILETIME lpFileTime);
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME* lpFileTime, LPFILETIME lpLocalFileTime);
BOOL WINAPI LocalFileTimeToFileTime(const FILETIME* lpLocalFileTime, LPFILETIME lpFileTime);

// ---- Files ----------------------------------------------------------------------------------
#define GENERIC_READ 0x80000000
#define GENERIC_WRITE 0x40000000
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define FILE_SHARE_DELETE 0x00000004
#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_SYSTEM 0x00000004
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)
#define INVALID_SET_FILE_POINTER ((DWORD)-1)
#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

// Sharing modes are accepted and not enforced (the host has no mandatory locks). Overlapped
// reads and writes are not offered: a non-null OVERLAPPED fails with ERROR_INVALID_PARAMETER.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
inline HANDLE CreateFile(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                         DWORD flags, HANDLE templ)
{
  return CreateFileA(name, access, share, sa, disposition, flags, templ);
}
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped);
DWORD WINAPI SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod);
BOOL WINAPI SetEndOfFile(HANDLE hFile);
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI FlushFileBuffers(HANDLE hFile);
BOOL WINAPI GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime,
                        LPFILETIME lpLastWriteTime);

BOOL WINAPI DeleteFileA(LPCSTR lpFileName);
inline BOOL DeleteFile(LPCSTR name) { return DeleteFileA(name); }
// Fails with ERROR_ALREADY_EXISTS when the target exists, as on Windows.
BOOL WINAPI MoveFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName);
inline BOOL MoveFile(LPCSTR from, LPCSTR to) { return MoveFileA(from, to); }
BOOL WINAPI CopyFileA(LPCSTR lpExistingFileName, LPCSTR lpNewFileName, BOOL bFailIfExists);
inline BOOL CopyFile(LPCSTR from, LPCSTR to, BOOL fail_if_exists) { return CopyFileA(from, to, fail_if_exists); }
BOOL WINAPI CreateDirectoryA(LPCSTR lpPathName, LPSECURITY_ATTRIBUTES lpSecurityAttributes);
inline BOOL CreateDirectory(LPCSTR path, LPSECURITY_ATTRIBUTES sa) { return CreateDirectoryA(path, sa); }
BOOL WINAPI RemoveDirectoryA(LPCSTR lpPathName);
inline BOOL RemoveDirectory(LPCSTR path) { return RemoveDirectoryA(path); }
// FILE_ATTRIBUTE_DIRECTORY, READONLY (no write permission for us), HIDDEN (a leading '.'),
// else ARCHIVE; INVALID_FILE_ATTRIBUTES when nothing matches.
DWORD WINAPI GetFileAttributesA(LPCSTR lpFileName);
inline DWORD GetFileAttributes(LPCSTR name) { return GetFileAttributesA(name); }
// The host's temporary folder in Windows form, ending in '\'.
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
inline DWORD GetTempPath(DWORD size, LPSTR buffer) { return GetTempPathA(size, buffer); }

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef PWIN32_FIND_DATAA PWIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;

// The pattern's last component may hold '*' and '?' (matched ignoring ASCII case, "*.*" matches
// every name); names come back in GBK and sorted. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND
// when nothing matches, ERROR_PATH_NOT_FOUND when the folder does not exist.
HANDLE WINAPI FindFirstFileA(LPCSTR lpFileName, LPWIN32_FIND_DATAA lpFindFileData);
inline HANDLE FindFirstFile(LPCSTR pattern, LPWIN32_FIND_DATAA data) { return FindFirstFileA(pattern, data); }
BOOL WINAPI FindNextFileA(HANDLE hFindFile, LPWIN32_FIND_DATAA lpFindFileData);  // ERROR_NO_MORE_FILES at the end
inline BOOL FindNextFile(HANDLE h, LPWIN32_FIND_DATAA data) { return FindNextFileA(h, data); }
BOOL WINAPI FindClose(HANDLE hFindFile);

// ---- Profile (ini) files ------------------------------------------------------------------
// Sections and keys match ignoring ASCII case; values are bytes (GBK). A relative file name
// (no folder) is looked up in the Windows folder, as on Windows.
DWORD WINAPI GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                                      DWORD nSize, LPCSTR lpFileName);
inline DWORD GetPrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR def, LPSTR out, DWORD size, LPCSTR file)
{
  return GetPrivateProfileStringA(app, key, def, out, size, file);
}
UINT WINAPI GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName);
inline UINT GetPrivateProfileInt(LPCSTR app, LPCSTR key, INT def, LPCSTR file)
{
  return GetPrivateProfileIntA(app, key, def, file);
}
// A null key deletes the section, a null value deletes the key. The file is replaced whole
// (temporary file, then rename), so a reader never sees half of it.
BOOL WINAPI WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName);
inline BOOL WritePrivateProfileString(LPCSTR app, LPCSTR key, LPCSTR value, LPCSTR file)
{
  return WritePrivateProfileStringA(app, key, value, file);
}
// The section's lines "key=value", each zero-terminated, the list ending in a second zero.
DWORD WINAPI GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName);
inline DWORD GetPrivateProfileSection(LPCSTR app, LPSTR out, DWORD size, LPCSTR file)
{
  return GetPrivateProfileSectionA(app, out, size, file);
}

// ---- Program, system folder, processes, shell --------------------------------------------
// The program's own file in Windows form ("\home\me\vrak\vrak"); with VRAK_HOME set, its file
// name inside that folder. Only the program itself (hModule NULL or GetModuleHandle(NULL)).
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
inline DWORD GetModuleFileName(HMODULE m, LPSTR out, DWORD size) { return GetModuleFileNameA(m, out, size); }
// NULL gives the program's own instance handle; a loaded library's name gives its handle.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
inline HMODULE GetModuleHandle(LPCSTR name) { return GetModuleHandleA(name); }
// The folder named by VRAK_SYSTEM_DIR (default ~/.local/share/vrak/system), Windows form, no
// trailing '\'. The Windows folder is its parent folder.
UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize);
inline UINT GetSystemDirectory(LPSTR out, UINT size) { return GetSystemDirectoryA(out, size); }
UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
inline UINT GetWindowsDirectory(LPSTR out, UINT size) { return GetWindowsDirectoryA(out, size); }
// The arguments the program was started with, without the program's own name: each argument
// as CreateProcess would need it to split it back (quoted when it holds a blank or a quote),
// joined by blanks. An argument "1|host|2" thus comes back as 1|host|2. See plat/process.h.
LPSTR WINAPI GetCommandLineA();
inline LPSTR GetCommandLine() { return GetCommandLineA(); }

#define STARTF_USESHOWWINDOW 0x00000001
#define NORMAL_PRIORITY_CLASS 0x00000020
#define CREATE_NEW_CONSOLE 0x00000010
#define DETACHED_PROCESS 0x00000008

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;
typedef LPSTARTUPINFOA LPSTARTUPINFO;

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *PPROCESS_INFORMATION, *LPPROCESS_INFORMATION;

// Starts a program with posix_spawn, never through a shell. The command line is split into
// arguments as the Windows C runtime splits it (blanks separate, "..." groups, \" is a quote).
// With an application name, the program is that file and every token of the command line is an
// argument, except a first token naming the same program, which is dropped; without one, the
// first token is the program. The program path is a Windows path (plat/path.h); a name without
// a folder is looked up on PATH. The process handle is signalled when the child ends; hThread
// is a second handle to the same end. The working folder is mapped too. Handles, environment
// and the show flag are not passed on.
BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES lpProcessAttributes,
                           LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles, DWORD dwCreationFlags,
                           LPVOID lpEnvironment, LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation);
inline BOOL CreateProcess(LPCSTR app, LPSTR cmd, LPSECURITY_ATTRIBUTES pa, LPSECURITY_ATTRIBUTES ta, BOOL inherit,
                          DWORD flags, LPVOID env, LPCSTR dir, LPSTARTUPINFOA si, LPPROCESS_INFORMATION pi)
{
  return CreateProcessA(app, cmd, pa, ta, inherit, flags, env, dir, si, pi);
}
BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);  // STILL_ACTIVE while it runs
void WINAPI ExitProcess(UINT uExitCode);

#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

// Only "open" (or a null verb) of an http:// or https:// address is carried out: xdg-open runs
// with the address as its one argument. Anything else (other schemes, files, programs such as
// "iexplore") answers SE_ERR_NOASSOC or SE_ERR_FNF. The answer is above 32 on success.
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd);
inline HINSTANCE ShellExecute(HWND hwnd, LPCSTR op, LPCSTR file, LPCSTR params, LPCSTR dir, INT show)
{
  return ShellExecuteA(hwnd, op, file, params, dir, show);
}

// ---- Modules --------------------------------------------------------------------------------
typedef INT_PTR(WINAPI* FARPROC)();
typedef FARPROC PROC;

// Built-in modules (plat/resources.h) answer first, by file name ignoring case ("ntdll.dll",
// "user32.dll", "RICHED20.DLL"). Otherwise "name.dll" loads libname.so, then name.so, then
// name.dll from the path's folder (the program folder when the name has none) with dlopen.
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
inline HMODULE LoadLibrary(LPCSTR name) { return LoadLibraryA(name); }
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);  // by name or MAKEINTRESOURCE ordinal
BOOL WINAPI FreeLibrary(HMODULE hLibModule);

// ---- Resources ------------------------------------------------------------------------------
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// Resources of the program (hModule NULL or its instance) come from the registry that the
// generated resource code fills (plat/resources.h). Names and types: ids (MAKEINTRESOURCE),
// "#123" or texts matched ignoring ASCII case.
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
inline HRSRC FindResource(HMODULE m, LPCSTR name, LPCSTR type) { return FindResourceA(m, name, type); }
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);  // read-only bytes that live as long as the process
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
BOOL WINAPI FreeResource(HGLOBAL hResData);

// ---- Global memory (clipboard and OLE storage blocks) -------------------------------------
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)
// Blocks are always addressed through a handle token (also for GMEM_FIXED); GlobalLock gives
// the bytes, which stay in place until GlobalReAlloc or GlobalFree.
HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes);
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags);
LPVOID WINAPI GlobalLock(HGLOBAL hMem);
BOOL WINAPI GlobalUnlock(HGLOBAL hMem);
SIZE_T WINAPI GlobalSize(HGLOBAL hMem);
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem);  // NULL on success

// ---- Strings and code pages ---------------------------------------------------------------
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008

// The ANSI code page is 936 (GBK): lead bytes are 0x81..0xFE.
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
UINT WINAPI GetACP();
// GBK (CP_ACP, 936) or UTF-8 (CP_UTF8) to and from WCHAR, which holds UTF-32 on this host.
// Counts are in characters of the target; -1 as the source length includes the terminator.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar, LPBOOL lpUsedDefaultChar);

// lstrcpyn copies at most n-1 bytes and always terminates (n > 0); lstrcmpi ignores ASCII case.
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength);
inline LPSTR lstrcpyn(LPSTR to, LPCSTR from, int n) { return lstrcpynA(to, from, n); }
int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2);
inline int lstrcmpi(LPCSTR a, LPCSTR b) { return lstrcmpiA(a, b); }
int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2);
inline int lstrcmp(LPCSTR a, LPCSTR b) { return lstrcmpA(a, b); }
int WINAPI lstrlenA(LPCSTR lpString);  // 0 for NULL
inline int lstrlen(LPCSTR s) { return lstrlenA(s); }
LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2);
inline LPSTR lstrcpy(LPSTR to, LPCSTR from) { return lstrcpyA(to, from); }
LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2);
inline LPSTR lstrcat(LPSTR to, LPCSTR from) { return lstrcatA(to, from); }

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator);  // rounded; -1 on a zero divisor
void WINAPI OutputDebugStringA(LPCSTR lpOutputString);             // to stderr when VRAK_DEBUG is set
inline void OutputDebugString(LPCSTR s) { OutputDebugStringA(s); }

// ---- Registry (read-only, the few values the client reads) --------------------------------
typedef DWORD ACCESS_MASK;
typedef ACCESS_MASK REGSAM;
#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F
#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

// The registry holds HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\ProductOptions with
// ProductType = "WINNT" (a workstation); other keys answer ERROR_FILE_NOT_FOUND, and a request
// for write access ERROR_ACCESS_DENIED. Results are error codes, not GetLastError.
LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult);
inline LONG RegOpenKeyEx(HKEY key, LPCSTR sub, DWORD options, REGSAM sam, PHKEY out)
{
  return RegOpenKeyExA(key, sub, options, sam, out);
}
// A too-small buffer gives ERROR_MORE_DATA with the needed size in *lpcbData; REG_SZ data
// include the terminator.
LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData);
inline LONG RegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
  return RegQueryValueExA(key, name, reserved, type, data, size);
}
LONG WINAPI RegCloseKey(HKEY hKey);

// ---- Version ------------------------------------------------------------------------------
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 0x0000001
#define VER_NT_DOMAIN_CONTROLLER 0x0000002
#define VER_NT_SERVER 0x0000003

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef LPOSVERSIONINFOA LPOSVERSIONINFO;

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;

// The record the native version call fills. Its text is in 16-bit units, as on Windows (WCHAR
// is 32 bits here), so the record keeps its 276 bytes.
typedef struct _OSVERSIONINFOW {
  ULONG dwOSVersionInfoSize;
  ULONG dwMajorVersion;
  ULONG dwMinorVersion;
  ULONG dwBuildNumber;
  ULONG dwPlatformId;
  uint16_t szCSDVersion[128];
} RTL_OSVERSIONINFOW, *PRTL_OSVERSIONINFOW, OSVERSIONINFOW, *LPOSVERSIONINFOW;

typedef LONG NTSTATUS;
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#define STATUS_INVALID_PARAMETER ((NTSTATUS)0xC000000DL)

// A fixed NT-family version: 10.0, build 19045, workstation. The record's size word must be
// 148 (plain) or 156 (extended), else ERROR_INVALID_PARAMETER.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);
inline BOOL GetVersionEx(LPOSVERSIONINFOA info) { return GetVersionExA(info); }
// Exported by the built-in "ntdll.dll" (looked up with GetProcAddress, as the client does);
// declared here so that tests may call it directly. The size word must be 276 or 284.
NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW lpVersionInformation);

static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);
static_assert(sizeof(RTL_OSVERSIONINFOW) == 276);

// ---- IP helper ----------------------------------------------------------------------------
#define MAX_ADAPTER_DESCRIPTION_LENGTH 128
#define MAX_ADAPTER_NAME_LENGTH 256
#define MAX_ADAPTER_ADDRESS_LENGTH 8
#define MIB_IF_TYPE_OTHER 1
#define MIB_IF_TYPE_ETHERNET 6
#define MIB_IF_TYPE_PPP 23
#define MIB_IF_TYPE_LOOPBACK 24
#define IF_TYPE_IEEE80211 71

typedef struct {
  char String[4 * 4];
} IP_ADDRESS_STRING, *PIP_ADDRESS_STRING, IP_MASK_STRING, *PIP_MASK_STRING;

typedef struct _IP_ADDR_STRING {
  struct _IP_ADDR_STRING* Next;
  IP_ADDRESS_STRING IpAddress;
  IP_MASK_STRING IpMask;
  DWORD Context;
} IP_ADDR_STRING, *PIP_ADDR_STRING;

typedef struct _IP_ADAPTER_INFO {
  struct _IP_ADAPTER_INFO* Next;
  DWORD ComboIndex;
  char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
  char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
  UINT AddressLength;
  BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
  DWORD Index;
  UINT Type;
  UINT DhcpEnabled;
  PIP_ADDR_STRING CurrentIpAddress;
  IP_ADDR_STRING IpAddressList;
  IP_ADDR_STRING GatewayList;
  IP_ADDR_STRING DhcpServer;
  BOOL HaveWins;
  IP_ADDR_STRING PrimaryWinsServer;
  IP_ADDR_STRING SecondaryWinsServer;
  int64_t LeaseObtained;
  int64_t LeaseExpires;
} IP_ADAPTER_INFO, *PIP_ADAPTER_INFO;

// The host's network interfaces: those with a 6-byte hardware address of the Ethernet kind
// (ARPHRD_ETHER: wired and wireless) are MIB_IF_TYPE_ETHERNET, loopback is
// MIB_IF_TYPE_LOOPBACK and is left out, as on Windows. ERROR_BUFFER_OVERFLOW with the needed
// size when *pOutBufLen is too small (also for a null buffer); ERROR_NO_DATA when there is none.
DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer);

// ---- RPC ----------------------------------------------------------------------------------
typedef LONG RPC_STATUS;
#define RPC_S_OK 0
#define RPC_S_UUID_LOCAL_ONLY 1824
#define RPC_S_UUID_NO_ADDRESS 1739

// 16 random bytes from the host's random source, shaped as a version-4 UUID.
RPC_STATUS WINAPI UuidCreate(UUID* Uuid);
