// What the program learns about the machine: its network adapters, random identifiers, the
// registry's product type and the system version.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <map>
#include <mutex>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/random.h>
#include <unistd.h>
#include <vector>

#include "Internal.h"
#include "plat/handles.h"
#include "plat/resources.h"

using namespace plat;
using namespace plat::kernel;

// ---- Version ---------------------------------------------------------------------------------

namespace {

// Answers the program's questions about its host: a fixed Windows version, a tiny registry, the
// real network adapters and random UUIDs. The version calls share these constants and choose the
// record layout by the size the caller filled in. The registry calls pass around handles from
// RegOpenKeyExA, whose paths stay in a process-wide table until RegCloseKey. GetAdaptersInfo takes
// a fresh snapshot through read_adapters at each call, and UuidCreate shapes the output of
// random_bytes.
constexpr DWORD kMajor = 10, kMinor = 0, kBuild = 19045;

}  // namespace

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info)
{
  if (!info)
    return fail(ERROR_INVALID_PARAMETER);
  // The size field tells which of two records the caller allocated; only the longer one has room
  // for the service pack, suite and product fields.
  DWORD size = info->dwOSVersionInfoSize;
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA))
    return fail(ERROR_INVALID_PARAMETER);
  info->dwMajorVersion = kMajor;
  info->dwMinorVersion = kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  if (size == sizeof(OSVERSIONINFOEXA)) {
    auto* ex = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    ex->wServicePackMajor = 0;
    ex->wServicePackMinor = 0;
    ex->wSuiteMask = 0x0100;  // single user
    ex->wProductType = VER_NT_WORKSTATION;
    ex->wReserved = 0;
  }
  return TRUE;
}

NTSTATUS WINAPI RtlGetVersion(PRTL_OSVERSIONINFOW info)
{
  // The extended record adds service pack, suite and product type after the 276 bytes.
  constexpr ULONG kExtendedSize = 284;
  if (!info || (info->dwOSVersionInfoSize != sizeof(RTL_OSVERSIONINFOW) && info->dwOSVersionInfoSize != kExtendedSize))
    return STATUS_INVALID_PARAMETER;
  info->dwMajorVersion = kMajor;
  info->dwMinorVersion = kMinor;
  info->dwBuildNumber = kBuild;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  if (info->dwOSVersionInfoSize == kExtendedSize) {
    // The tail is filled by byte offset: the three WORDs take bytes 0 to 5, the product type byte
    // 6 and the reserved byte 7, so 276 + 8 gives the 284 checked above.
    unsigned char* tail = reinterpret_cast<unsigned char*>(info) + sizeof(RTL_OSVERSIONINFOW);
    const WORD words[3] = {0, 0, 0x0100};
    memcpy(tail, words, sizeof words);
    tail[6] = VER_NT_WORKSTATION;
    tail[7] = 0;
  }
  return STATUS_SUCCESS;
}

// LoadLibraryA runs this once before its first lookup, so the module is known by then.
void register_builtin_ntdll() { register_builtin_module("ntdll.dll", {{"RtlGetVersion", export_of(&RtlGetVersion)}}); }

// ---- Registry --------------------------------------------------------------------------------

namespace {

// Written in the form that normalise_key produces, because paths are compared byte for byte.
constexpr const char* kProductOptions = "system\\currentcontrolset\\control\\productoptions";

struct Key {
  std::string path;  // below HKEY_LOCAL_MACHINE, lower case, '\'-separated
};

HandleTable<Key>& keys()
{
  static auto* table = new HandleTable<Key>;
  return *table;
}

// Brings a path to the stored form: "\System/CurrentControlSet\" becomes
// "system\currentcontrolset". A path of separators alone becomes empty, which stands for the root.
std::string normalise_key(std::string_view path)
{
  std::string result;
  for (char c : path)
    result += c == '/' ? '\\' : ascii_lower(c);
  while (!result.empty() && result.back() == '\\')
    result.pop_back();
  while (!result.empty() && result.front() == '\\')
    result.erase(result.begin());
  return result;
}

// Each ancestor of the one full path counts as a key too, up to the empty root. The test for '\'
// at the cut accepts whole names only: "system\currentcontrolset" exists, "system\current" does
// not.
bool key_exists(const std::string& path)
{
  std::string_view full(kProductOptions);
  return path.empty() || full == path ||
         (full.size() > path.size() && full.substr(0, path.size()) == path && full[path.size()] == '\\');
}

// The path below HKEY_LOCAL_MACHINE of an open key, or false when it is none of ours.
bool key_path(HKEY key, std::string& path)
{
  // The predefined root has no table entry; its path is empty.
  if (key == HKEY_LOCAL_MACHINE) {
    path.clear();
    return true;
  }
  auto k = keys().find(key);
  if (!k)
    return false;
  path = k->path;
  return true;
}

}  // namespace

