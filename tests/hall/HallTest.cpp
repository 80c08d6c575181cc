// The stand-in hall in this process: its options, the files it keeps, the enter data it builds,
// and its window's answers to a client window of this test (same thread, so sends are calls).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/protocol/HallCipher.h"
#include "net/OskUtil.h"
#include "plat/path.h"
#include "plat/reader.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "tools/hall/GameHall.h"
#include "tools/hall/HallFolder.h"
#include "tools/hall/HallOptions.h"
#include "tools/hall/HallTable.h"
#include "win/kernel.h"
#include "win/user.h"

namespace fs = std::filesystem;

namespace {

// Drives the option parser, HallFolder, HallTable and GameHall inside the test process. HallDirs
// supplies a scratch folder and points the system folder into it, so the files the hall writes can
// be read back. The HallWindow fixture builds options, folder and hall in that order and adds a
// client window whose procedure stores incoming blocks in the global g_received. A window test
// sends or posts to the hall, pumps the queue for whatever the hall answers later, and then checks
// g_received, the log file or the hall's counters.
const BYTE* default_host_list_key()
{
  static BYTE key[16];
  GetHostListKey(key);
  return key;
}

testutil::PrivateRuntimeDir g_runtime;

// A private folder with the system folder and the hall folder in it.
class HallDirs {
public:
  HallDirs()
  {
    // mkdtemp writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vrak-hall-test-XXXXXX";
    m_root = mkdtemp(pattern) ? pattern : "";
    setenv("VRAK_SYSTEM_DIR", (m_root + "/system").c_str(), 1);
    // Comes after setenv, so that the folders are worked out again from this test's root and not
    // from an earlier test's.
    plat::reset_folders();
  }
  ~HallDirs()
  {
    // The error_code form does not throw, which matters in a destructor; a folder that cannot be
    // removed is left behind.
    std::error_code ec;
    fs::remove_all(m_root, ec);
  }
  std::string root() const { return m_root; }
  std::string hall() const { return m_root + "/hall/"; }
  std::string system_ini() const { return m_root + "/system/hxqe.ini"; }

private:
  std::string m_root;
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller.
std::string ReadFile(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Takes a host path and converts it for the profile call. A missing file, section or key reads as
// the empty string.
std::string Ini(const std::string& host, const char* section, const char* key)
{
  char buf[256];
  GetPrivateProfileStringA(section, key, "", buf, sizeof(buf), plat::windows_path(host).c_str());
  return buf;
}

// The least a hall needs to run in the scratch folder. The log goes to a file under the root,
// which is what the window tests search; the client list stays empty, and tests add what they
// need.
hall::HallOptions BaseOptions(const HallDirs& dirs)
{
  hall::HallOptions o;
  o.folder = dirs.hall();
  o.shareSource = VRAK_HALL_SHARE_DIR;
  GetHostListKey(o.hostListKey);
  o.logFile = dirs.root() + "/hall.log";
  o.quiet = true;
  return o;
}

// What a client window received from the hall.
struct Received {
  DWORD type;
  // A copy, because the sender's buffer may be used only while WM_COPYDATA is being handled.
  std::vector<BYTE> data;
  HWND from;
};
std::vector<Received> g_received;

LRESULT CALLBACK ClientProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg == WM_COPYDATA) {
    auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    const BYTE* p = static_cast<const BYTE*>(cds->lpData);
    // For WM_COPYDATA the wParam is the sending window, which lets a test check that the block
    // came from the hall.
    g_received.push_back({DWORD(cds->dwData), std::vector<BYTE>(p, p + cds->cbData), reinterpret_cast<HWND>(wp)});
    return TRUE;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Called once per window test. The class stays registered after the first call, so the result of
// later registrations is ignored and the window uses the class already there.
HWND MakeClientWindow()
{
  WNDCLASSA wc = {};
  wc.lpfnWndProc = ClientProc;
  wc.lpszClassName = "HallTestClient";
  RegisterClassA(&wc);
  return CreateWindowExA(0, "HallTestClient", "client", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                         nullptr);
}

// Dispatches until the queue is empty, including messages that handlers post meanwhile, but does
// not wait for new ones.
void Pump()
{
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    DispatchMessageA(&msg);
}

// The plain data are as long as the enciphered data, so padding is still at the end of the result.
std::vector<BYTE> Decode(const Received& r)
{
  std::vector<BYTE> plain(r.data.size());
  EXPECT_TRUE(DecodeHallData(int(r.data.size()), plain.data(), r.data.data()));
  return plain;
}

WPARAM Value(HWND hwnd) { return WPARAM(reinterpret_cast<uintptr_t>(hwnd)); }

}  // namespace

TEST(HallOptions, TakesGoodValuesAndRefusesBadOnes)
{
  // Limits are tested from both sides: 4 players pass and 5 fail, chair 2 passes and chair 4
  // fails, a server name of 31 characters passes and one of 32 fails.
  struct Case {
    std::vector<const char*> args;
    hall::Parse expected;
  } cases[] = {
      {{"--players", "4"}, hall::Parse::Run},
      {{"--players", "5"}, hall::Parse::Error},
      {{"--player", "1001:2", "--looker", "1002:0"}, hall::Parse::Run},
      {{"--player", "1001:4"}, hall::Parse::Error},
      {{"--player", "0:1"}, hall::Parse::Error},
      {{"--port", "65536"}, hall::Parse::Error},
      {{"--port"}, hall::Parse::Error},
      {{"--room-options", "0x4004"}, hall::Parse::Run},
      {{"--room-name", "a|b"}, hall::Parse::Error},  // would shift the client's fields
      {{"--server", "h|1"}, hall::Parse::Error},
      {{"--server", "a-host-name-of-thirty-two-chars."}, hall::Parse::Error},  // the client keeps 31
      {{"--server", "a-host-name-of-thirty-one-chars"}, hall::Parse::Run},
      {{"--hall-key", "0011"}, hall::Parse::Error},
      {{"--host-list-key", "zz112233445566778899aabbccddeeff"}, hall::Parse::Error},
      {{"--proxy", "3:proxy.local:1080"}, hall::Parse::Run},
      {{"--proxy", "7:proxy.local:1080"}, hall::Parse::Error},
      {{"--proxy", "3::1080"}, hall::Parse::Error},
      {{"--frobnicate"}, hall::Parse::Error},
      {{"--help"}, hall::Parse::Help},
      {{"--version"}, hall::Parse::Version},
  };
  for (const Case& c : cases) {
    std::vector<char*> argv = {const_cast<char*>("vrak-hall")};
    for (const char* a : c.args)
      argv.push_back(const_cast<char*>(a));
    // Fresh options for each case, so that a value set by one command line cannot help or spoil
    // the next.
    hall::HallOptions o;
    std::string error;
    EXPECT_EQ(hall::ParseHallOptions(int(argv.size()), argv.data(), &o, &error), c.expected) << c.args[0];
  }

  const char* argv[] = {"vrak-hall",      "--players", "2",       "--looker",          "2001:1",
                        "--room-options", "0x4004",    "--proxy", "3:proxy.local:1081"};
  hall::HallOptions o;
  std::string error;
  ASSERT_EQ(hall::ParseHallOptions(9, const_cast<char**>(argv), &o, &error), hall::Parse::Run);
  // "--players 2" makes users 1001 and 1002 on chairs 0 and 1, and the looker-on is appended after
  // them: three clients, with the looker-on at index 2.
  ASSERT_EQ(o.clients.size(), 3u);
  EXPECT_EQ(o.clients[1].nUserID, 1002);
  EXPECT_EQ(o.clients[1].nChair, 1);
  EXPECT_TRUE(o.clients[2].bLookOn);
  EXPECT_EQ(o.roomOptions, 0x4004);
  EXPECT_EQ(o.proxyNeed, 1);
  EXPECT_EQ(o.proxyHost, "proxy.local");
  EXPECT_EQ(o.proxyPort, 1081);
}

TEST(HallOptions, AScenarioFileGivesItsStepsBeforeTheCommandLines)
{
  HallDirs dirs;
  std::string path = dirs.root() + "/steps.txt";
  // One file with each kind of clutter: a comment line, blanks around a step, a carriage return,
  // an empty line and a comment behind a step. Only the two bare steps may remain.
  std::ofstream(path) << "# four at a table\n  start 1001 0  \r\n\nwait ready 1 5000 # then\n";
  const char* argv[] = {"vrak-hall", "--step", "close", "--scenario", path.c_str()};
  hall::HallOptions o;
  std::string error;
  ASSERT_EQ(hall::ParseHallOptions(5, const_cast<char**>(argv), &o, &error), hall::Parse::Run) << error;
  // "close" comes last although --step stands before --scenario in argv: the order of the two
  // options does not decide the order of the steps.
  EXPECT_EQ(o.steps, (std::vector<std::string>{"start 1001 0", "wait ready 1 5000", "close"}));
  const char* missing[] = {"vrak-hall", "--scenario", "/nonexistent/steps.txt"};
  EXPECT_EQ(hall::ParseHallOptions(3, const_cast<char**>(missing), &o, &error), hall::Parse::Error);
}

TEST(HallOptions, TheHallKeyGoesIntoTheEnvironmentThatTheCipherAndTheClientsRead)
{
  const char* key = "00112233445566778899aabbccddeeff";
  const char* argv[] = {"vrak-hall", "--hall-key", key};
  hall::HallOptions o;
  std::string error;
  ASSERT_EQ(hall::ParseHallOptions(3, const_cast<char**>(argv), &o, &error), hall::Parse::Run);
  ASSERT_NE(getenv(VRAK_HALL_KEY_ENV), nullptr);
  EXPECT_STREQ(getenv(VRAK_HALL_KEY_ENV), key);
  BYTE loaded[16];
  EXPECT_TRUE(LoadHallKey(loaded));
  // 32 hex digits make 16 bytes, so the final "ff" must land in byte 15.
  EXPECT_EQ(loaded[15], 0xFF);
  // The environment belongs to the whole process; a key left set would also be used by the later
  // tests that encipher and decipher hall data.
  unsetenv(VRAK_HALL_KEY_ENV);
}

TEST(HallFolder, KeepsTheFilesTheClientReads)
{
  HallDirs dirs;
  hall::HallOptions o = BaseOptions(dirs);
  o.clients.push_back({1001, 0, false});
  o.proxyNeed = 1;
  o.proxySock = 4;
  o.proxyHost = "proxy.local";
  o.proxyPort = 3128;
  o.hosts = {"Example.COM", "127.0.0.1"};
  // The program's path lies outside the scratch folder. Prepare puts a link of the same file name
  // into the hall folder, so the path the client reads leads to that folder.
  hall::HallFolder folder(o.folder, "/opt/hall/bin/vrak-hall");
  std::string error;
  ASSERT_TRUE(folder.Prepare(o, &error)) << error;

  // hxqe.ini names a program in the hall folder, the client's way to the folder.
  std::string exe = Ini(dirs.system_ini(), "SYSTEM", "ExePath");
  EXPECT_EQ(exe, plat::windows_path(dirs.hall() + "vrak-hall"));
  // is_symlink looks at the link itself, so the check holds even when no program exists at the
  // target.
  EXPECT_TRUE(fs::is_symlink(dirs.hall() + "vrak-hall"));
  std::string id = Ini(dirs.system_ini(), "SYSTEM", "UniqueID");
  EXPECT_EQ(id.size(), 32u);

  EXPECT_EQ(Ini(dirs.hall() + "RuriVeve.ini", "PROXY", "Need"), "1");
  EXPECT_EQ(Ini(dirs.hall() + "RuriVeve.ini", "PROXY", "Sock"), "4");
  EXPECT_EQ(Ini(dirs.hall() + "RuriVeve.ini", "PROXY", "Host"), "proxy.local");
  EXPECT_EQ(Ini(dirs.hall() + "RuriVeve.ini", "PROXY", "Port"), "3128");
  EXPECT_EQ(Ini(dirs.hall() + "users/1001.dat", "PLAYER", "FriendColor"), "0 128 0");

  // The client's own spellings of the art's paths find the copies.
  for (const char* path :
       {"Share\\Image\\portrait\\0_0.bmp", "Share\\Image\\portrait\\106_0.bmp", "Share\\Image\\face\\face.ini",
        "Share\\Image\\face\\40.bmp", "share\\sound\\common\\hit.wav"})
    EXPECT_TRUE(fs::exists(plat::host_path(plat::windows_path(dirs.hall()) + path))) << path;

  // The host list: one enciphered 64-byte record per host, in lower case.
  std::string list = ReadFile(dirs.hall() + "Share/advert/domain.dat");
  // Two hosts at 64 bytes each.
  ASSERT_EQ(list.size(), 128u);
  for (int i = 0; i < 2; i++) {
    // Zeroed and larger than a record, so there is always a closing zero behind the 64 deciphered
    // bytes for the string comparison.
    BYTE plain[80] = {};
    int n = sizeof(plain);
    // Each record is deciphered on its own, starting at 64 * i: record 1 begins at byte 64 and
    // needs nothing from record 0.
    ASSERT_TRUE(COskCipher::Process(default_host_list_key(), 128, reinterpret_cast<const BYTE*>(list.data()) + 64 * i,
                                    64, plain, &n, OSK_CIPHER_AES | OSK_CODEC_DECODE));
    EXPECT_STREQ(reinterpret_cast<char*>(plain), i ? "127.0.0.1" : "example.com");
  }

  // A second start keeps the machine's id and a colour the user changed.
  WritePrivateProfileStringA("PLAYER", "FriendColor", "1 2 3",
                             plat::windows_path(dirs.hall() + "users/1001.dat").c_str());
  ASSERT_TRUE(folder.Prepare(o, &error)) << error;
  EXPECT_EQ(Ini(dirs.system_ini(), "SYSTEM", "UniqueID"), id);
  EXPECT_EQ(Ini(dirs.hall() + "users/1001.dat", "PLAYER", "FriendColor"), "1 2 3");
}

TEST(HallFolder, RefusesAHostNameLongerThanItsRecord)
{
  std::vector<uint8_t> out;
  // 63 characters and the closing zero fill the 64-byte record exactly; a 64th character would
  // leave no room for the zero.
  EXPECT_TRUE(hall::HallFolder::BuildHostList({std::string(63, 'a')}, default_host_list_key(), &out));
  EXPECT_EQ(out.size(), 64u);
  EXPECT_FALSE(hall::HallFolder::BuildHostList({std::string(64, 'a')}, default_host_list_key(), &out));
}

TEST(HallTable, EnterDataCarryTheSeatsTheLookersOnAndTheLevelNames)
{
  hall::HallOptions o;
  o.roomOptions = 0x4;
  o.roomFlags2 = 0x1000000;
  o.hallId = 7;
  o.noticePeriod = 600;
  o.siteRoot = "http://127.0.0.1:8080/";
  hall::HallTable table(3);
  // The arguments are user, table, chair and looker-on. The looker-on 2001 shares chair 2 with
  // player 1002, which is allowed because only players occupy a chair.
  ASSERT_TRUE(table.Sit(hall::MakeUserRecord(1001, 3, 0, false)));
  ASSERT_TRUE(table.Sit(hall::MakeUserRecord(1002, 3, 2, false)));
  ASSERT_TRUE(table.Sit(hall::MakeUserRecord(2001, 3, 2, true)));
  std::vector<uint8_t> data = table.BuildEnterData(o);
  EXPECT_EQ(data.size() % 16, 0u);
  // At least this size, not exactly: the data are padded to a multiple of 16 behind the level
  // names.
  ASSERT_GE(data.size(), ENTER_HEAD_SIZE + 3 * sizeof(UserRecord) + LEVEL_AREA_SIZE);

  plat::Reader in(data.data(), data.size());
  GameEnterInfo enter;
  TableInfo info;
  UserRecord records[3];
  // The reader moves on with each record, so the order of these reads is the layout under test:
  // head, table info, the records with players before the looker-on, then the level names.
  ASSERT_TRUE(in.record(enter) && in.record(info) && in.record(records[0]) && in.record(records[1]) &&
              in.record(records[2]));
  EXPECT_EQ(enter.nRoomOptions, 0x4);
  EXPECT_EQ(enter.nRoomFlags2, 0x1000000);
  EXPECT_EQ(enter.nHallId, 7);
  EXPECT_EQ(enter.nNotifyPeriod, 600);
  EXPECT_STREQ(enter.szSiteRoot, "http://127.0.0.1:8080/");
  EXPECT_NE(enter.nHasLevelNames, 0);
  EXPECT_EQ(enter.nRoomCount, 0);
  EXPECT_EQ(info.nTableNo, 3);
  // Counts the seated players, not the chairs up to the highest one in use: chairs 0 and 2 are
  // taken and the count is 2. The looker-on is counted apart.
  EXPECT_EQ(info.nSeatCount, 2);
  EXPECT_EQ(info.nLookOnCount, 1);
  EXPECT_EQ(records[1].nUserID, 1002);
  EXPECT_EQ(records[1].nChair, 2);
  EXPECT_EQ(records[1].nTableNo, 3);
  EXPECT_EQ(records[2].nUserID, 2001);
  EXPECT_EQ(records[2].nLookOn, 1);
  char levels[LEVEL_AREA_SIZE];
  ASSERT_TRUE(in.text(LEVEL_AREA_SIZE, levels, sizeof(levels)));
  // One character more than the name is compared, so the "|" that ends the first name is checked
  // too.
  EXPECT_EQ(std::string(levels).substr(0, std::string(hall::kLevelNames[0]).size() + 1),
            std::string(hall::kLevelNames[0]) + "|");
}

TEST(HallTable, AChairHoldsOnePlayerAndTheLookersOnStopAtSixtyFour)
{
  hall::HallTable table(0);
  ASSERT_TRUE(table.Sit(hall::MakeUserRecord(1, 0, 1, false)));
  // A player who sits on a taken chair is accepted and replaces the one there: one seat remains
  // and user 1 is no longer found.
  ASSERT_TRUE(table.Sit(hall::MakeUserRecord(2, 0, 1, false)));
  EXPECT_EQ(table.seats().size(), 1u);
  EXPECT_EQ(table.Find(1), nullptr);
  // Chairs run from 0 to 3, so chair 4 is refused.
  EXPECT_FALSE(table.Sit(hall::MakeUserRecord(3, 0, 4, false)));
  // All of them watch chair 0; the limit is on the table's total and not on each chair.
  for (int i = 0; i < MAX_LOOKON_COUNT; i++)
    ASSERT_TRUE(table.Sit(hall::MakeUserRecord(100 + i, 0, 0, true)));
  EXPECT_FALSE(table.Sit(hall::MakeUserRecord(999, 0, 0, true)));
  EXPECT_TRUE(table.Leave(2));
  // The first call removed the user, so a second one finds nobody and says so.
  EXPECT_FALSE(table.Leave(2));
}

// Holds a complete hall with its own window. A test that needs other options copies o, resets hall
// and builds another on the same prepared folder; o itself keeps the values that expected results
// are computed from.
class HallWindow : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The blocks received are global and would otherwise carry over from the test before.
    g_received.clear();
    o = BaseOptions(dirs);
    o.roomName = "Room one";
    o.serverPort = 40001;
    o.tableNo = 5;
    folder = std::make_unique<hall::HallFolder>(o.folder, "/bin/true");
    std::string error;
    ASSERT_TRUE(folder->Prepare(o, &error)) << error;
    hall = std::make_unique<hall::GameHall>(o, *folder);
    ASSERT_TRUE(hall->Create(&error)) << error;
    client = MakeClientWindow();
    ASSERT_NE(client, nullptr);
  }
  void TearDown() override
  {
    // The hall goes first, while the client window still exists. The pump at the end clears what
    // is left in the queue, so that it does not reach the next test.
    hall.reset();
    DestroyWindow(client);
    Pump();
  }
  std::string log() const { return ReadFile(o.logFile); }
  // Hall and test share a thread, so the send returns after the hall has handled the block. That
  // is why cds and the data may live on the stack and why the result is the hall's own answer.
  LRESULT CopyData(DWORD type, const void* data, DWORD size)
  {
    COPYDATASTRUCT cds = {type, size, const_cast<void*>(data)};
    return SendMessageA(hall->window(), WM_COPYDATA, Value(client), reinterpret_cast<LPARAM>(&cds));
  }

