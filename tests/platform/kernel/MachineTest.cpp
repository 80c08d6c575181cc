/*
 * Checks what the platform layer tells a program about its machine and its modules: network
 * adapters, random identifiers, a small registry, a fixed system version, loadable modules and
 * registered resources. Each test calls the Windows-named functions and compares results, output
 * fields and, for several failures, the last error. The module and resource tests first register
 * their own entries through the plat functions, because the lookups that follow can only find what
 * was put there. Sizes passed by pointer carry a value in and another out, so the order of calls
 * within a test matters.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <vector>

#include "plat/resources.h"
#include "win/kernel.h"

namespace {

TEST(Adapters, SizeIsAskedFirstThenEthernetAddressesComeWithoutLoopback)
{
  ULONG size = 0;
  DWORD r = GetAdaptersInfo(NULL, &size);
  // A host with nothing but loopback reports no data instead of a size, so this skip has to come
  // before the assertion on the overflow code.
  if (r == ERROR_NO_DATA)
    GTEST_SKIP() << "this host has no network adapter besides loopback";
  ASSERT_EQ(r, DWORD(ERROR_BUFFER_OVERFLOW));
  ASSERT_GE(size, sizeof(IP_ADAPTER_INFO));
  // One byte less than needed must still be refused. The short size sits in its own variable so
  // that the full one stays intact for the real call.
  ULONG small = size - 1;
  std::vector<unsigned char> buffer(size);
  EXPECT_EQ(GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &small), DWORD(ERROR_BUFFER_OVERFLOW));
  ASSERT_EQ(GetAdaptersInfo(reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()), &size), DWORD(ERROR_SUCCESS));
  // The records are chained by pointers and read from the buffer, which therefore has to outlive
  // the walk.
  for (auto* a = reinterpret_cast<PIP_ADAPTER_INFO>(buffer.data()); a; a = a->Next) {
    EXPECT_STRNE(a->AdapterName, "lo");
    EXPECT_NE(a->Type, UINT(MIB_IF_TYPE_LOOPBACK));
    EXPECT_LE(a->AddressLength, UINT(MAX_ADAPTER_ADDRESS_LENGTH));
    if (a->Type == MIB_IF_TYPE_ETHERNET) {
      EXPECT_EQ(a->AddressLength, 6u);
    }
    EXPECT_NE(a->IpAddressList.IpAddress.String[0], '\0');
  }
}

TEST(Uuids, AreRandomAndShapedAsVersionFour)
{
  // Equal identifiers would collapse into one set element, so 64 elements at the end prove 64
  // different values.
  std::set<std::vector<unsigned char>> seen;
  for (int i = 0; i < 64; ++i) {
    UUID u;
    ASSERT_EQ(UuidCreate(&u), RPC_S_OK);
    // The top four bits hold the version: 0x4ABC >> 12 is 4. The next check wants the top two bits
    // of Data4[0] to be binary 10, so that byte lies between 0x80 and 0xBF.
    EXPECT_EQ(u.Data3 >> 12, 4);
    EXPECT_EQ(u.Data4[0] & 0xC0, 0x80);
    std::vector<unsigned char> bytes(16);
    memcpy(bytes.data(), &u, 16);
    seen.insert(bytes);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(Registry, ProductTypeAnswersWinntAndEverythingElseIsMissing)
{
  HKEY key = NULL;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\ProductOptions", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  char value[80] = {};
  // Two bytes cannot hold "WINNT" with its terminator, so the call fails and writes the needed 6
  // back into size.
  DWORD type = 0, size = 2;
  EXPECT_EQ(RegQueryValueExA(key, "ProductType", NULL, &type, reinterpret_cast<LPBYTE>(value), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, 6u);
  // The failed call changed size, so it is set anew; one byte is held back to keep the array's
  // last zero.
  size = sizeof value - 1;
  EXPECT_EQ(RegQueryValueExA(key, "producttype", NULL, &type, reinterpret_cast<LPBYTE>(value), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_STREQ(value, "WINNT");
  EXPECT_EQ(RegQueryValueExA(key, "Other", NULL, &type, reinterpret_cast<LPBYTE>(value), &size), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);

  HKEY other = NULL;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Nothing", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM", 0, KEY_ALL_ACCESS, &other), ERROR_ACCESS_DENIED);
}

TEST(Version, GetVersionExAnswersAFixedWorkstationInBothRecordSizes)
{
  OSVERSIONINFOEXA ex = {};
  // The caller states the record's size before the call, and that is how the two record layouts
  // are told apart. The 12 used further down fits neither and is refused.
  ex.dwOSVersionInfoSize = sizeof ex;
  ASSERT_TRUE(GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(&ex)));
  EXPECT_EQ(ex.dwMajorVersion, 10u);
  EXPECT_EQ(ex.dwMinorVersion, 0u);
  EXPECT_EQ(ex.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  OSVERSIONINFOA plain = {};
  plain.dwOSVersionInfoSize = sizeof plain;
  EXPECT_TRUE(GetVersionExA(&plain));
  plain.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExA(&plain));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(Modules, NtdllIsBuiltInAndAnswersTheVersionByName)
{
  HMODULE ntdll = LoadLibraryA("NTDLL.DLL");
  ASSERT_NE(ntdll, nullptr);
  using RtlGetVersionFn = NTSTATUS(WINAPI*)(PRTL_OSVERSIONINFOW);
  auto fn = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
  ASSERT_NE(fn, nullptr);
  RTL_OSVERSIONINFOW info;
  memset(&info, 0, sizeof info);
  // This is the record's size on Windows: five 4-byte fields and 128 two-byte characters, 20 +
  // 256.
  info.dwOSVersionInfoSize = 276;
  EXPECT_EQ(fn(&info), STATUS_SUCCESS);
  EXPECT_EQ(info.dwMajorVersion, 10u);
  EXPECT_EQ(info.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(GetProcAddress(ntdll, "NtNothing"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(ntdll));
}

int WINAPI fake_set_layered(int a) { return a + 1; }

TEST(Modules, OtherModulesRegisterBuiltInsByNameAndOrdinal)
{
  // One export is reachable by name, the other has a null name and answers only to ordinal 3.
  plat::register_builtin_module("Skin.dll", {{"SkinAnswer", plat::export_of(&fake_set_layered), 0},
                                             {nullptr, plat::export_of(&fake_set_layered), 3}});
  // Folder, letter case and a missing extension make no difference: both spellings reach the
  // module registered as "Skin.dll".
  HMODULE first = LoadLibraryA("C:\\Program Files\\skin.DLL");
  HMODULE second = LoadLibraryA("skin");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  auto by_name = reinterpret_cast<int(WINAPI*)(int)>(reinterpret_cast<void (*)()>(GetProcAddress(first, "SkinAnswer")));
  ASSERT_NE(by_name, nullptr);
  EXPECT_EQ(by_name(1), 2);
  EXPECT_NE(GetProcAddress(first, MAKEINTRESOURCEA(3)), nullptr);
  EXPECT_EQ(GetProcAddress(first, MAKEINTRESOURCEA(4)), nullptr);
  EXPECT_EQ(GetModuleHandleA("skin.dll"), first);
  // Two loads allow two frees. The handle lookup just above adds no reference, so the third free
  // fails.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(FreeLibrary(second));
  EXPECT_FALSE(FreeLibrary(first));
}

TEST(Modules, ASharedLibraryInTheProgramFolderLoadsByItsWindowsName)
{
  HMODULE module = LoadLibraryA("kernel_test_module.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  auto add =
      reinterpret_cast<int (*)(int, int)>(reinterpret_cast<void (*)()>(GetProcAddress(module, "kernel_test_add")));
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(LoadLibraryA("nosuchlib.dll"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
}

TEST(Resources, RegisteredBytesAreFoundByIdNumberTextOrName)
{
  // The lookups below expect these very addresses back, not copies, so the arrays are static and
  // outlive the test.
  static const unsigned char wave[] = {'R', 'I', 'F', 'F', 1, 2};
  static const char menu[] = "menu";
  plat::register_resource("sound", MAKEINTRESOURCEA(140), wave, sizeof wave);
  plat::register_resource(RT_MENU, "IDR_MAIN", menu, sizeof menu);

  // The text "#140" means the same as the integer identifier 140.
  for (LPCSTR name : std::initializer_list<LPCSTR>{MAKEINTRESOURCEA(140), "#140"}) {
    HRSRC found = FindResourceA(NULL, name, "SOUND");
    ASSERT_NE(found, nullptr);
    HGLOBAL loaded = LoadResource(NULL, found);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(LockResource(loaded), wave);
    EXPECT_EQ(SizeofResource(NULL, found), sizeof wave);
  }
  HRSRC found = FindResourceA(GetModuleHandleA(NULL), "idr_main", MAKEINTRESOURCEA(4));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(LockResource(LoadResource(NULL, found)), menu);

  // A known type without this identifier and an unknown type give different errors.
  EXPECT_EQ(FindResourceA(NULL, MAKEINTRESOURCEA(141), "sound"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(FindResourceA(NULL, MAKEINTRESOURCEA(140), "nothing"), nullptr);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_EQ(LockResource(NULL), nullptr);
}

}  // namespace
