// The proxy tunnel: real SOCKS and HTTP proxies (microsocks, danted, tinyproxy) started here on
// loopback, scripted proxies for SOCKS4A and the handshake's edge cases, and the tunnelled
// socket handed to COskSocket for a real request to the fake game server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeGameServer.h"
#include "ProxyPeers.h"
#include "net/COskBlockingProxySocket.h"
#include "net/COskSocket.h"
#include "plat/clock.h"
#include "win/user.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The fake server and the game connection are both built with this key, 16 bytes for the 128 bits
// given to the game connection's constructor. The early notification in the HTTP test is made with
// it too.
const BYTE kKey[16] = {'p', 'r', 'o', 'x', 'y', '-', 't', 'e', 's', 't', '-', 'k', 'e', 'y', '-', '!'};
// The text has 20 characters, and the terminating zero is sent as part of the greeting.
const BYTE kGreeting[OSK_GREETING_LENGTH] = "Hello! Game Channel.";

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Gives a port in network order, as it stands in a SOCKS request: 8080 (0x1F90) becomes 0x1F,
// 0x90.
Bytes port_bytes(int port) { return {BYTE(port >> 8), BYTE(port)}; }

// Each test gets a tunnel through some proxy to the fake game server and then, through
// exchange_through, proves the tunnel by one echoed request. The game connection is a member, so a
// test that makes several tunnels in a loop must close it before the next round attaches another
// socket to it. Notifications come to the test thread's message queue and are collected by drain.
class ProxyTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The sockets depend on this window class, so it has to be registered before a test creates or
    // attaches one.
    RegisterSocketWindowClass();
    MSG msg;
    // A thread has no message queue until it first calls a message function. Peeking without
    // removing creates the queue, so that notifications can be posted to this thread.
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
    server = std::make_unique<testutil::FakeGameServer>(kKey);
    // Echoes the request's data with result code 10, the two things exchange_through checks.
    // Messages that expect no answer get none.
    server->set_handler([](testutil::FakeGameServer& srv, const testutil::ReceivedRequest& r) {
      if (r.replyExpected)
        srv.reply(r.messageId, 10, r.data);
    });
  }
  void TearDown() override
  {
    // Closing comes first, then drain frees the notifications still in the queue, and the server
    // goes last, while no game connection uses it.
    game.Close();
    drain();
    server.reset();
  }

  void drain()
  {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      // A notification posted to the thread has no window. Anything else belongs to a window and
      // is dispatched, which is also how the asynchronous sockets get their events, so the bind
      // test uses this function as its message loop.
      if (msg.message == WM_GAME_SERVER_NOTIFY && msg.hwnd == NULL) {
        // The receiver of a notification owns both the message and the route. The code is noted
        // before they are freed.
        auto* message = reinterpret_cast<OskMessage*>(msg.lParam);
        codes.push_back(message->nHeader[1]);
        FreeMessageData(message);
        delete message;
        delete reinterpret_cast<OskRoute*>(msg.wParam);
      } else {
        DispatchMessageA(&msg);
      }
    }
  }

  // Hands the tunnel to the game connection and makes one real request through it.
  void exchange_through(COskBlockingProxySocket& tunnel)
  {
    // Detach moves ownership of the connected socket to the caller and leaves the proxy object
    // without a handle. From here on only the game connection may close it.
    SOCKET s = tunnel.Detach();
    ASSERT_NE(s, INVALID_SOCKET);
    EXPECT_EQ(tunnel.m_hSocket, INVALID_SOCKET);
    // Attach sends the greeting over the finished tunnel. A failed ASSERT here leaves only this
    // helper, and the calling test goes on.
    ASSERT_TRUE(
        game.Attach(s, NULL, GetCurrentThreadId(), OSK_START_GREET, kGreeting, OSK_GREETING_LENGTH, 10000, "", 0, 10));
    OskRoute route = {};
    route.nReplyExpected = 1;
    Bytes body = {'t', 'u', 'n', 'n', 'e', 'l'};
    OskMessage request = {};
    // The code itself does not matter, because the server's handler echoes whatever comes.
    request.nHeader[1] = 201140;
    request.nDataLength = int32_t(body.size());
    request.pData = body.data();
    OskMessage reply = {};
    int timedOut = 0;
    // The reply has to travel back through the proxy, so a TRUE here shows that the tunnel works
    // in both directions.
    ASSERT_TRUE(game.Request(&route, &request, &reply, &timedOut, 5000, 0, 0, TRUE, NULL, 0));
    EXPECT_EQ(reply.nHeader[1], 10);
    ASSERT_EQ(reply.nDataLength, int(body.size()));
    EXPECT_EQ(Bytes(reply.pData, reply.pData + reply.nDataLength), body);
    // The reply's data belongs to the caller after a successful request.
    FreeMessageData(&reply);
    // 25 is a length word of 4 bytes and the greeting of 21. More or fewer bytes would mean that
    // part of the proxy handshake got into the game stream or that some of the stream was lost.
    EXPECT_EQ(server->greeting().size(), 25u);
  }

  std::unique_ptr<testutil::FakeGameServer> server;
  COskSocket game{kKey, 128, OSK_CIPHER_AES, 0, TRUE, OSK_MAX_CHUNK};
  std::vector<int> codes;
};

