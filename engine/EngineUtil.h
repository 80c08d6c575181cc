// The engine's plain functions over NUL-terminated GBK strings: its own log line, the last-error
// box, the program folder and paths beside the program, whole-file reading, suffix and base-name
// helpers, a file-existence test, and the three string hashes that key the resource registry.
// Only the two path buffers keep state; nothing locks. Paths are Windows paths ('\'), mapped to
// the host's files by the kernel.
#pragma once

#include "win/base.h"

// Appends "yyyy/mm/dd     hh:mm:ss      message\r\n" to GameYYYYMMDD.log in the program folder,
// the daily file that the process log named "Game" writes too. A longer message than 1023 bytes
// is cut; a file that cannot be opened loses the line.
void WriteLogLine(LPCSTR pszFormat, ...);

// A box "<what> 由于以下错误而失败: <system text>" for the thread's last error.
void ShowLastErrorBox(LPCSTR pszWhat);

// The program folder with its trailing backslash; filled on the first call.
LPCSTR GetProgramFolder();
// The program folder followed by the relative path, in one static buffer that the next call
// overwrites.
LPCSTR MakeProgramPath(LPCSTR pszRelative);

// The whole file plus a terminating zero (the caller deletes it with delete[]), its length in
// *pnLength; NULL when the path is empty, names no regular file, or cannot be read whole. Every
// '/' of the path becomes '\' in place.
BYTE* ReadWholeFile(LPSTR pszPath, DWORD* pnLength);

// Lower-cases A to Z, stepping over double-byte characters whole.
void LowerAsciiInPlace(LPSTR pszText);
// The extension with its dot, lower-cased, into a 260-byte buffer (empty when there is none).
LPSTR GetExtensionLower(LPCSTR pszPath, LPSTR pszOut);
// The file name without folder and extension, into a buffer of at least 260 bytes.
LPSTR GetBaseName(LPCSTR pszPath, LPSTR pszOut);

// TRUE when the system's first-file search finds a match (folders and patterns count).
BOOL FileExists(LPCSTR pszPath);
BOOL ProgramFileExists(LPCSTR pszRelative);

// Hashes of the text up to its terminator: h*31+c over unsigned bytes (32 bits); the JS and RS
// hashes over sign-extended bytes, top bit cleared.
DWORD HashH31(LPCSTR pszText);
DWORD HashJS(LPCSTR pszText);
DWORD HashRS(LPCSTR pszText);
