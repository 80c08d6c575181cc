// Small helpers of the transport library that the whole program uses: the '|' splitter, a
// bounded string copy, path helpers, hexadecimal text, random identifiers, the current time,
// two integer helpers, the operating-system flag word and the machine's Ethernet addresses.
// Byte-wise scans step over double-byte GBK characters, so a trail byte 0x5C or 0x7C is never
// taken for '\' or '|'. Only GetOsFlags keeps state (its cached word).
#pragma once

#include "afx/CString.h"
#include "win/base.h"
#include "win/kernel.h"

// Operating-system flag word bits (GetOsFlags).
#define OSF_WIN32S 0x1
#define OSF_WIN95 0x2
#define OSF_WIN98 0x4
#define OSF_WINME 0x8
#define OSF_NT4 0x10
#define OSF_WIN2000 0x20
#define OSF_WINXP 0x40
#define OSF_VISTA 0x80
#define OSF_WIN7 0x100
#define OSF_WIN8 0x200
#define OSF_WIN2003 0x400
#define OSF_WIN2003R2 0x800
#define OSF_WIN2008 0x1000
#define OSF_WIN2008R2 0x2000
#define OSF_WIN2012 0x4000
#define OSF_WIN81 0x8000
#define OSF_WORKSTATION 0x10000
#define OSF_FROM_VERSION_RECORD 0x20000
#define OSF_SERVER 0x40000
#define OSF_DOMAIN_CONTROLLER 0x80000
#define OSF_WIN2012R2 0x100000
#define OSF_WIN10 0x200000
#define OSF_WIN2016 0x400000
#define OSF_NT_ABOVE_10 0x10000000

// SplitPathParts part flags.
#define SPP_DRIVE 1
#define SPP_DIR 2
#define SPP_NAME 4
#define SPP_EXT 8

// Splits text in place at '|': fields[i] point to the parts, each ended by a zero. At most count
// fields are taken; when text remains after the last one, rest points to it, else rest is NULL.
// Answers the number of fields: "" gives one empty field, "a|b|" three, "a|b|c" with a count of
// 2 gives a and b and the rest c. A null text or a count below 1 gives 0.
int SplitByBar(char* text, char** fields, int count, char** rest);

// Nothing when either pointer is null. A length of -1 copies the whole text with its
// terminator (the target must hold it); otherwise exactly length bytes as strncpy does (no
// terminator when the source is longer).
void CopyString(char* target, const char* source, int length);

// Writes the selected parts of the path (SPP_DRIVE, SPP_DIR, SPP_NAME, SPP_EXT) one after the
// other into output. Paths longer than 259 bytes are cut there (on a character boundary); the
// output must hold MAX_PATH bytes.
void SplitPathParts(const char* path, int flags, char* output);

// The program folder with its trailing '\' into output (MAX_PATH bytes); answers 1.
int GetExeFolder(char* output);

// FALSE when nothing matches the path; else whether the first match is a directory when
// wantDirectory is non-zero, or is no directory when it is 0.
BOOL PathExists(const char* path, BOOL wantDirectory);

// Appends each byte as two lower-case hexadecimal digits; nothing for a count of 0 or less.
void BytesToHex(const BYTE* bytes, int count, CString& string);
// Reads exactly 2 * count hexadecimal digits (either case) into bytes; FALSE, with bytes
// untouched, for any other text. Keys given as settings are written this way.
BOOL HexToBytes(const char* text, BYTE* bytes, int count);

// The key of the browser views' host list (the hall's Share\advert\domain.dat, 64-byte records
// each enciphered alone): the setting named below (32 hexadecimal digits in the environment) or
// the default, which is put together at run time rather than stored as one value. The hall that
// writes the list and the views that read it both take it from here. FALSE, with the default in
// key, for a malformed setting.
#define VRAK_HOST_LIST_KEY_ENV "VRAK_HOST_LIST_KEY"
BOOL GetHostListKey(BYTE key[16]);

// Seconds since 1970, from the class library's current time.
int GetCurrentTimeSeconds();

// Fills n bytes from successive new UUIDs, 16 bytes each. FALSE when the system cannot make
// them (no network address to build them from, or any other failure).
BOOL GenerateRandomBytes(BYTE* buffer, int n);

// When text is empty: 30 random lower-case hexadecimal digits and a terminator (the buffer
// holds 31 bytes), TRUE. FALSE with the buffer untouched when it was not empty or the random
// source failed.
BOOL MakeRandomId(char* text);

namespace net {
// For tests: the source of UUIDs that GenerateRandomBytes uses; NULL restores UuidCreate.
using UuidSource = RPC_STATUS (*)(UUID* uuid);
void set_uuid_source(UuidSource source);
}  // namespace net

// floor(log2 n) for n > 1, 0 for n <= 1.
int IntLog2(int n);
// 1 << n, and 1 for n <= 0.
int PowerOfTwo(int n);

// Asks ntdll's RtlGetVersion, when it is there; TRUE when it answered success.
BOOL GetRtlVersion(RTL_OSVERSIONINFOW* record);

// From the registry value ProductType: "WINNT" gives OSF_WORKSTATION, "SERVERNT" OSF_SERVER,
// anything else 0.
DWORD ReadProductType();

// The flag word of the running system into *flags. Answers 1 after a fresh reading, the word
// itself when it was cached, and 0 (word 0, nothing cached) when no version could be read.
int GetOsFlags(DWORD* flags);

// The hardware addresses of the Ethernet adapters, back to back, into output (bufferSize bytes;
// addresses that would not fit are left out). Answers the count, or -1 when the adapter list
// cannot be read.
int CollectEthernetAddresses(BYTE* output, int bufferSize = 128);