  HallDirs dirs;
  hall::HallOptions o;
  std::unique_ptr<hall::HallFolder> folder;
  std::unique_ptr<hall::GameHall> hall;
  HWND client = nullptr;
};

TEST_F(HallWindow, ItsClassIsTheOneTheClientLooksFor)
{
  EXPECT_EQ(FindWindowA(HALL_FRAME_CLASS, nullptr), hall->window());
}

TEST_F(HallWindow, TheCommandLineIsTheListTheClientSplits)
{
  // The braces give user 1003, chair 2 and the looker-on flag, which come back below as fields 5,
  // 7 and 8; field 6 is the table from the options.
  std::string line = hall->CommandLine({1003, 2, true});
  std::vector<std::string> fields;
  size_t start = 0;
  // Keeps empty fields, since two bars in a row add an empty string. The text behind the last bar
  // is added after the loop, so 14 bars give 15 fields.
  for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(line.substr(start, bar - start));
  fields.push_back(line.substr(start));
  ASSERT_EQ(fields.size(), 15u);
  EXPECT_EQ(fields[0], "1");
  EXPECT_EQ(fields[1], "127.0.0.1");
  // The hall's window handle travels as a decimal number.
  EXPECT_EQ(fields[3], std::to_string(reinterpret_cast<uintptr_t>(hall->window())));
  EXPECT_EQ(fields[5], "1003");
  EXPECT_EQ(fields[6], "5");
  EXPECT_EQ(fields[7], "2");
  EXPECT_EQ(fields[8], "1");
  EXPECT_EQ(fields[9], "0");
  EXPECT_EQ(fields[10], "Room one");
  EXPECT_EQ(fields[11], "40001");
}

