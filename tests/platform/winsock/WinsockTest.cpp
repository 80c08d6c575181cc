/*
 * Checks the Winsock layer over real loopback connections: first the window messages that report
 * socket events, then direct calls for errors, readiness, options and address text. The fixture
 * owns two message-only windows and a listener on a port the system picks. Its tests connect a
 * client whose events go to the first window, let the peer send or close, and read the thread's
 * message queue back as plain records to compare. Order matters there: the connect events are
 * drained before the step under test, so a later record can be put down to that step.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "win/kernel.h"
#include "win/winsock.h"

namespace {

// Two message numbers let a test tell an event of a new selection from one posted under the old
// selection.
constexpr UINT WM_SOCKET = WM_USER + 77;
constexpr UINT WM_SOCKET_B = WM_USER + 78;

// One socket message unpacked: wParam carries the socket, lParam the event in its low word and the
// error in its high word. The defaulted equality compares all four fields, so an expectation also
// pins the message number and the socket.
struct Event {
  UINT message;
  SOCKET socket;
  int event;
  int error;
  bool operator==(const Event&) const = default;
};

// A message-only window, a loopback listener and helpers that pump the thread's queue.
class AsyncSelect : public ::testing::Test {
protected:
  void SetUp() override
  {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "SocketTestWindow";
    // The result is not checked because the class stays registered between tests: from the second
    // test on this call fails and the existing class serves.
    RegisterClassA(&wc);
    m_window = CreateWindowExA(0, "SocketTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    m_other = CreateWindowExA(0, "SocketTestWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system assigns a free one; getsockname below reads it
    // back, and m_address then holds an address clients can connect to.
    ASSERT_EQ(bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    int size = sizeof address;
    ASSERT_EQ(getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size), 0);
    m_address = address;
    ASSERT_EQ(listen(m_listener, 5), 0);
  }
  void TearDown() override
  {
    closesocket(m_listener);
    DestroyWindow(m_window);
    DestroyWindow(m_other);
    WSACleanup();
  }

  // Connects an asynchronous client and accepts its peer; the client's first events are
  // left in the queue.
  void connect_pair(SOCKET* client, SOCKET* peer, long events = FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE)
  {
    *client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    // Selecting switches the socket to non-blocking, which is why the connect below may end with
    // WSAEWOULDBLOCK instead of success. The peer comes from a listener without a selection, so
    // its accept waits for the connection and the peer itself stays blocking.
    ASSERT_EQ(WSAAsyncSelect(*client, m_window, WM_SOCKET, events), 0);
    int result = connect(*client, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address);
    if (result == SOCKET_ERROR) {
      ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    }
    *peer = accept(m_listener, nullptr, nullptr);
    ASSERT_NE(*peer, INVALID_SOCKET);
  }

  // Pumps for `ms` milliseconds, or until `count` socket events have come.
  std::vector<Event> pump(int ms, size_t count = SIZE_MAX)
  {
    std::vector<Event> events;
    DWORD until = GetTickCount() + DWORD(ms);
    // The signed view of the unsigned difference survives a wrap of the tick counter: with until
    // at 0x10 and the counter at 0xFFFFFFF0 the difference is 32, so the loop goes on.
    while (events.size() < count && int(until - GetTickCount()) > 0) {
      MSG msg;
      if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // Sleeps at most 5 ms or until a message arrives, so the deadline is looked at again even
        // when the queue stays empty.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        continue;
      }
      // Messages with other numbers are removed and dropped without being dispatched. The peek
      // names no window, so events for both windows land in the same list in queue order.
      if (msg.message == WM_SOCKET || msg.message == WM_SOCKET_B)
        events.push_back(
            {msg.message, SOCKET(msg.wParam), WSAGETSELECTEVENT(msg.lParam), WSAGETSELECTERROR(msg.lParam)});
    }
    return events;
  }
  // On a timeout the result is an all-zero record, which equals none of the expected events, so
  // the comparison fails instead of the test hanging. Later events stay queued for the next call.
  Event next(int ms = 5000)
  {
    auto events = pump(ms, 1);
    return events.empty() ? Event{0, 0, 0, 0} : events[0];
  }

  HWND m_window = nullptr;
  HWND m_other = nullptr;
  SOCKET m_listener = INVALID_SOCKET;
  sockaddr_in m_address{};
};

}  // namespace

TEST_F(AsyncSelect, AConnectGivesFdConnectThenOneFdWrite)
{
  SOCKET client, peer;
  connect_pair(&client, &peer);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_CONNECT, 0}));
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_WRITE, 0}));
  EXPECT_TRUE(pump(100).empty());
  EXPECT_EQ(send(client, "x", 1, 0), 1);
  EXPECT_TRUE(pump(50).empty());  // FD_WRITE comes again only after a send would block
  closesocket(client);
  closesocket(peer);
}

TEST_F(AsyncSelect, ASendThatWouldBlockBringsFdWriteOnceThereIsRoomAgain)
{
  SOCKET client, peer;
  connect_pair(&client, &peer);
  // Takes FD_CONNECT and the first FD_WRITE out of the queue, so that the next event seen is
  // caused by the steps below.
  pump(200, 2);
  std::vector<char> block(65536, 'q');
  int sent = 0;
  // The peer reads nothing yet, so the buffers fill until a send is refused. That refusal is what
  // arms the next FD_WRITE; the count only stops a loop that would never block.
  while (send(client, block.data(), int(block.size()), 0) != SOCKET_ERROR)
    ASSERT_LT(++sent, 10000);
  ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_TRUE(pump(50).empty());
  // The peer's recv blocks, so it runs on its own thread while this one pumps for the FD_WRITE
  // that the freed room brings.
  std::thread drain([peer] {
    std::vector<char> buffer(65536);
    while (recv(peer, buffer.data(), int(buffer.size()), 0) > 0) {
    }
  });
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_WRITE, 0}));
  // Must come before the join: it ends the stream, so the thread's recv returns 0 once the rest is
  // read and its loop finishes.
  shutdown(client, SD_BOTH);
  drain.join();
  closesocket(client);
  closesocket(peer);
}

TEST_F(AsyncSelect, DataInPiecesGivesOneFdReadPerReadWhileDataRemain)
{
  SOCKET client, peer;
  connect_pair(&client, &peer);
  pump(200, 2);
  ASSERT_EQ(send(peer, "abc", 3, 0), 3);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_READ, 0}));
  std::string got;
  for (int i = 0; i < 3; ++i) {
    char c;
    ASSERT_EQ(recv(client, &c, 1, 0), 1);
    got += c;
    // After "a" and "b" data remain, so a new FD_READ is awaited for up to 5 seconds. After "c"
    // nothing is left, and 100 ms of silence is the expected result.
    auto events = pump(i < 2 ? 5000 : 100, 1);
    if (i < 2)
      EXPECT_EQ(events, (std::vector<Event>{{WM_SOCKET, client, FD_READ, 0}}));
    else
      EXPECT_TRUE(events.empty());
  }
  EXPECT_EQ(got, "abc");
  char c;
  EXPECT_EQ(recv(client, &c, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_EQ(send(peer, "de", 2, 0), 2);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_READ, 0}));
  closesocket(client);
  closesocket(peer);
}

TEST_F(AsyncSelect, AnOrderlyCloseComesOnceAndOnlyAfterTheDataWereRead)
{
  SOCKET client, peer;
  connect_pair(&client, &peer);
  pump(200, 2);
  ASSERT_EQ(send(peer, "xy", 2, 0), 2);
  closesocket(peer);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_READ, 0}));
  // The peer is already closed, but two unread bytes hold FD_CLOSE back, and FD_READ is not
  // repeated until a recv is made.
  EXPECT_TRUE(pump(100).empty());
  char buffer[8];
  ASSERT_EQ(recv(client, buffer, 1, 0), 1);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_READ, 0}));
  // The first one-byte read left "y" behind and brought another FD_READ; this one empties the
  // socket, so FD_CLOSE follows instead.
  ASSERT_EQ(recv(client, buffer, 1, 0), 1);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_CLOSE, 0}));
  // A result of 0 marks the end of the stream, and reading it must not post a second FD_CLOSE.
  EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 0);
  EXPECT_TRUE(pump(100).empty());
  closesocket(client);
}

TEST_F(AsyncSelect, AResetGivesFdCloseWithConnReset)
{
  SOCKET client, peer;
  connect_pair(&client, &peer);
  pump(200, 2);
  // Linger switched on with a timeout of zero makes closesocket abort the connection with a reset
  // rather than close it in order.
  linger hard{1, 0};
  ASSERT_EQ(setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&hard), sizeof hard), 0);
  closesocket(peer);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_CLOSE, WSAECONNRESET}));
  EXPECT_TRUE(pump(100).empty());
  char buffer[8];
  // Reporting the reset in the message does not use it up: this recv and the send after it still
  // fail with the same error.
  EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  // No SIGPIPE: the send fails with an error.
  EXPECT_EQ(send(client, "z", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  closesocket(client);
}

TEST_F(AsyncSelect, SelectingAgainMovesTheSocketAndPostsWaitingDataAtOnce)
{
  SOCKET client, peer;
  connect_pair(&client, &peer);
  pump(200, 2);
  ASSERT_EQ(send(peer, "moved", 5, 0), 5);
  EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_READ, 0}));
  // The five bytes were announced to the old window but not read. The new selection replaces
  // window, message and event mask, and announces them again during the call itself, so the peek
  // below needs no waiting.
  ASSERT_EQ(WSAAsyncSelect(client, m_other, WM_SOCKET_B, FD_READ | FD_CLOSE), 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, m_other, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_SOCKET_B);
  EXPECT_EQ(WSAGETSELECTEVENT(msg.lParam), FD_READ);
  char buffer[16];
  ASSERT_EQ(recv(client, buffer, sizeof buffer, 0), 5);
  closesocket(peer);
  EXPECT_EQ(next(), (Event{WM_SOCKET_B, client, FD_CLOSE, 0}));
  // lEvent 0 stops the messages; the socket stays non-blocking.
  ASSERT_EQ(WSAAsyncSelect(client, m_other, 0, 0), 0);
  ULONG blocking = 0;
  // Going back to blocking mode is accepted only because the selection was cancelled first; with
  // one active it fails with WSAEINVAL, as the accepted socket in the next test shows.
  EXPECT_EQ(ioctlsocket(client, FIONBIO, &blocking), 0);
  closesocket(client);
}

TEST_F(AsyncSelect, AListenerGetsFdAcceptAndTheAcceptedSocketInheritsTheSelection)
{
  ASSERT_EQ(WSAAsyncSelect(m_listener, m_window, WM_SOCKET, FD_ACCEPT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // This client is blocking, yet the connect returns before accept is called, because the
  // listener's backlog completes the connection.
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address), 0);
  EXPECT_EQ(next(), (Event{WM_SOCKET, m_listener, FD_ACCEPT, 0}));
  SOCKET accepted = accept(m_listener, nullptr, nullptr);
  ASSERT_NE(accepted, INVALID_SOCKET);
  // No selection was made on the accepted socket, so a message with its handle shows that it took
  // over the listener's window, message number and events.
  EXPECT_EQ(next(), (Event{WM_SOCKET, accepted, FD_WRITE, 0}));
  ULONG blocking = 0;
  EXPECT_EQ(ioctlsocket(accepted, FIONBIO, &blocking), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(accepted);
  closesocket(client);
}

TEST_F(AsyncSelect, AFailedConnectGivesFdConnectWithTheErrorAndNothingElse)
{
  SOCKET spare = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in closed = m_address;
  closesocket(m_listener);  // nothing listens there any more
  // The fixture's teardown closes whatever m_listener holds, so the spare socket takes the place
  // of the handle just closed.
  m_listener = spare;
  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(WSAAsyncSelect(client, m_window, WM_SOCKET, FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE), 0);
  int result = connect(client, reinterpret_cast<sockaddr*>(&closed), sizeof closed);
  // A refusal on loopback may be known at once or only later. A pending connect must deliver it as
  // a message; an immediate one returns it from the call, and no message is awaited.
  if (result == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
    EXPECT_EQ(next(), (Event{WM_SOCKET, client, FD_CONNECT, WSAECONNREFUSED}));
    EXPECT_TRUE(pump(100).empty());
  } else {
    EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  }
  closesocket(client);
}

TEST(Winsock, BlockingCallsAnswerWithWinsockErrors)
{
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(s, INVALID_SOCKET);
  char c;
  EXPECT_EQ(recv(s, &c, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  DWORD connect_time = 0;
  int size = sizeof connect_time;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&connect_time), &size), 0);
  // All bits set is the answer for a socket that is not connected; a connected one gives its age
  // in seconds.
  EXPECT_EQ(connect_time, 0xFFFFFFFFu);
  sockaddr_in nowhere{};
  nowhere.sin_family = AF_INET;
  nowhere.sin_addr.s_addr = inet_addr("127.0.0.1");
  nowhere.sin_port = htons(1);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&nowhere), sizeof nowhere), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(s);
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(Winsock, SelectReportsAConnectedSocketWritableAndAFailedConnectAsAnException)
{
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  int size = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  listen(listener, 1);

  SOCKET good = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ULONG on = 1;
  ASSERT_EQ(ioctlsocket(good, FIONBIO, &on), 0);
  int result = connect(good, reinterpret_cast<sockaddr*>(&address), sizeof address);
  EXPECT_TRUE(result == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(good, &writable);
  FD_SET(good, &writable);  // the array form keeps one entry per socket
  EXPECT_EQ(writable.fd_count, 1u);
  FD_SET(good, &failed);
  timeval wait{5, 0};
  // The result counts ready entries over all sets: the socket is in both but ready only for
  // writing, which makes 1. Winsock ignores the first argument.
  EXPECT_EQ(select(0, nullptr, &writable, &failed, &wait), 1);
  EXPECT_TRUE(FD_ISSET(good, &writable));
  EXPECT_FALSE(FD_ISSET(good, &failed));
  // Starts at the "not connected" value, so the check below fails if the call leaves it untouched.
  DWORD connect_time = 0xFFFFFFFF;
  size = sizeof connect_time;
  getsockopt(good, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&connect_time), &size);
  EXPECT_LT(connect_time, 10u);
  // With the listener gone its port refuses connections, which the second half relies on when it
  // connects to the same address.
  closesocket(listener);

  SOCKET bad = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ioctlsocket(bad, FIONBIO, &on);
  result = connect(bad, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (result == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(bad, &writable);
    FD_SET(bad, &failed);
    // Winsock reports a failed connect in the exception set alone, whereas POSIX hosts mark such a
    // socket writable, so the layer has to tell the two outcomes apart.
    EXPECT_EQ(select(0, nullptr, &writable, &failed, &wait), 1);
    EXPECT_FALSE(FD_ISSET(bad, &writable));
    EXPECT_TRUE(FD_ISSET(bad, &failed));
    int error = 0;
    size = sizeof error;
    getsockopt(bad, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
    EXPECT_EQ(error, WSAECONNREFUSED);
  }
  timeval none{0, 0};
  fd_set empty;
  FD_ZERO(&empty);
  // With no socket in the sets the call is an error even for a zero timeout; it can't serve as a
  // plain sleep.
  EXPECT_EQ(select(0, &empty, nullptr, nullptr, &none), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(good);
  closesocket(bad);
}

TEST(Winsock, OptionsTranslateBetweenWinsockAndHostForms)
{
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  linger value{1, 7};
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&value), sizeof value), 0);
  linger back{};
  int size = sizeof back;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &size), 0);
  EXPECT_EQ(back.l_onoff, 1);
  EXPECT_EQ(back.l_linger, 7);
  BOOL nodelay = TRUE;
  ASSERT_EQ(setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&nodelay), sizeof nodelay), 0);
  int flag = 0;
  size = sizeof flag;
  ASSERT_EQ(getsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&flag), &size), 0);
  // Only non-zero is required, as the value read back for a switched-on flag need not be 1.
  EXPECT_NE(flag, 0);
  int buffer = 0;
  size = sizeof buffer;
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<char*>(&buffer), &size), 0);
  EXPECT_GT(buffer, 0);
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&buffer), &size), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
  closesocket(s);
}

TEST(Winsock, AddressTextInBothDirections)
{
  struct Case {
    const char* text;
    ULONG host_order;
  };
  // Parts may be decimal, octal after a leading 0 or hexadecimal after 0x, and the last part fills
  // the remaining bytes: in "1.2.65535" 65535 becomes the low 16 bits, giving 0x0102FFFF. So "010"
  // is 8, while "08" is no octal number and fails.
  const Case cases[] = {
      {"127.0.0.1", 0x7F000001}, {"10.1.2.3", 0x0A010203},   {"0x7f.1", 0x7F000001},     {"010.0.0.1", 0x08000001},
      {"1.2.65535", 0x0102FFFF}, {"3232235777", 0xC0A80101}, {"1.2.3.256", INADDR_NONE}, {"1.2.3.4.5", INADDR_NONE},
      {"", INADDR_NONE},         {"1.2.3.4 ", INADDR_NONE},  {"host", INADDR_NONE},      {"08.1.1.1", INADDR_NONE},
  };
  // INADDR_NONE has all bits set, so the byte swap leaves it unchanged and failures fit the same
  // comparison.
  for (const Case& c : cases)
    EXPECT_EQ(ntohl(inet_addr(c.text)), c.host_order) << c.text;
  in_addr address;
  address.s_addr = htonl(0xC0A80001);
  EXPECT_STREQ(inet_ntoa(address), "192.168.0.1");
  EXPECT_EQ(htons(0x1234), 0x3412);
  hostent* local = gethostbyname("127.0.0.1");
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->h_length, 4);
  in_addr first;
  memcpy(&first, local->h_addr, 4);
  EXPECT_EQ(ntohl(first.s_addr), 0x7F000001u);
  // The "invalid" top-level domain is reserved and never resolves, so the lookup has to fail.
  EXPECT_EQ(gethostbyname("no-such-host.invalid"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
}
