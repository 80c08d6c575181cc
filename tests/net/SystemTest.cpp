// The helpers that ask the system: program folder, path test, time, random ids, version,
// product type, the flag word and the Ethernet addresses.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>

#include "TempHome.h"
#include "net/OskUtil.h"
#include "plat/clock.h"

using testutil::TempHome;

// The TempHome must be built before the call: its constructor points VRAK_HOME at the new folder
// and resets the folders held by plat.
TEST(GetExeFolder, IsTheProgramFolderWithItsBackslash)
{
  TempHome home;
  char folder[MAX_PATH];
  EXPECT_EQ(GetExeFolder(folder), 1);
  EXPECT_EQ(std::string(folder), home.windows());
}

TEST(PathExists, AsksForTheRightKind)
{
  TempHome home;
  std::ofstream(home.host("file.txt")) << "x";
  std::string folder = home.windows();
  // windows() ends in a backslash; dropping it asks for the folder by its bare name.
  folder.pop_back();
  std::string file = home.windows() + "file.txt";
  EXPECT_TRUE(PathExists(folder.c_str(), TRUE));
  EXPECT_FALSE(PathExists(folder.c_str(), FALSE));
  EXPECT_TRUE(PathExists(file.c_str(), FALSE));
  EXPECT_FALSE(PathExists(file.c_str(), TRUE));
  EXPECT_FALSE(PathExists((home.windows() + "missing").c_str(), FALSE));
  EXPECT_FALSE(PathExists("", FALSE));
}

TEST(GetCurrentTimeSeconds, ReadsTheKernelClock)
{
  // The clock is set in milliseconds and read in whole seconds, so the 500 is cut off. Advancing
  // by 2500 gives 1'700'000'003'000, exactly three seconds on.
  plat::ManualClockScope clock(0, 1'700'000'000'500);
  EXPECT_EQ(GetCurrentTimeSeconds(), 1'700'000'000);
  plat::advance_clock(2500);
  EXPECT_EQ(GetCurrentTimeSeconds(), 1'700'000'003);
}

TEST(GenerateRandomBytes, FillsExactlyTheCountAsked)
{
  BYTE buffer[40];
  // The marker bytes make a write past the twentieth byte visible in the upper half.
  memset(buffer, 0xEE, sizeof buffer);
  ASSERT_TRUE(GenerateRandomBytes(buffer, 20));
  for (int i = 20; i < 40; ++i)
    EXPECT_EQ(buffer[i], 0xEE) << i;
  BYTE other[20];
  ASSERT_TRUE(GenerateRandomBytes(other, 20));
  EXPECT_NE(memcmp(buffer, other, 20), 0);
}

TEST(MakeRandomId, WritesThirtyHexDigitsIntoAnEmptyBuffer)
{
  char a[64] = "", b[64] = "";
  ASSERT_TRUE(MakeRandomId(a));
  ASSERT_TRUE(MakeRandomId(b));
  // Thirty digits are fifteen bytes at two digits each.
  EXPECT_EQ(strlen(a), 30u);
  for (int i = 0; i < 30; ++i)
    EXPECT_TRUE(isxdigit(static_cast<unsigned char>(a[i])) && !isupper(static_cast<unsigned char>(a[i]))) << a;
  EXPECT_STRNE(a, b);
}

TEST(MakeRandomId, LeavesANonEmptyBufferAlone)
{
  char text[64] = "keep";
  EXPECT_FALSE(MakeRandomId(text));
  EXPECT_STREQ(text, "keep");
}

TEST(MakeRandomId, ReportsAFailingRandomSourceAndLeavesTheBuffer)
{
  // The replaced source serves both MakeRandomId and GenerateRandomBytes, so one failing status
  // must make both report failure.
  net::set_uuid_source([](UUID*) -> RPC_STATUS { return RPC_S_UUID_NO_ADDRESS; });
  char text[64] = "";
  // The buffer still counts as empty because its first byte is 0, while the 'Q' behind it betrays
  // a write that only restores the first byte.
  text[1] = 'Q';
  EXPECT_FALSE(MakeRandomId(text));
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(text[1], 'Q');
  BYTE bytes[4];
  EXPECT_FALSE(GenerateRandomBytes(bytes, 4));
  // A UUID unique only on this machine is still random enough.
  net::set_uuid_source([](UUID* u) -> RPC_STATUS {
    memset(u, 0x5A, sizeof *u);
    return RPC_S_UUID_LOCAL_ONLY;
  });
  EXPECT_TRUE(MakeRandomId(text));
  EXPECT_STREQ(text, "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a");
  // The source is shared by the whole process, so it is put back for later tests. The checks above
  // are EXPECTs, not ASSERTs, so a failed one still reaches this line.
  net::set_uuid_source(nullptr);
}

TEST(SystemVersion, RtlVersionProductTypeAndFlagWord)
{
  RTL_OSVERSIONINFOW record;
  ASSERT_TRUE(GetRtlVersion(&record));
  // Five DWORDs and 128 two-byte characters: 20 + 256 = 276.
  EXPECT_EQ(record.dwOSVersionInfoSize, 276u);
  EXPECT_EQ(record.dwMajorVersion, 10u);
  EXPECT_EQ(record.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
  EXPECT_EQ(ReadProductType(), DWORD(OSF_WORKSTATION));

  // The kernel stands in for Windows 10, a workstation: read from the extended record.
  const DWORD expected = OSF_WORKSTATION | OSF_FROM_VERSION_RECORD | OSF_WIN10;
  DWORD flags = 0xDEAD;
  // The 1 is the answer of the call that builds the word, so this check needs that no earlier call
  // in the process has filled the cache.
  EXPECT_EQ(GetOsFlags(&flags), 1);
  EXPECT_EQ(flags, expected);
  EXPECT_GE(flags, DWORD(OSF_NT4));
  // Later calls answer the cached word itself.
  flags = 0;
  EXPECT_EQ(GetOsFlags(&flags), int(expected));
  EXPECT_EQ(flags, expected);
}

TEST(CollectEthernetAddresses, StaysInsideTheBuffer)
{
  BYTE buffer[140];
  memset(buffer, 0xCC, sizeof buffer);
  int n = CollectEthernetAddresses(buffer);
  ASSERT_GE(n, 0);
  // Each address takes 6 bytes, so 128 bytes have room for 21 of them, 126 bytes; the 12 marked
  // bytes behind must stay untouched.
  EXPECT_LE(n * 6, 128);
  for (int i = 128; i < 140; ++i)
    EXPECT_EQ(buffer[i], 0xCC);
  BYTE small[6];
  // Room for 6 bytes allows one address at most, and room for none must give 0.
  EXPECT_LE(CollectEthernetAddresses(small, 6), 1);
  EXPECT_EQ(CollectEthernetAddresses(small, 0), 0);
}