// Runs a call under the manual clock; a watchdog moves the clock far on only if the call has
// not come back after a while, so a call that waits out its time-out shows as moved time.
template <class F>
bool returns_without_waiting(F call)
{
  // The manual clock stands still at 5000 unless somebody advances it, so a time-out inside the
  // call cannot run out by itself.
  plat::ManualClockScope clock(5000);
  std::atomic<bool> done{false};
  std::thread watchdog([&] {
    // Gives the call about 5 seconds of host time, in steps of 10 ms, so a call that returns
    // promptly does not hold up the test.
    for (int i = 0; i < 500 && !done; ++i)
      pause_ms(10);
    if (!done)
      plat::advance_clock(120000);
  });
  call();
  done = true;
  // The join must come before the clock is read, as the watchdog may be about to move it. The
  // result is true at 5000 and false at 125000.
  watchdog.join();
  return plat::clock_ticks() == 5000;
}

}  // namespace

// ---- Real proxies --------------------------------------------------------------------------

TEST_F(ProxyTest, Socks5ThroughMicrosocksWithoutAndWithUserAndPassword)
{
  if (!testutil::program_exists("/usr/bin/microsocks"))
    GTEST_SKIP() << "microsocks is not installed";
  for (bool logon : {false, true}) {
    // Each round starts its own proxy on its own port, since microsocks takes the user and
    // password on its command line.
    int port = testutil::free_port();
    std::vector<std::string> args = {"-i", "127.0.0.1", "-p", std::to_string(port)};
    if (logon)
      args.insert(args.end(), {"-u", "player", "-P", "secret"});
    testutil::ChildProcess proxy("/usr/bin/microsocks", args);
    ASSERT_TRUE(testutil::wait_listening(port)) << "microsocks did not start";
    COskBlockingProxySocket tunnel;
    // Null for the user and password means no logon, so the first round runs without one.
    ASSERT_TRUE(tunnel.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_SOCKS5, "127.0.0.1", port,
                                      logon ? "player" : nullptr, logon ? "secret" : nullptr, 10, 0))
        << "logon " << logon << " error " << tunnel.GetProxyError();
    exchange_through(tunnel);
    // Frees the shared game connection, so that the next round can attach its own tunnel.
    game.Close();
  }
}

// The proxy itself works and only the password differs, so the failure must come from the logon
// step and leave no open socket behind.
TEST_F(ProxyTest, Socks5RefusesAWrongPasswordWithItsCode)
{
  if (!testutil::program_exists("/usr/bin/microsocks"))
    GTEST_SKIP() << "microsocks is not installed";
  int port = testutil::free_port();
  testutil::ChildProcess proxy("/usr/bin/microsocks",
                               {"-i", "127.0.0.1", "-p", std::to_string(port), "-u", "player", "-P", "secret"});
  ASSERT_TRUE(testutil::wait_listening(port));
  COskBlockingProxySocket tunnel;
  EXPECT_FALSE(tunnel.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_SOCKS5, "127.0.0.1", port, "player",
                                     "wrong", 10, 0));
  EXPECT_EQ(tunnel.GetProxyError(), PROXYERROR_AUTH);
  EXPECT_EQ(tunnel.m_hSocket, INVALID_SOCKET);
}

