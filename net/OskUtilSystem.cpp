// The helpers of OskUtil.h that ask the system: program folder, path test, time, random bytes
// and ids, the version and product type, the flag word and the Ethernet addresses.
#include <atomic>
#include <cstring>
#include <strings.h>
#include <vector>

#include "afx/CTime.h"
#include "net/OskUtil.h"
#include "win/kernel.h"

namespace {

// The cast matters where plain char is signed, since bytes from 0x81 up would compare as negative.
inline bool is_lead(char c)
{
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 0x81 && u <= 0xFE;
}

}  // namespace

int GetExeFolder(char* output)
{
  if (!output)
    return 1;
  char module[MAX_PATH];
  DWORD n = GetModuleFileName(NULL, module, sizeof module);
  // A result as large as the buffer means the path was cut, so it counts as a failure and gives an
  // empty folder.
  if (n == 0 || n >= sizeof module) {
    output[0] = 0;
    return 1;
  }
  module[n] = 0;
  // Keep everything up to and with the last separator.
  size_t keep = 0;
  for (size_t i = 0; module[i]; i += (is_lead(module[i]) && module[i + 1]) ? 2 : 1) {
    if (module[i] == '\\' || module[i] == '/')
      keep = i + 1;
  }
  memcpy(output, module, keep);
  output[keep] = 0;
  return 1;
}

BOOL PathExists(const char* path, BOOL wantDirectory)
{
  if (!path || !*path)
    return FALSE;
  WIN32_FIND_DATA data;
  // The path is a search pattern here, so wildcards are expanded. The call fills the whole record,
  // which is why the handle can be closed before the attributes are read.
  HANDLE h = FindFirstFile(path, &data);
  if (h == INVALID_HANDLE_VALUE)
    return FALSE;
  FindClose(h);
  bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  return wantDirectory ? directory : !directory;
}

int GetCurrentTimeSeconds() { return int(CTime::GetCurrentTime().GetTime()); }

namespace {
// Null stands for UuidCreate. GenerateRandomBytes loads this once per call, so a swap made
// meanwhile does not mix two sources in one buffer.
std::atomic<net::UuidSource> g_uuidSource{nullptr};
}  // namespace

void net::set_uuid_source(UuidSource source) { g_uuidSource.store(source); }

BOOL GenerateRandomBytes(BYTE* buffer, int n)
{
  net::UuidSource source = g_uuidSource.load();
  if (!source)
    source = UuidCreate;
  if (!buffer || n < 0)
    return FALSE;
  // The last block may be partial: with n = 20 the first UUID gives 16 bytes and the second 4. A
  // failure part-way leaves the earlier blocks written.
  for (int at = 0; at < n; at += 16) {
    UUID uuid;
    RPC_STATUS status = source(&uuid);
    // A UUID that is unique on this machine only is as random as any.
    if (status != RPC_S_OK && status != RPC_S_UUID_LOCAL_ONLY)
      return FALSE;
    BYTE bytes[16];
    memcpy(bytes, &uuid, 16);
    memcpy(buffer + at, bytes, size_t(n - at < 16 ? n - at : 16));
  }
  return TRUE;
}

BOOL MakeRandomId(char* text)
{
  if (!text || text[0])
    return FALSE;
  BYTE random[32];
  if (!GenerateRandomBytes(random, sizeof random))
    return FALSE;
  CString hex;
  BytesToHex(random, sizeof random, hex);
  // The 32 bytes make 64 digits; the 30 kept here come from the first 15 bytes.
  memcpy(text, static_cast<LPCTSTR>(hex), 30);
  text[30] = 0;
  return TRUE;
}

BOOL GetRtlVersion(RTL_OSVERSIONINFOW* record)
{
  if (!record)
    return FALSE;
  memset(record, 0, sizeof *record);
  record->dwOSVersionInfoSize = sizeof *record;
  HMODULE ntdll = LoadLibrary("ntdll.dll");
  if (!ntdll)
    return FALSE;
  typedef NTSTATUS(WINAPI * RtlGetVersionFn)(RTL_OSVERSIONINFOW*);
  // Through void*: the export's real type is not FARPROC's.
  auto fn = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
  // The call must come before FreeLibrary gives up the module reference. A missing export leaves
  // fn null and ok FALSE.
  BOOL ok = fn && fn(record) == STATUS_SUCCESS;
  FreeLibrary(ntdll);
  return ok;
}

DWORD ReadProductType()
{
  HKEY key;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0, KEY_QUERY_VALUE,
                   &key) != ERROR_SUCCESS)
    return 0;
  char value[80] = {};
  // One byte is held back for a terminator, because registry strings may be stored without one.
  DWORD size = sizeof value - 1;
  DWORD type = 0;
  LONG rc = RegQueryValueEx(key, "ProductType", NULL, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS)
    return 0;
  value[size < sizeof value ? size : sizeof value - 1] = 0;
  if (strcasecmp(value, "WINNT") == 0)
    return OSF_WORKSTATION;
  if (strcasecmp(value, "SERVERNT") == 0)
    return OSF_SERVER;
  return 0;
}

