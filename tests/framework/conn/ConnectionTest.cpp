// The request layer: not connected, time-outs by code on the manual clock, the server's text,
// replies without wanted data, statistics; the version check and the activity configuration
// against a scripted server and against vrak-server; the proxy settings.
#include <thread>

#include "ConnFixture.h"
#include "ProxyPeers.h"
#include "e2e/ServerPeers.h"
#include "plat/clock.h"
#include "plat/path.h"

namespace {

using testutil::bytes_of;
using testutil::ints;

class Connection : public testutil::ConnFixture {};

TEST(ConnectionAlone, ARequestWithoutAConnectionSendsNothingAndSaysWhy)
{
  CGameConnection conn(nullptr, 0, 0, 0);
  CString error = "before";
  int length = 0, result = 0;
  // An address that is not null, so that the null expected below proves the call wrote to data.
  char* data = reinterpret_cast<char*>(1);
  EXPECT_FALSE(conn.SendRequest(error, GR_START_GAME, &length, nullptr, &result, &data, TRUE));
  EXPECT_EQ(result, GR_RESULT_DISCONNECTED);
  EXPECT_STREQ(error, "与服务器连接断开。");
  EXPECT_EQ(data, nullptr);
}

// The last code, 123456, stands for one the table does not know: it gets the same 10 seconds as
// GR_START_GAME.
TEST(ConnectionAlone, TimeOutsFollowTheRequestCode)
{
  CGameConnection conn(nullptr, 0, 0, 0);
  const struct {
    int code, seconds;
  } cases[] = {{GR_ENTER_GAME, 30},       {GR_CLAIM_ALLOWANCE, 30}, {GR_CLAIM_ALLOWANCE2, 30},
               {GR_ALLOWANCE_CONFIG, 30}, {GR_CHECK_VERSION, 15},   {GR_LEAVE_GAME, 5},
               {GR_QUERY_IN_GAME, 5},     {GR_START_GAME, 10},      {123456, 10}};
  for (const auto& c : cases)
    EXPECT_EQ(conn.GetRequestTimeout(c.code), c.seconds) << c.code;
}

// A second thread sends while this one moves the clock. For the 5 second code the clock goes to
// 4999 ms, where the request must still be waiting, and then to 5000 ms, where it must end.
TEST_F(Connection, AnUnansweredRequestTimesOutAfterItsSecondsOnTheClock)
{
  silent(true);
  const struct {
    int code, seconds;
  } cases[] = {{GR_QUERY_IN_GAME, 5}, {GR_START_GAME, 10}, {GR_CHECK_VERSION, 15}, {GR_ENTER_GAME, 30}};
  for (const auto& c : cases) {
    plat::ManualClockScope clock;
    // Atomic because it is read while the sender may still be running; ok, result and error are
    // read after join and need no such care.
    std::atomic<bool> done{false};
    CString error;
    int result = 0, length = 0;
    BOOL ok = TRUE;
    // The server keeps its request list over the whole test, so each round waits for one more than
    // it already holds.
    size_t before = server->requests().size();
    std::thread ui([&] {
      ok = conn().SendRequest(error, c.code, &length, nullptr, &result, nullptr, TRUE);
      done = true;
    });
    ASSERT_TRUE(server->wait_requests(before + 1));
    // The request reaching the server does not show that the sender has begun to wait for the
    // reply; this real pause gives it time to do so before the clock moves.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    plat::advance_clock(plat::Ticks(c.seconds) * 1000 - 1);
    // Real time for a request that ended too early to set done; without the pause the check could
    // pass before the sender woke up.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done) << c.code;
    plat::advance_clock(1);
    ui.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(result, GR_RESULT_TIMEOUT) << c.code;
    EXPECT_STREQ(error, "请求处理超时。");
  }
}

TEST_F(Connection, AServerTextIsTheErrorEvenWithoutATerminator)
{
  // Three bytes with no closing zero: the length of the reply has to bound the text. The text goes
  // to error, so the caller gets a length of 0 and a null data pointer.
  answer(GR_START_GAME, GR_RESULT_SERVER_TEXT, {'a', 'b', 'c'});
  CString error;
  int length = 0, result = 0;
  char* data = nullptr;
  EXPECT_FALSE(conn().SendRequest(error, GR_START_GAME, &length, nullptr, &result, &data, TRUE));
  EXPECT_STREQ(error, "abc");
  EXPECT_EQ(result, GR_RESULT_SERVER_TEXT);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(data, nullptr);
}

// SendRequest returns TRUE for a result code it does not know and hands over the code and the
// data, leaving the judgement to the caller. Here two words come back as 8 bytes.
TEST_F(Connection, AnUnknownResultLeavesTheTextAndANoReplyRequestGivesNothing)
{
  answer(GR_START_GAME, 4711, ints({1, 2}));
  CString error = "kept";
  int length = 0, result = 0;
  char* data = nullptr;
  EXPECT_TRUE(conn().SendRequest(error, GR_START_GAME, &length, nullptr, &result, &data, TRUE));
  EXPECT_STREQ(error, "kept");
  EXPECT_EQ(result, 4711);
  ASSERT_EQ(length, 8);
  // The reply block belongs to the caller and is released with free, not delete.
  free(data);

  // Remembered to show that a request without a wanted reply adds no round trip to the statistics.
  unsigned counted = conn().GetRoundTripCount();
  // Leftover values from an earlier call: the length goes in as the size of the body and comes
  // back as the size of the reply, so 5 must turn into 0, as must the result 99.
  result = 99, length = 5;
  BYTE body[5] = {1, 2, 3, 4, 5};
  data = reinterpret_cast<char*>(1);
  EXPECT_TRUE(conn().SendRequest(error, GR_CHAT, &length, body, &result, &data, FALSE));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(length, 0);
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(conn().GetRoundTripCount(), counted);
}

// A game whose time-out table allows longer waits.
class LongWaitConnection : public CGameConnection {
public:
  LongWaitConnection() : CGameConnection(nullptr, 0, 0, 0) {}
  int GetRequestTimeout(int) override { return 100; }
};

// The figures are taken from round trips of answered requests and cleared by each report. The trip
// below lasts 70000 ms and is reported as 60000, the cap, both as average and as longest.
TEST_F(Connection, NetStatsReportTheAverageAndLongestCappedAndStartAgain)
{
  // The first report starts the figures again; the second has nothing to report.
  conn().ReportNetStats();
  conn().ReportNetStats();
  NetStatsRequest zero = {1001, 0, 0, 0};
  EXPECT_EQ(last_request(2).data, bytes_of(zero));
  // From here a second connection talks to the same server. Its request list runs on: the two
  // reports were the first two, so the slow request is the third and its report the fourth.
  conn().Disconnect();

  // One request of 70 seconds on the manual clock.
  LongWaitConnection slow;
  slow.InitCodec();
  int reason = 0;
  ASSERT_TRUE(slow.Connect("", "127.0.0.1", server->port(), &reason));
  // Taken over once the connection stands, so that the manual clock covers the request and its
  // reply.
  plat::ManualClockScope clock;
  // GR_START_GAME has no stored answer, so the handler keeps quiet and the test sends the reply
  // itself after moving the clock.
  silent(true);
  BOOL ok = FALSE;
  std::thread ui([&] {
    CString error;
    int result = 0, length = 0;
    ok = slow.SendRequest(error, GR_START_GAME, &length, nullptr, &result, nullptr, TRUE);
  });
  ASSERT_TRUE(server->wait_requests(3));
  // Within the 100 seconds LongWaitConnection allows; with the usual 10 seconds for this code the
  // request would time out instead.
  plat::advance_clock(70000);
  // The reply has to carry the id of the waiting request, which is the last one the server
  // received.
  server->reply(server->requests().back().messageId, GR_RESULT_OK, {});
  ui.join();
  EXPECT_TRUE(ok);
  EXPECT_EQ(slow.GetRoundTripCount(), 1u);
  slow.ReportNetStats();
  NetStatsRequest capped = {1001, 60000, 60000, 0};
  EXPECT_EQ(last_request(4).data, bytes_of(capped));
  EXPECT_EQ(slow.GetRoundTripCount(), 0u);
  EXPECT_EQ(slow.GetRoundTripMax(), 0u);
  slow.Disconnect();
}

// The client is version 1.3, as the test application's constructor says. The major number is
// compared first: 0.9 counts as older than the client although 9 is above 3. A newer server
// version gives back the number that differs, so 2.0 yields major 2 and minor 0, and 1.5 yields
// major 0 and minor 5.
TEST_F(Connection, TheVersionCheckComparesWithTheClientsVersionAndRefusesShortOrFailedReplies)
{
  const struct {
    int result;
    std::vector<BYTE> data;
    BOOL ok;
    const char* text;
    int major, minor;
  } cases[] = {
      {GR_RESULT_OK, ints({1, 3, 0, 0, 0, 0, 0}), TRUE, "", 0, 0},
      {GR_RESULT_OK, ints({2, 0, 0, 0, 0, 0, 0}), FALSE, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 2, 0},
      {GR_RESULT_OK, ints({1, 5, 0, 0, 0, 0, 0}), FALSE, "您的游戏程序需要更新。", 0, 5},
      {GR_RESULT_OK, ints({1, 2, 0, 0, 0, 0, 0}), FALSE, "服务正在更新中，请稍候再试。", 0, 0},
      {GR_RESULT_OK, ints({0, 9, 0, 0, 0, 0, 0}), FALSE, "服务正在更新中，请稍候再试。", 0, 0},
      {GR_RESULT_OK, ints({1}), FALSE, "服务器繁忙，请稍候再试。", 0, 0},
      {GR_RESULT_OK, {}, FALSE, "服务器繁忙，请稍候再试。", 0, 0},
      {GR_RESULT_FAILED, ints({1, 3, 0, 0, 0, 0, 0}), FALSE, "请求处理失败。", 0, 0},
      {4711, ints({1, 3, 0, 0, 0, 0, 0}), FALSE, "服务器繁忙，请稍候再试。", 0, 0},
      {GR_RESULT_SERVER_TEXT, {'x', 'y', 0}, FALSE, "xy", 0, 0},
  };
  for (const auto& c : cases) {
    answer(GR_CHECK_VERSION, c.result, c.data);
    CString error;
    // Starting at -1 shows that both numbers are written in every case, also when the reply is too
    // short or has failed.
    int major = -1, minor = -1;
    EXPECT_EQ(conn().CheckVersion(error, &major, &minor), c.ok) << c.text;
    EXPECT_STREQ(error, c.text);
    EXPECT_EQ(major, c.major) << c.text;
    EXPECT_EQ(minor, c.minor) << c.text;
  }
}

TEST_F(Connection, TheActivityConfigurationIsReadAsFarAsItCame)
{
  ActivityConfigReply reply = {};
  reply.bEnabled = 1;
  reply.nCount = 14;  // clamped to ten
  // Holds the awkward entries on purpose: 9 and -1 lie outside the seven activities, 6 comes
  // twice, and 4 stands tenth where the text has nine items.
  const int indices[10] = {2, 0, 9, -1, 5, 6, 6, 1, 3, 4};
  std::memcpy(reply.nIndex, indices, sizeof indices);
  std::snprintf(reply.szItems, sizeof reply.szItems,
                "800x600!http://a.test/recharge|x5!http://b.test/|9|!|320x!http://d|1x2!http://e|640x480!http://f|"
                "7x8!http://g|1x1!http://h");
  answer(GR_ACTIVITY_CONFIG, GR_RESULT_OK, bytes_of(reply));
  ASSERT_TRUE(conn().QueryActivityConfig());
  EXPECT_TRUE(app().IsActivityEnabled());
  ActivityLink recharge = app().GetActivityLink(2);
  EXPECT_EQ(recharge.nWidth, 800);
  EXPECT_EQ(recharge.nHeight, 600);
  EXPECT_STREQ(recharge.strUrl, "http://a.test/recharge");
  ActivityLink signin = app().GetActivityLink(0);
  EXPECT_EQ(signin.nWidth, 0);
  EXPECT_EQ(signin.nHeight, 0);
  EXPECT_STREQ(signin.strUrl, "http://b.test/");
  EXPECT_STREQ(app().GetActivityLink(5).strUrl, "http://d");
  // A width without a height is kept: "320x" gives 320.
  EXPECT_EQ(app().GetActivityLink(5).nWidth, 320);
  EXPECT_EQ(app().GetActivityLink(6).nWidth, 640);    // the later entry replaces the earlier
  EXPECT_STREQ(app().GetActivityLink(4).strUrl, "");  // its item lies past the tenth bar field

  // A block cut after two indices takes those two only.
  ActivityConfigReply cut = {};
  cut.bEnabled = 0;
  cut.nCount = 5;
  cut.nIndex[0] = 1;
  cut.nIndex[1] = 3;
  auto bytes = bytes_of(cut);
  // The count still says 5, but 16 bytes hold two leading words and two indices, so the length
  // that arrived has to limit the reading.
  bytes.resize(16);
  answer(GR_ACTIVITY_CONFIG, GR_RESULT_OK, bytes);
  // The list is added to and not replaced: it grows by two although the first reply named
  // activities 1 and 3 as well.
  size_t before = app().GetConfiguredActivities().size();
  ASSERT_TRUE(conn().QueryActivityConfig());
  EXPECT_FALSE(app().IsActivityEnabled());
  EXPECT_EQ(app().GetConfiguredActivities().size(), before + 2);

  // A successful result without data is a failed query.
  answer(GR_ACTIVITY_CONFIG, GR_RESULT_OK, {});
  EXPECT_FALSE(conn().QueryActivityConfig());
}

TEST(ProxySettings, MissingKeysGiveADirectConnectionAndASocks5Default)
{
  char folder[] = "/tmp/vrak-conn-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string ini = std::string(folder) + "/RuriVeve.ini";
  std::string windows = plat::windows_path(ini);
  CGameConnection conn(nullptr, 0, 0, 0);
  // The ini file does not exist yet, so each value read here is a default.
  conn.LoadProxySettings(windows.c_str());
  EXPECT_FALSE(conn.GetProxyNeed());
  EXPECT_EQ(conn.GetProxyPort(), 1080);
  EXPECT_EQ(conn.GetProxyType(), 3);
  WritePrivateProfileStringA("PROXY", "Need", "1", windows.c_str());
  WritePrivateProfileStringA("PROXY", "Host", "proxy.example.invalid", windows.c_str());
  conn.LoadProxySettings(windows.c_str());
  EXPECT_TRUE(conn.GetProxyNeed());
  EXPECT_EQ(conn.GetProxyType(), 3);
  EXPECT_EQ(conn.GetProxyPort(), 1080);
  EXPECT_STREQ(conn.GetProxyHost(), "proxy.example.invalid");

  // A tunnel that cannot be made reports the proxy as the reason.
  WritePrivateProfileStringA("PROXY", "Host", "127.0.0.1", windows.c_str());
  // Nothing is expected to listen on port 1 of loopback, so the connection to the proxy fails
  // before the target port 9 matters.
  WritePrivateProfileStringA("PROXY", "Port", "1", windows.c_str());
  conn.LoadProxySettings(windows.c_str());
  int reason = 0;
  EXPECT_FALSE(conn.Connect("", "127.0.0.1", 9, &reason));
  EXPECT_EQ(reason, CONNECT_REASON_PROXY);
  std::remove(ini.c_str());
  rmdir(folder);
}

// Client, scripted proxy and scripted server run in one process. The proxy plays its part of the
// SOCKS5 exchange byte by byte, then passes everything on to the server, which echoes the request.
TEST(ProxySettings, WithNeedSetTheConnectionGoesThroughTheSocks5TunnelAndGreetsTheServer)
{
  RegisterSocketWindowClass();
  testutil::FakeGameServer server(testutil::kTestKey);
  server.set_handler([](testutil::FakeGameServer& s, const testutil::ReceivedRequest& r) {
    if (r.replyExpected)
      s.reply(r.messageId, GR_RESULT_OK, r.data);
  });
  int target = server.port();
  std::atomic<int> methods{0};
  testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& c) {
    std::vector<unsigned char> head, rest;
    // A SOCKS5 client opens with its version and the number of methods, followed by one byte for
    // each method.
    if (!c.read_exact(2, head) || !c.read_exact(head[1], rest))
      return;
    methods = head[1];
    // Version 5, method 0: the proxy picks no authentication, so no user and password exchange
    // follows.
    c.write(std::vector<unsigned char>{5, 0});
    std::vector<unsigned char> request, address;
    if (!c.read_exact(4, request))
      return;
    // The fourth byte tells the kind of address. An IPv4 address takes 4 bytes and a port of 2; a
    // name has a length byte first, then that many bytes and the port. They must be read off here,
    // or the relay would hand them to the server.
    if (request[3] == 1)
      c.read_exact(6, address);
    else if (request[3] == 3 && c.read_exact(1, address))
      c.read_exact(size_t(address[0]) + 2, address);
    c.write(std::vector<unsigned char>{5, 0, 0, 1, 127, 0, 0, 1, 0, 0});
    c.relay_to(target);
  });

  char folder[] = "/tmp/vrak-conn-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  std::string ini = std::string(folder) + "/RuriVeve.ini";
  std::string windows = plat::windows_path(ini);
  WritePrivateProfileStringA("PROXY", "Need", "1", windows.c_str());
  WritePrivateProfileStringA("PROXY", "Host", "127.0.0.1", windows.c_str());
  WritePrivateProfileStringA("PROXY", "Port", std::to_string(proxy.port()).c_str(), windows.c_str());

  CGameConnection conn(nullptr, 0, 0, 0);
  conn.LoadProxySettings(windows.c_str());
  conn.InitCodec();
  int reason = 0;
  ASSERT_TRUE(conn.Connect("", "127.0.0.1", target, &reason));
  EXPECT_EQ(reason, 0);
  EXPECT_EQ(methods.load(), 2);  // no authentication and user/password
  ASSERT_TRUE(server.wait_greeting());
  std::vector<BYTE> greeting = server.greeting();
  // Four bytes come before the text, and the text is 20 characters with its closing zero: 4 + 21 =
  // 25.
  ASSERT_EQ(greeting.size(), 25u);
  EXPECT_EQ(0, std::memcmp(greeting.data() + 4, "Hello! Game Channel.", 21));
  CString error;
  int length = 3, result = 0;
  char body[3] = {1, 2, 3};
  char* data = nullptr;
  EXPECT_TRUE(conn.SendRequest(error, GR_START_GAME, &length, body, &result, &data, TRUE));
  // The handler above sends the body back, so three bytes out are three bytes in.
  EXPECT_EQ(length, 3);
  free(data);
  conn.Disconnect();
  std::remove(ini.c_str());
  rmdir(folder);
}