TEST_F(ProxyTest, Socks4AndSocks5ThroughDante)
{
  if (!testutil::program_exists("/usr/sbin/danted"))
    GTEST_SKIP() << "dante-server is not installed";
  // One danted process serves both rounds, as it takes SOCKS4 and SOCKS5 clients on the same port.
  int port = testutil::free_port();
  std::string config = "logoutput: stderr\n"
                       "internal: 127.0.0.1 port = " +
                       std::to_string(port) +
                       "\n"
                       "external: 127.0.0.1\n"
                       "clientmethod: none\n"
                       "socksmethod: none\n"
                       "user.privileged: root\n"
                       "user.unprivileged: nobody\n"
                       "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                       "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect bind bindreply }\n";
  // The file is declared before the process, so it is destroyed after it: the proxy is stopped
  // before its configuration is removed.
  testutil::TempFile file("danted.conf", config);
  testutil::ChildProcess proxy("/usr/sbin/danted", {"-f", file.path(), "-N", "1"});
  ASSERT_TRUE(testutil::wait_listening(port)) << "danted did not start";
  for (int type : {PROXY_TYPE_SOCKS4, PROXY_TYPE_SOCKS5}) {
    COskBlockingProxySocket tunnel;
    ASSERT_TRUE(tunnel.ConnectAndWait("127.0.0.1", server->port(), type, "127.0.0.1", port, nullptr, nullptr, 10, 0))
        << "type " << type << " error " << tunnel.GetProxyError();
    exchange_through(tunnel);
    game.Close();
  }
}

TEST_F(ProxyTest, HttpConnectThroughTinyproxyWithBasicCredentials)
{
  if (!testutil::program_exists("/usr/bin/tinyproxy"))
    GTEST_SKIP() << "tinyproxy is not installed";
  int port = testutil::free_port();
  // ConnectPort limits CONNECT to the game server's port, and BasicAuth makes the proxy refuse a
  // request without the right credentials. Both have to match what the test sends below.
  std::string config = "Port " + std::to_string(port) +
                       "\n"
                       "Listen 127.0.0.1\n"
                       "Timeout 30\n"
                       "MaxClients 8\n"
                       "Allow 127.0.0.1\n"
                       "BasicAuth player secret\n"
                       "ConnectPort " +
                       std::to_string(server->port()) +
                       "\n"
                       "LogLevel Critical\n"
                       "User nobody\n"
                       "Group nogroup\n";
  testutil::TempFile file("tinyproxy.conf", config);
  testutil::ChildProcess proxy("/usr/bin/tinyproxy", {"-d", "-c", file.path()});
  ASSERT_TRUE(testutil::wait_listening(port)) << "tinyproxy did not start";

  // A separate object takes the refusal, so the good attempt starts with a fresh one. HTTP has no
  // code of its own for a bad logon here: the refusal is an answer outside 2xx and gives the
  // general error.
  COskBlockingProxySocket refused;
  EXPECT_FALSE(refused.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_HTTP, "127.0.0.1", port, "player",
                                      "wrong", 10, 0));
  EXPECT_EQ(refused.GetProxyError(), PROXYERROR_GENERAL);

  COskBlockingProxySocket tunnel;
  ASSERT_TRUE(
      tunnel.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_HTTP, "127.0.0.1", port, "player", "secret", 10, 0))
      << "error " << tunnel.GetProxyError();
  exchange_through(tunnel);
}

// ---- Scripted proxies ----------------------------------------------------------------------

