/*
 * Builds the one application object the connection tests share and puts it back into a known
 * state. Reset feeds a command line to the parser, then fills the enter data and the seat records
 * so that they agree with it, which lets expected request bodies use fixed numbers. The prompt and
 * enter callbacks append a word and a length to m_calls for the tests to compare. A private home
 * folder and a fixed network address keep the machine's own state out of the results.
 */
#include "ConnTestApp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <cstring>

#include "framework/FrameworkUtil.h"

namespace testutil {

const BYTE* const kTestKey = kDefaultServerKey;

namespace {

// The test program's own program folder: what a client run left beside the built programs (its
// vrak.ini with a skin, its logs) must not change what these tests see.
struct PrivateHome {
  std::string path;
  PrivateHome()
  {
    char pattern[] = "/tmp/vrak-conn-home-XXXXXX";
    // mkdtemp writes the real name into pattern, which must therefore be a writable array; on
    // failure path stays empty and the destructor removes nothing.
    if (mkdtemp(pattern)) {
      path = pattern;
      setenv("VRAK_HOME", pattern, 1);
    }
  }
  ~PrivateHome()
  {
    std::error_code ignored;
    if (!path.empty())
      std::filesystem::remove_all(path, ignored);
  }
} g_private_home;

int fixed_addresses(BYTE* output, int bufferSize)
{
  const BYTE address[6] = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
  if (bufferSize < 6)
    return 0;
  std::memcpy(output, address, 6);
  return 1;
}

}  // namespace

ConnTestApp::ConnTestApp() : CGameApp("vrak", VRAK_DEFAULT_SERVER_PORT, 1, 3)
{
  framework::set_address_source(fixed_addresses);
}

void ConnTestApp::Reset(int roomFlags2, int roomOptions, int lookOn)
{
  char line[256];
  std::snprintf(line, sizeof line, "1|127.0.0.1|7|0|0|1001|5|2|%d|0|测试房间|31624|%d|%d", lookOn, roomOptions,
                roomFlags2);
  ParseHallCommandLineText(line);
  InitActivityKeys();
  m_activityConfig.clear();
  m_activityIndices.clear();
  m_bActivityEnabled = FALSE;
  m_enterInfo.nRoomOptions = roomOptions;
  m_enterInfo.nRoomFlags2 = roomFlags2;
  m_enterInfo.nHallId = 9;
  m_enterInfo.nEnterWord = 0x304;
  std::snprintf(m_enterInfo.szAdvertUrl, sizeof m_enterInfo.szAdvertUrl, "http://ads.test");
  for (UserRecord& seat : m_seats)
    seat = UserRecord{};
  for (UserRecord& lookOnRecord : m_lookOns)
    lookOnRecord = UserRecord{};
  // A looker-on has its own record in the first look-on slot, a player in the seat that matches
  // chair 2.
  UserRecord& own = lookOn ? m_lookOns[0] : m_seats[2];
  own.nUserID = 1001;
  own.nFlags = 1;
  own.nChair = 2;
  own.nTableNo = 5;
  own.nLookOn = lookOn;
  own.nSilver = 5000;
  own.nPortrait = 3;
  std::snprintf(own.szName, sizeof own.szName, "玩家甲");
  m_seats[3].nUserID = 2002;
  m_seats[3].nChair = 3;
  std::memset(m_state, 0, sizeof m_state);
  m_calls.clear();
  m_bSafeBox = TRUE;
  SetGameInProgress(FALSE);
}

void ConnTestApp::PromptTooLittleSilver(const void*, int nLength)
{
  m_calls.push_back("little " + std::to_string(nLength));
}
void ConnTestApp::PromptTooMuchSilver(const void*, int nLength)
{
  m_calls.push_back("much " + std::to_string(nLength));
}
void ConnTestApp::OnEnterGameData(const void*, int nLength) { m_calls.push_back("enter " + std::to_string(nLength)); }

ConnTestApp& test_app()
{
  static ConnTestApp app;
  return app;
}

std::string test_machine_id()
{
  char id[32] = {};
  GetMachineId(id);
  return id;
}

}  // namespace testutil