TEST_F(HallWindow, AnswersTheReadyMessageWithTheEncipheredEnterData)
{
  // Seated before the ready message, so that the enter data contain a player's record and not just
  // the head.
  hall->table().Sit(hall::MakeUserRecord(1001, 5, 0, false));
  EXPECT_TRUE(SendMessageA(hall->window(), WM_HALL_GAME_READY, Value(client), 5));
  // Not during the send, which the client is still waiting in.
  EXPECT_TRUE(g_received.empty());
  Pump();
  ASSERT_EQ(g_received.size(), 1u);
  EXPECT_EQ(g_received[0].type, DWORD(COPYDATA_ENTER_INFO));
  EXPECT_EQ(g_received[0].from, hall->window());
  ASSERT_EQ(g_received[0].data.size() % 16, 0u);
  std::vector<BYTE> plain = Decode(g_received[0]);
  // Built again from the same table and options; the comparison covers every byte, the padding
  // included.
  std::vector<uint8_t> expected = hall->table().BuildEnterData(o);
  EXPECT_EQ(plain, expected);
  EXPECT_NE(g_received[0].data, expected);  // enciphered on the way
  EXPECT_NE(log().find("game ready: window " + std::to_string(Value(client)) + ", table 5"), std::string::npos);
  EXPECT_NE(log().find("enter data to window"), std::string::npos);
}