namespace {

// Zero means not read yet, so a word that comes out as 0 is worked out again on the next call.
std::atomic<DWORD> g_osFlags{0};

// Gives one OSF_ bit, or 0 for a version it does not list. The product word matters just for
// majors 6 and 10, where workstation and server share numbers: 6.1 is OSF_WIN7 with
// OSF_WORKSTATION set and OSF_WIN2008R2 without it. A domain controller or an unknown product
// therefore gets the server bit.
DWORD version_bits(DWORD platform, DWORD major, DWORD minor, DWORD product)
{
  const bool workstation = (product & OSF_WORKSTATION) != 0;
  if (platform == VER_PLATFORM_WIN32s)
    return OSF_WIN32S;
  if (platform == VER_PLATFORM_WIN32_WINDOWS) {
    if (minor == 90)
      return OSF_WINME;
    if (minor == 10)
      return OSF_WIN98;
    if (major < 4 || (major == 4 && minor == 0))
      return OSF_WIN95;
    return 0;
  }
  if (platform != VER_PLATFORM_WIN32_NT)
    return 0;
  if (major <= 4)
    return OSF_NT4;
  if (major > 10)
    return OSF_NT_ABOVE_10;
  if (major == 5) {
    if (minor == 0)
      return OSF_WIN2000;
    if (minor == 1)
      return OSF_WINXP;
    if (minor == 2)
      return OSF_WIN2003;  // the R2 system metric belongs to the window layer, which this library does not use
    return 0;
  }
  if (major == 6) {
    switch (minor) {
    case 0:
      return workstation ? OSF_VISTA : OSF_WIN2008;
    case 1:
      return workstation ? OSF_WIN7 : OSF_WIN2008R2;
    case 2:
      return workstation ? OSF_WIN8 : OSF_WIN2012;
    case 3:
      return workstation ? OSF_WIN81 : OSF_WIN2012R2;
    default:
      return 0;
    }
  }
  if (major == 10 && minor == 0)
    return workstation ? OSF_WIN10 : OSF_WIN2016;
  return 0;
}

}  // namespace

int GetOsFlags(DWORD* flags)
{
  DWORD cached = g_osFlags.load();
  if (cached) {
    if (flags)
      *flags = cached;
    return int(cached);
  }
  if (flags)
    *flags = 0;

  RTL_OSVERSIONINFOW rtl;
  // GetVersionEx can report an older version to a program whose manifest does not name the running
  // system, so these numbers are preferred below. GetVersionEx must still succeed, or the whole
  // reading fails.
  BOOL haveRtl = GetRtlVersion(&rtl);

  OSVERSIONINFOEX ex;
  memset(&ex, 0, sizeof ex);
  ex.dwOSVersionInfoSize = sizeof ex;
  BOOL extended = GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&ex));
  if (!extended) {
    // A system that does not know the extended record rejects its size. The short record has no
    // product type, so the registry supplies it in that case.
    memset(&ex, 0, sizeof ex);
    ex.dwOSVersionInfoSize = sizeof(OSVERSIONINFO);
    if (!GetVersionEx(reinterpret_cast<OSVERSIONINFO*>(&ex)))
      return 0;
  }

  DWORD word = 0;
  if (extended) {
    switch (ex.wProductType) {
    case VER_NT_WORKSTATION:
      word |= OSF_WORKSTATION | OSF_FROM_VERSION_RECORD;
      break;
    case VER_NT_SERVER:
      word |= OSF_SERVER;
      break;
    case VER_NT_DOMAIN_CONTROLLER:
      word |= OSF_DOMAIN_CONTROLLER;
      break;
    default:
      break;
    }
  } else {
    word |= ReadProductType();
  }
  DWORD platform = haveRtl ? rtl.dwPlatformId : ex.dwPlatformId;
  DWORD major = haveRtl ? rtl.dwMajorVersion : ex.dwMajorVersion;
  DWORD minor = haveRtl ? rtl.dwMinorVersion : ex.dwMinorVersion;
  // The product bits must already be in word, since version_bits reads them. Windows 7 on a
  // workstation ends as 0x10000 | 0x20000 | 0x100 = 0x30100.
  word |= version_bits(platform, major, minor, word);

  g_osFlags.store(word);
  if (flags)
    *flags = word;
  return 1;
}

int CollectEthernetAddresses(BYTE* output, int bufferSize)
{
  if (!output || bufferSize < 0)
    return -1;
  ULONG size = 0;
  // Without a buffer the call just reports the size it needs. If the list outgrows that size
  // before the second call, the answer is -1.
  DWORD rc = GetAdaptersInfo(NULL, &size);
  if (rc == ERROR_NO_DATA)
    return 0;
  if (rc != ERROR_BUFFER_OVERFLOW || size == 0)
    return -1;
  std::vector<BYTE> storage(size);
  auto* list = reinterpret_cast<IP_ADAPTER_INFO*>(storage.data());
  if (GetAdaptersInfo(list, &size) != ERROR_SUCCESS)
    return -1;
  int count = 0;
  int used = 0;
  for (IP_ADAPTER_INFO* a = list; a; a = a->Next) {
    if (a->Type != MIB_IF_TYPE_ETHERNET)
      continue;
    int n = int(a->AddressLength);
    if (n > int(sizeof a->Address))
      n = int(sizeof a->Address);
    // The walk goes on after an address that does not fit, so a later, shorter one may still be
    // taken. The default 128 bytes hold 21 addresses of 6 bytes.
    if (used + n > bufferSize)
      continue;
    memcpy(output + used, a->Address, size_t(n));
    used += n;
    ++count;
  }
  return count;
}