TEST_F(ProxyTest, Socks4aSendsTheNameAfterTheAddressZeroZeroZeroOne)
{
  int gamePort = server->port();
  // The script fills these on the proxy's thread. The test may read them after ConnectAndWait
  // succeeds, because the script stores them before it sends the reply that the call waits for.
  Bytes request;
  std::string name;
  testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& c) {
    // The fixed part is 9 bytes: version, command, 2 of port, 4 of address and the zero that ends
    // an empty user name. The host name follows, up to its own zero.
    if (!c.read_exact(9, request))
      return;
    std::string rest;
    c.read_until(std::string(1, '\0'), rest, 300);
    name = rest;
    // 90 is the SOCKS4 code for a granted request. The reply is 8 bytes long.
    Bytes reply = {0, 90, 0, 0, 0, 0, 0, 0};
    c.write(reply);
    c.relay_to(gamePort);
  });
  COskBlockingProxySocket tunnel;
  // Names under .invalid never resolve, so the call can only succeed if the client leaves the name
  // to the proxy. The script relays to the game server whatever the name says.
  ASSERT_TRUE(tunnel.ConnectAndWait("game.server.invalid", gamePort, PROXY_TYPE_SOCKS4A, "127.0.0.1", proxy.port(),
                                    nullptr, nullptr, 10, 0));
  Bytes expected = {4, 1};
  auto p = port_bytes(gamePort);
  expected.insert(expected.end(), p.begin(), p.end());
  expected.insert(expected.end(), {0, 0, 0, 1, 0});
  EXPECT_EQ(request, expected);
  EXPECT_EQ(name, std::string("game.server.invalid") + '\0');
  exchange_through(tunnel);
}

// Plain SOCKS4 can carry only an address, so the client must resolve the name itself. When that
// fails there is nothing to ask the proxy for, and it must not even be contacted.
TEST_F(ProxyTest, Socks4WithANameThatDoesNotResolveFailsAtOnceAndSendsNothing)
{
  testutil::ScriptedProxy proxy([](testutil::ProxyConnection&) {});
  COskBlockingProxySocket tunnel;
  BOOL ok = TRUE;
  EXPECT_TRUE(returns_without_waiting([&] {
    ok = tunnel.ConnectAndWait("game.server.invalid", 1, PROXY_TYPE_SOCKS4, "127.0.0.1", proxy.port(), nullptr, nullptr,
                               10, 0);
  }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(tunnel.GetProxyError(), PROXYERROR_NOHOSTNAME);
  // Gives a connection made by mistake time to be accepted and counted before the check for zero.
  pause_ms(50);
  EXPECT_EQ(proxy.accepted(), 0);
}

// A SOCKS5 proxy that drips its method reply and then answers the request with the given reply.
TEST_F(ProxyTest, Socks5RepliesAreTakenWholeForEveryAddressType)
{
  // The length of a SOCKS5 reply depends on its fourth byte: 4 + 4 + 2 bytes for IPv4, 4 + 1 + 15
  // + 2 for the name with its length byte, and 4 + 16 + 2 for IPv6.
  struct Case {
    const char* what;
    Bytes reply;
  } cases[] = {
      {"IPv4, 10 bytes", {5, 0, 0, 1, 127, 0, 0, 1, 0x1F, 0x90}},
      {"a 15-character name, 22 bytes",
       {5, 0, 0, 3, 15, 'p', 'r', 'o', 'x', 'y', '.', 'e', 'x', 'a', 'm', 'p', 'l', 'e', '.', 'x', 0x1F, 0x90}},
      {"IPv6, 22 bytes", {5, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x1F, 0x90}},
  };
  int gamePort = server->port();
  for (const Case& c : cases) {
    Bytes greeting, head;
    testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& conn) {
      if (!conn.read_exact(3, greeting))
        return;
      // The two bytes come 30 ms apart, so the client must wait for the second one and not judge
      // the reply by its first.
      conn.write_dripped({5, 0}, 1, 30);
      if (!conn.read_exact(10, head))
        return;
      // Pieces of 3 bytes fit none of the reply's fields: 10 bytes arrive as 3, 3, 3 and 1, so the
      // client has to put the reply together over several reads.
      conn.write_dripped(c.reply, 3, 5);
      conn.relay_to(gamePort);
    });
    COskBlockingProxySocket tunnel;
    ASSERT_TRUE(tunnel.ConnectAndWait("127.0.0.1", gamePort, PROXY_TYPE_SOCKS5, "127.0.0.1", proxy.port(), nullptr,
                                      nullptr, 10, 0))
        << c.what << " error " << tunnel.GetProxyError();
    // Version 5 and a list of one method, 0, which is no logon.
    EXPECT_EQ(greeting, (Bytes{5, 1, 0})) << c.what;
    // Version 5, connect, a reserved zero, address type 1 for IPv4, the address, and then the
    // port.
    Bytes expected = {5, 1, 0, 1, 127, 0, 0, 1};
    auto p = port_bytes(gamePort);
    expected.insert(expected.end(), p.begin(), p.end());
    EXPECT_EQ(head, expected) << c.what;
    // Any byte of the reply left unread would corrupt the game stream that follows.
    exchange_through(tunnel);
    game.Close();
  }
}