TEST_F(HallWindow, LogsTheClientsBlocksAndRefusesShortOnes)
{
  HallStateBlock state = {};
  state.nWindow = 0;
  state.nUserID = 1001;
  state.nTableNo = 5;
  state.nVersionMajor = 2;
  state.nRoomID = 1;
  EXPECT_TRUE(CopyData(COPYDATA_GAME_STATE, &state, sizeof(state)));
  // TRUE only says that the type is known. The 100 bytes are too few for a state block, so the
  // refusal shows in the log and state_count() stays at 1; an unknown type such as 99 gets FALSE.
  EXPECT_TRUE(CopyData(COPYDATA_GAME_STATE_PLAYING, &state, 100));
  EXPECT_EQ(hall->state_count(), 1);

  HallPageRequest page = {};
  page.nUserID = 1001;
  page.nSign = 1;
  strcpy(page.szUrl, "http://127.0.0.1/rules/vrak.html");
  BYTE enciphered[sizeof(page)];
  // Page and room requests travel enciphered, whereas the state blocks above are sent as they are.
  ASSERT_TRUE(EncodeHallData(sizeof(page), reinterpret_cast<const BYTE*>(&page), enciphered));
  EXPECT_TRUE(CopyData(COPYDATA_OPEN_PAGE, enciphered, sizeof(enciphered)));
  // The same request cut to its first 32 bytes, to be logged as refused.
  EXPECT_TRUE(CopyData(COPYDATA_OPEN_PAGE, enciphered, 32));

  ChangeRoomRequest change = {};
  change.nUserID = 1001;
  change.nTargetRoomID = 9;
  BYTE changeBytes[sizeof(change)];
  ASSERT_TRUE(EncodeHallData(sizeof(change), reinterpret_cast<const BYTE*>(&change), changeBytes));
  EXPECT_TRUE(CopyData(COPYDATA_CHANGE_ROOM, changeBytes, sizeof(changeBytes)));
  EXPECT_FALSE(CopyData(99, changeBytes, 16));

  // These three are posted and not sent, so nothing of them is in the log until Pump() has run.
  PostMessageA(hall->window(), WM_HALL_FORWARD_NOTIFY, Value(client), 42);
  PostMessageA(hall->window(), WM_HALL_CHANGE_CLOTHING, 1001, 0);
  PostMessageA(hall->window(), WM_HALL_BECOME_MEMBER, 1001, 0);
  Pump();

  std::string text = log();
  for (const char* line :
       {"state block (type 2) from window", "user 1001, table 5, chair 0", "server version 2.0: the start failed",
        "state block (type 5) from window", "refused: 100 bytes", "sign 1, url http://127.0.0.1/rules/vrak.html",
        "page request from window", "refused: 32 bytes", "to room 9", "copy data of unknown type 99",
        "forwarded notification from window", "word 42", "change clothing: user 1001", "become member: user 1001"})
    EXPECT_NE(text.find(line), std::string::npos) << line;
}