// The real server: version 1.3 passes, 2.0 and 1.5 give the program's texts.
TEST(RealServer, TheVersionCheckAgainstVrakServer)
{
  RegisterSocketWindowClass();
  testutil::test_app().Reset();
  const struct {
    const char* version;
    BOOL ok;
    const char* text;
    int major, minor;
  } cases[] = {{"1.3", TRUE, "", 0, 0},
               {"2.0", FALSE, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 2, 0},
               {"1.5", FALSE, "您的游戏程序需要更新。", 0, 5}};
  // The version is an option of the server's command line, so each case starts a process of its
  // own and stops it at the end.
  for (const auto& c : cases) {
    testutil::ServerProcess server;
    ASSERT_TRUE(server.Start({"--version", c.version, "--quiet"})) << server.error();
    CGameConnection& conn = testutil::test_app().m_connection;
    conn.InitCodec();
    int reason = 0;
    ASSERT_TRUE(conn.Connect("", "127.0.0.1", server.port(), &reason));
    CString error;
    int major = -1, minor = -1;
    EXPECT_EQ(conn.CheckVersion(error, &major, &minor), c.ok) << c.version;
    EXPECT_STREQ(error, c.text);
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
    // Also asked after a refused version: the refusal alone does not close the connection.
    EXPECT_TRUE(conn.QueryActivityConfig());
    conn.Disconnect();
    server.Stop();
  }
}

}  // namespace