// The proxy keeps the connection open after its last reply in each case, so the client must fail
// because of the bytes it read and not because of a close or a time-out.
TEST_F(ProxyTest, Socks5HandshakeFailuresCarryTheirCodesAndEndAtOnce)
{
  struct Case {
    const char* what;
    const char* user;
    Bytes methodReply;
    Bytes secondReply;
    int code;
  } cases[] = {
      {"no acceptable method", nullptr, {5, 0xFF}, {}, PROXYERROR_VERSION},
      {"not version 5", nullptr, {4, 0}, {}, PROXYERROR_VERSION},
      {"an unknown method", nullptr, {5, 1}, {}, PROXYERROR_METHOD},
      {"user and password without logon", nullptr, {5, 2}, {}, PROXYERROR_NEEDLOGON},
      {"user and password refused", "u", {5, 2}, {1, 1}, PROXYERROR_AUTH},
      {"the request refused", nullptr, {5, 0}, {5, 2, 0, 1, 0, 0, 0, 0, 0, 0}, PROXYERROR_GENERAL},
      {"an unknown address type", nullptr, {5, 0}, {5, 0, 0, 9, 0, 0, 0, 0, 0, 0}, PROXYERROR_GENERAL},
  };
  for (const Case& c : cases) {
    testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& conn) {
      Bytes in;
      // With a user the client offers two methods, no logon and user with password, so its
      // greeting is one byte longer.
      if (!conn.read_exact(c.user ? 4 : 3, in))
        return;
      conn.write(c.methodReply);
      if (!c.secondReply.empty()) {
        // The user and password message or the request, whichever comes.
        conn.read_exact(c.user ? 5 : 10, in);
        conn.write(c.secondReply);
      }
      conn.hold();
    });
    COskBlockingProxySocket tunnel;
    BOOL ok = TRUE;
    EXPECT_TRUE(returns_without_waiting([&] {
      // The password is passed in each case, but a null user means no logon, so in the case
      // without logon the proxy picks a method it was not offered.
      ok = tunnel.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_SOCKS5, "127.0.0.1", proxy.port(), c.user, "p",
                                 30, 0);
    })) << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(tunnel.GetProxyError(), c.code) << c.what;
    EXPECT_EQ(tunnel.m_hSocket, INVALID_SOCKET) << c.what;
  }
}

// The answer and the first game frame go out in one write. The client must stop reading exactly
// after the blank line, or the frame is lost to the game connection.
TEST_F(ProxyTest, HttpSendsBothCredentialHeadersAndLeavesBytesAfterTheAnswerToTheApplication)
{
  int gamePort = server->port();
  std::string request;
  // The notification the server would send first; it must reach the game connection.
  Bytes early = testutil::FakeGameServer::frames_of(OSK_FRAME_MESSAGE, 1, 211040, {7, 7}, kKey);
  testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& conn) {
    if (!conn.read_until("\r\n\r\n", request))
      return;
    std::string answer = "HTTP/1.1 200 Connection established\r\nProxy-agent: test\r\n\r\n";
    Bytes bytes(answer.begin(), answer.end());
    bytes.insert(bytes.end(), early.begin(), early.end());
    conn.write(bytes);
    conn.relay_to(gamePort);
  });
  COskBlockingProxySocket tunnel;
  // Empty strings, unlike null, still ask for credentials: the encoded text is ":" alone, which is
  // "Og==" in Base64.
  ASSERT_TRUE(tunnel.ConnectAndWait("127.0.0.1", gamePort, PROXY_TYPE_HTTP, "127.0.0.1", proxy.port(), "", "", 10, 0));
  std::string target = "127.0.0.1:" + std::to_string(gamePort);
  EXPECT_EQ(request, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target +
                         "\r\nAuthorization: Basic Og==\r\nProxy-Authorization: Basic Og==\r\n\r\n");
  exchange_through(tunnel);
  // The early frame stands before the echoed reply in the stream, so its notification can be
  // collected once the exchange is over.
  drain();
  EXPECT_EQ(codes, std::vector<int>{211040});
}