TEST_F(HallWindow, AnswersARequestForDetailsAndRefusesTheSignatureToAWindowNotOfItsClients)
{
  hall->table().Sit(hall::MakeUserRecord(1002, 5, 3, false));
  PostMessageA(hall->window(), WM_HALL_GET_PLAYER_INFO, Value(client), 1002);
  // This test's window belongs to no client the hall started.
  PostMessageA(hall->window(), WM_HALL_GET_SIGN, Value(client), 0x1234);
  Pump();
  // Two requests but one block: the details were sent and the signature was not.
  ASSERT_EQ(g_received.size(), 1u);

  EXPECT_EQ(g_received[0].type, DWORD(COPYDATA_PLAYER_INFO));
  std::vector<BYTE> plain = Decode(g_received[0]);
  UserRecord details;
  plat::Reader in(plain.data(), plain.size());
  ASSERT_TRUE(in.record(details));
  EXPECT_EQ(details.nUserID, 1002);
  EXPECT_EQ(details.nChair, 3);
  EXPECT_NE(log().find("refused: not a client of this hall"), std::string::npos);
}

TEST_F(HallWindow, TheStepsStartAClientWaitForItsEndAndStop)
{
  hall::HallOptions withSteps = o;
  // A program that ends at once with exit code 0 and never reports ready. The wait for an end is
  // therefore met, while "wait ready 1 50" must run out after 50 ms.
  withSteps.clientPath = "/bin/true";
  withSteps.steps = {"start 1001 1", "wait ended 1 10000", "wait ready 1 50", "frobnicate", "end"};
  // The fixture's hall is destroyed before the next one is built, so two halls never share the
  // window class and the log file.
  hall.reset();
  hall = std::make_unique<hall::GameHall>(withSteps, *folder);
  std::string error;
  ASSERT_TRUE(hall->Create(&error)) << error;
  // A step that fails does not stop the run: the unknown step after the timeout is still read and
  // logged, and "end" then closes the window. The failure is kept for the return value.
  EXPECT_EQ(hall->Run(), 3);  // the ready wait ran out
  EXPECT_EQ(hall->ended_count(), 1);
  std::string text = log();
  EXPECT_NE(text.find("client 1 started: pid"), std::string::npos);
  EXPECT_NE(text.find("user 1001, table 5, chair 1: 1|127.0.0.1|1|"), std::string::npos);
  EXPECT_NE(text.find("client 1 (user 1001) ended: exit code 0"), std::string::npos);
  EXPECT_NE(text.find("step \"wait ready 1 50\": timed out with 0"), std::string::npos);
  EXPECT_NE(text.find("step \"frobnicate\": not understood"), std::string::npos);
  EXPECT_FALSE(IsWindow(hall->window()));
}