LONG WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
  if (!phkResult)
    return ERROR_INVALID_PARAMETER;
  *phkResult = NULL;
  // KEY_READ and KEY_WRITE have a bit in common, so it is masked out first. A plain read request
  // passes; one that asks to set values or create subkeys is refused.
  if (samDesired & (KEY_WRITE & ~KEY_READ))
    return ERROR_ACCESS_DENIED;
  std::string base;
  // The other predefined roots are genuine handles with nothing below them, hence "not found"
  // instead of "invalid handle".
  if (!key_path(hKey, base))
    return hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT || hKey == HKEY_USERS ? ERROR_FILE_NOT_FOUND
                                                                                        : ERROR_INVALID_HANDLE;
  std::string sub = normalise_key(lpSubKey ? lpSubKey : "");
  // Joins only when both halves have text, so no stray backslash spoils the comparison. An empty
  // subkey yields a second handle to the same path, to be closed on its own.
  std::string path = base.empty() ? sub : sub.empty() ? base : base + "\\" + sub;
  if (!key_exists(path))
    return ERROR_FILE_NOT_FOUND;
  uintptr_t value = keys().insert(std::make_shared<Key>(Key{path}));
  if (!value)
    return ERROR_NOT_ENOUGH_MEMORY;
  *phkResult = reinterpret_cast<HKEY>(value);
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                             LPDWORD lpcbData)
{
  std::string path;
  if (!key_path(hKey, path))
    return ERROR_INVALID_HANDLE;
  if (lpReserved || (lpData && !lpcbData))
    return ERROR_INVALID_PARAMETER;
  // Ancestor keys can be opened but hold no values; the single value belongs to the full path.
  if (path != kProductOptions || !lpValueName || !gbk_equal_ignoring_case(lpValueName, "ProductType"))
    return ERROR_FILE_NOT_FOUND;
  static const char kValue[] = "WINNT";
  if (lpType)
    *lpType = REG_SZ;
  if (!lpcbData)
    return ERROR_SUCCESS;
  // The caller's room must be read before the needed size overwrites it. "WINNT" takes 6 bytes
  // with its terminator, so a buffer of 5 gets ERROR_MORE_DATA and the number 6, but no data. A
  // null lpData merely asks for the size.
  DWORD room = *lpcbData;
  *lpcbData = sizeof kValue;
  if (!lpData)
    return ERROR_SUCCESS;
  if (room < sizeof kValue)
    return ERROR_MORE_DATA;
  memcpy(lpData, kValue, sizeof kValue);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY hKey)
{
  // Predefined roots were not opened through the table, so closing them changes nothing and
  // succeeds.
  if (hKey == HKEY_LOCAL_MACHINE || hKey == HKEY_CURRENT_USER || hKey == HKEY_CLASSES_ROOT || hKey == HKEY_USERS)
    return ERROR_SUCCESS;
  return keys().remove(hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// ---- Network adapters ------------------------------------------------------------------------

namespace {

struct Adapter {
  std::string name;
  unsigned index = 0;
  UINT type = MIB_IF_TYPE_OTHER;
  std::vector<BYTE> address;
  std::vector<std::pair<std::string, std::string>> ipv4;  // address, mask
};

// getifaddrs lists an interface once per address, so entries are merged by name in two passes. The
// AF_PACKET entries create the adapters, then the AF_INET entries attach their addresses. The
// second pass creates none, which keeps loopback out and makes the result independent of the
// list's order.
std::vector<Adapter> read_adapters()
{
  std::map<std::string, Adapter> by_name;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0)
    return {};
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || !a->ifa_name)
      continue;
    if (a->ifa_addr->sa_family == AF_PACKET) {
      const auto* link = reinterpret_cast<const sockaddr_ll*>(a->ifa_addr);
      if (link->sll_hatype == ARPHRD_LOOPBACK || (a->ifa_flags & IFF_LOOPBACK))
        continue;
      Adapter& adapter = by_name[a->ifa_name];
      adapter.name = a->ifa_name;
      adapter.index = unsigned(link->sll_ifindex);
      adapter.type = link->sll_hatype == ARPHRD_ETHER && link->sll_halen == 6 ? MIB_IF_TYPE_ETHERNET
                     : link->sll_hatype == ARPHRD_PPP                         ? MIB_IF_TYPE_PPP
                                                                              : MIB_IF_TYPE_OTHER;
      // Clamped to the size of the Windows field, because GetAdaptersInfo copies the whole vector
      // into it.
      size_t length = std::min<size_t>(link->sll_halen, MAX_ADAPTER_ADDRESS_LENGTH);
      adapter.address.assign(link->sll_addr, link->sll_addr + length);
    }
  }
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || !a->ifa_name || a->ifa_addr->sa_family != AF_INET)
      continue;
    auto it = by_name.find(a->ifa_name);
    if (it == by_name.end())
      continue;
    // The preset zeros remain as the mask when the interface reports none.
    char address[INET_ADDRSTRLEN] = "0.0.0.0", mask[INET_ADDRSTRLEN] = "0.0.0.0";
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr, address, sizeof address);
    if (a->ifa_netmask)
      inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ifa_netmask)->sin_addr, mask, sizeof mask);
    it->second.ipv4.emplace_back(address, mask);
  }
  freeifaddrs(list);
  std::vector<Adapter> adapters;
  for (auto& [name, adapter] : by_name)
    adapters.push_back(std::move(adapter));
  // The map yields name order; the result follows the kernel's interface index.
  std::sort(adapters.begin(), adapters.end(), [](const Adapter& a, const Adapter& b) { return a.index < b.index; });
  return adapters;
}