// Each answer leaves the connection open, so the client has to decide from what it has read. The
// 407 case has no blank line at all and must fail on its status line.
TEST_F(ProxyTest, HttpAnswersOtherThan2xxOrWithoutEndFail)
{
  struct Case {
    const char* what;
    std::string answer;
    bool endless;
  } cases[] = {
      {"407 fails at the end of the status line", "HTTP/1.1 407 Proxy Authentication Required\r\n", false},
      {"not HTTP", "SSH-2.0-OpenSSH\r\n", false},
      {"a status line without a blank", "HTTP/1.1\r\n\r\n", false},
      {"an answer that never ends", "HTTP/1.1 200 OK\r\n", true},
  };
  for (const Case& c : cases) {
    testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& conn) {
      std::string in;
      if (!conn.read_until("\r\n\r\n", in))
        return;
      conn.write(c.answer);
      // A filler line is 52 bytes, so the loop offers up to 104,000 bytes of headers. A client
      // without a limit would read them all and then wait. A failed write means that the client
      // has gone.
      for (int i = 0; c.endless && i < 2000; ++i)
        if (!conn.write("X-Filler: 0123456789012345678901234567890123456789\r\n"))
          break;
      conn.hold();
    });
    COskBlockingProxySocket tunnel;
    BOOL ok = TRUE;
    EXPECT_TRUE(returns_without_waiting([&] {
      ok = tunnel.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_HTTP, "127.0.0.1", proxy.port(), "u", "p", 30,
                                 0);
    })) << c.what;
    EXPECT_FALSE(ok) << c.what;
    EXPECT_EQ(tunnel.GetProxyError(), PROXYERROR_GENERAL) << c.what;
  }
}

// Here the time-out itself is tested, so the clock is moved in small steps by a thread while the
// call waits.
TEST_F(ProxyTest, AProxyThatNeverAnswersTimesOut)
{
  testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& conn) { conn.hold(); });
  plat::ManualClockScope clock(1000);
  std::atomic<bool> done{false};
  std::thread advancer([&] {
    // The clock stands still until the proxy has the connection, so the time runs out in the
    // handshake and not in the connect. The check of done ends the loop if the call returns early.
    while (!done && proxy.accepted() == 0)
      pause_ms(5);
    // Each step is 100 ms of test time for 10 ms of host time. 400 steps make 40 seconds, four
    // times the time-out of 10.
    for (int i = 0; i < 400 && !done; ++i) {
      pause_ms(10);
      plat::advance_clock(100);
    }
  });
  COskBlockingProxySocket tunnel;
  BOOL ok = tunnel.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_SOCKS5, "127.0.0.1", proxy.port(), nullptr,
                                  nullptr, 10, 0);
  done = true;
  advancer.join();
  EXPECT_FALSE(ok);
  // The clock starts at 1000 and the time-out is 10 seconds, so an earlier return than 11000 would
  // mean that the call failed for another reason.
  EXPECT_GE(plat::clock_ticks(), 1000u + 10000u);
  EXPECT_EQ(tunnel.m_hSocket, INVALID_SOCKET);
}