// A client that ends without telling the hall it left (one that restarts itself, or one gone
// wrong) keeps its chair: the enter data the hall sends its next window hold it.
TEST_F(HallWindow, AClientThatEndsWithoutItsStateBlockKeepsItsChair)
{
  hall::HallOptions withSteps = o;
  withSteps.clientPath = "/bin/true";
  withSteps.steps = {"start 1001 1", "wait ended 1 10000", "end"};
  hall.reset();
  hall = std::make_unique<hall::GameHall>(withSteps, *folder);
  std::string error;
  ASSERT_TRUE(hall->Create(&error)) << error;
  hall->Run();
  // Without this check the test could pass for the wrong reason, since a client that is still
  // running would hold its chair as well.
  ASSERT_EQ(hall->ended_count(), 1);
  const UserRecord* kept = hall->table().Find(1001);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->nChair, 1);
}

TEST_F(HallWindow, EachClientGetsAProgramFolderOfItsOwnBelowTheHomesFolder)
{
  std::string script = dirs.root() + "/client.sh";
  // Each client writes the home it was given into that very home. printf without a newline makes
  // the file equal to the path, and the temporary stream is closed at the end of the statement,
  // before the script is run.
  std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$VRAK_HOME\" > \"$VRAK_HOME/home.txt\"\n";
  fs::permissions(script, fs::perms::owner_all);
  hall::HallOptions withHomes = o;
  withHomes.clientPath = script;
  withHomes.clientHomes = dirs.root() + "/homes";
  // The count in "wait ended 2" covers both clients, so both files are complete before the run
  // ends.
  withHomes.steps = {"start 1001 1", "start 1002 2", "wait ended 2 10000", "end"};
  hall.reset();
  hall = std::make_unique<hall::GameHall>(withHomes, *folder);
  std::string error;
  ASSERT_TRUE(hall->Create(&error)) << error;
  EXPECT_EQ(hall->Run(), 0);
  // A shell redirection creates a file but not its folder, so a readable home.txt also shows that
  // the hall made the folder before it started the client.
  for (const char* user : {"1001", "1002"})
    EXPECT_EQ(ReadFile(withHomes.clientHomes + "/" + user + "/home.txt"), withHomes.clientHomes + "/" + user);
}