// Cuts the text to size - 1 bytes and terminates it. The size must be at least 1, or the
// subtraction would wrap around.
void set_text(char* field, size_t size, std::string_view text)
{
  size_t n = std::min(size - 1, text.size());
  memcpy(field, text.data(), n);
  field[n] = '\0';
}

}  // namespace

DWORD WINAPI GetAdaptersInfo(PIP_ADAPTER_INFO AdapterInfo, PULONG SizePointer)
{
  if (!SizePointer)
    return ERROR_INVALID_PARAMETER;
  std::vector<Adapter> adapters = read_adapters();
  if (adapters.empty())
    return ERROR_NO_DATA;
  // Each adapter's first IPv4 address sits in its record; further ones follow the records.
  size_t extra = 0;
  for (const Adapter& a : adapters)
    extra += a.ipv4.size() > 1 ? a.ipv4.size() - 1 : 0;
  // Adapters with 1, 3 and 0 addresses need 3 records and 2 extra entries, since the first address
  // has its place inside the record.
  size_t needed = adapters.size() * sizeof(IP_ADAPTER_INFO) + extra * sizeof(IP_ADDR_STRING);
  // A first call with a null buffer learns the size, a second one fills it. Adapters are read anew
  // each time, so the second call can still overflow if an address was added in between.
  if (!AdapterInfo || *SizePointer < needed) {
    *SizePointer = ULONG(needed);
    return ERROR_BUFFER_OVERFLOW;
  }
  memset(AdapterInfo, 0, needed);
  // The extra entries begin right behind the last record. The loop below takes exactly as many as
  // were counted in extra, so it stays within needed.
  auto* more = reinterpret_cast<IP_ADDR_STRING*>(AdapterInfo + adapters.size());
  for (size_t i = 0; i < adapters.size(); ++i) {
    const Adapter& a = adapters[i];
    IP_ADAPTER_INFO& info = AdapterInfo[i];
    info.Next = i + 1 < adapters.size() ? &AdapterInfo[i + 1] : nullptr;
    info.ComboIndex = a.index;
    info.Index = a.index;
    set_text(info.AdapterName, sizeof info.AdapterName, a.name);
    set_text(info.Description, sizeof info.Description, a.name);
    info.AddressLength = UINT(a.address.size());
    memcpy(info.Address, a.address.data(), a.address.size());
    info.Type = a.type;
    IP_ADDR_STRING* previous = nullptr;
    // Runs at least once, so an adapter without IPv4 still shows 0.0.0.0. With three addresses, k
    // = 0 fills the record itself, while k = 1 and 2 take entries from more and are linked to the
    // one before. The last Next stays null from the memset.
    for (size_t k = 0; k < std::max<size_t>(1, a.ipv4.size()); ++k) {
      IP_ADDR_STRING* entry = k == 0 ? &info.IpAddressList : more++;
      set_text(entry->IpAddress.String, sizeof entry->IpAddress.String,
               k < a.ipv4.size() ? a.ipv4[k].first : "0.0.0.0");
      set_text(entry->IpMask.String, sizeof entry->IpMask.String, k < a.ipv4.size() ? a.ipv4[k].second : "0.0.0.0");
      if (previous)
        previous->Next = entry;
      previous = entry;
    }
    set_text(info.GatewayList.IpAddress.String, sizeof info.GatewayList.IpAddress.String, "0.0.0.0");
    set_text(info.GatewayList.IpMask.String, sizeof info.GatewayList.IpMask.String, "0.0.0.0");
  }
  return ERROR_SUCCESS;
}

// ---- UUIDs -----------------------------------------------------------------------------------

namespace {

// Fills the buffer from getrandom and, if that gives up, continues from /dev/urandom at the
// position already reached. Both loops go on after a signal or a short read, and the result is
// true only when the whole buffer is filled.
bool random_bytes(void* buffer, size_t size)
{
  auto* p = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = getrandom(p + done, size - done, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  if (done == size)
    return true;
  int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  while (done < size) {
    ssize_t n = read(fd, p + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += size_t(n);
  }
  close(fd);
  return done == size;
}

}  // namespace

RPC_STATUS WINAPI UuidCreate(UUID* Uuid)
{
  if (!Uuid)
    return ERROR_INVALID_PARAMETER;
  unsigned char bytes[16];
  if (!random_bytes(bytes, sizeof bytes))
    return RPC_S_UUID_NO_ADDRESS;
  memcpy(Uuid, bytes, sizeof bytes);
  // The top four bits carry the UUID version, 4 for random ones: 0xABCD becomes 0x4BCD.
  Uuid->Data3 = WORD((Uuid->Data3 & 0x0FFF) | 0x4000);
  // The top two bits become binary 10, the standard variant: 0xFF turns into 0xBF and 0x05 into
  // 0x85.
  Uuid->Data4[0] = BYTE((Uuid->Data4[0] & 0x3F) | 0x80);
  return RPC_S_OK;
}