// A refused connect is an answer in itself, so the call must report it without using up any of its
// 30 seconds.
TEST_F(ProxyTest, AProxyThatRefusesTheConnectionFailsAtOnce)
{
  int port = testutil::free_port();  // nothing listens there
  COskBlockingProxySocket tunnel;
  BOOL ok = TRUE;
  EXPECT_TRUE(returns_without_waiting([&] {
    ok = tunnel.ConnectAndWait("127.0.0.1", server->port(), PROXY_TYPE_HTTP, "127.0.0.1", port, "u", "p", 30, 0);
  }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(tunnel.GetProxyError(), PROXYERROR_NOCONN);
}

// Checks the ownership after Detach. If the proxy object still closed its old handle, it would hit
// whichever socket has that number by then.
TEST_F(ProxyTest, TheTunnelledSocketIsClosedOnlyByTheGameConnection)
{
  int gamePort = server->port();
  testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& conn) {
    Bytes in;
    if (!conn.read_exact(9, in))
      return;
    conn.write(Bytes{0, 90, 0, 0, 0, 0, 0, 0});
    conn.relay_to(gamePort);
  });
  auto tunnel = std::make_unique<COskBlockingProxySocket>();
  ASSERT_TRUE(tunnel->ConnectAndWait("127.0.0.1", gamePort, PROXY_TYPE_SOCKS4, "127.0.0.1", proxy.port(), nullptr,
                                     nullptr, 10, 0));
  exchange_through(*tunnel);
  // The number has to be read before Close, which clears it.
  SOCKET used = game.GetSocket();
  game.Close();
  // A new socket takes the freed number; the proxy object must not close it on its way out.
  SOCKET fresh = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(fresh, INVALID_SOCKET);
  // The test proves something only if the number really was taken again, so this is checked as
  // well.
  EXPECT_EQ(fresh, used);
  tunnel.reset();
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(USHORT(gamePort));
  address.sin_addr.s_addr = inet_addr("127.0.0.1");
  // The connect succeeds only if the new socket is still open after the proxy object was
  // destroyed.
  EXPECT_EQ(connect(fresh, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  closesocket(fresh);
}

namespace {

// Records what a bind through the proxy reports.
class BindingProxySocket : public COskProxySocket {
public:
  void OnTunnelFailed(int operation) override { failed = operation; }
  void OnTunnelListening(ULONG address, USHORT port) override
  {
    // The address stays in network order, so it compares directly with the result of inet_addr.
    // Only the port is converted.
    listenAddress = address;
    listenPort = ntohs(port);
  }
  // Zero means that no accept event has come yet, so success and failure both need another value
  // to end the test's wait.
  void OnAccept(int) override { accepted = Accept(incoming) ? 1 : -1; }
  int failed = 0;
  ULONG listenAddress = 0;
  int listenPort = 0;
  int accepted = 0;
  CAsyncSocket incoming;
};

}  // namespace

// A SOCKS4 bind gets two replies on one connection: the first tells where the proxy listens, the
// second that a peer has connected. After that the same connection carries the peer's data.
TEST_F(ProxyTest, Socks4BindReportsTheListeningAddressAndHandsOverTheAcceptedConnection)
{
  Bytes request;
  testutil::ScriptedProxy proxy([&](testutil::ProxyConnection& conn) {
    if (!conn.read_exact(9, request))
      return;
    // The port is 0x1F91, or 8081. For the zero address the client must report the address it used
    // to reach the proxy, 127.0.0.1.
    conn.write(Bytes{0, 90, 0x1F, 0x91, 0, 0, 0, 0});  // address 0: the proxy's own
    pause_ms(30);
    conn.write(Bytes{0, 90, 0, 0, 127, 0, 0, 1});
    conn.write(std::string("hello"));
    conn.hold();
  });
  BindingProxySocket bind;
  bind.ConfigureProxy(PROXY_TYPE_SOCKS4, "127.0.0.1", proxy.port());
  ASSERT_TRUE(bind.Create(0, SOCK_STREAM, FD_ALL_EVENTS));
  ASSERT_TRUE(bind.ListenViaProxy(inet_addr("127.0.0.1")));
  char text[6] = {};
  // Receive is tried only after the accept event. Each pass dispatches the socket events through
  // drain, without which nothing here would move on, and the wait ends after about 3 seconds.
  for (int i = 0; i < 3000 && (bind.accepted == 0 || bind.incoming.Receive(text, 5) != 5); ++i) {
    drain();
    pause_ms(1);
  }
  // Version 4, command 2 for bind, port 0, the expected peer's address and an empty user name.
  EXPECT_EQ(request, (Bytes{4, 2, 0, 0, 127, 0, 0, 1, 0}));
  EXPECT_EQ(bind.failed, 0);
  EXPECT_EQ(bind.listenAddress, inet_addr("127.0.0.1"));
  EXPECT_EQ(bind.listenPort, 0x1F91);
  EXPECT_EQ(bind.accepted, 1);
  // The accepted connection is the control connection itself, so the handle has moved to incoming
  // and the binding socket has none left.
  EXPECT_EQ(bind.m_hSocket, INVALID_SOCKET);
  EXPECT_STREQ(text, "hello");
  bind.incoming.Close();
}
