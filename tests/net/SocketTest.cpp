// COskSocket against a fake game server on loopback: the greeting, requests and replies, time-outs,
// late replies, reassembly both ways, notifications, dripped bytes, bad frames, close and reset.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "FakeGameServer.h"
#include "net/COskSocket.h"
#include "plat/clock.h"
#include "win/user.h"

namespace {

const BYTE kKey[16] = {'v', 'r', 'a', 'k', '-', 's', 'o', 'c', 'k', 'e', 't', '-', 'k', 'e', 'y', '!'};
// 20 characters and the terminating zero, which is why some calls below pass 21 as the length.
const BYTE kGreeting[OSK_GREETING_LENGTH] = "Hello! Game Channel.";

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A copy of what a notification carried, so that tests can look at it after the posted objects are
// freed.
struct Note {
  int code;
  int connectionId;
  int messageId;
  int socket;
  std::vector<BYTE> data;
};

// Gives data in which a lost, repeated or swapped piece shows. With seed 3 it runs 3, 34, 65 and
// so on, and repeats only after 256 bytes.
std::vector<BYTE> pattern(size_t n, int seed)
{
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i)
    v[i] = BYTE(i * 31 + size_t(seed));
  return v;
}

// A fake server and one client connection owned by the test's thread. The client posts its
// notifications to this thread's queue and pump turns them into Notes. Replies do not come that
// way: request blocks until its reply has arrived.
class SocketTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterSocketWindowClass();
    MSG msg;
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);  // this thread's queue receives the notifications
    server = std::make_unique<testutil::FakeGameServer>(kKey);
  }
  void TearDown() override
  {
    // After Close, one pass of pump frees the notifications still queued, since nobody else would.
    sock.Close();
    pump(0, 0);
    server.reset();
  }

  // By default the calling thread owns the connection and gets its notifications. With owner 0,
  // and no window either, there is nobody to post to.
  BOOL connect(COskSocket& s, DWORD owner = GetCurrentThreadId(), int mode = OSK_START_GREET, DWORD waitMs = 10000)
  {
    return s.Connect("127.0.0.1", server->port(), 5, NULL, owner, mode, kGreeting, OSK_GREETING_LENGTH, waitMs, 0);
  }

  // Collects WM_GAME_SERVER_NOTIFY until n arrived or ms (host time) passed; frees them.
  std::vector<Note> pump(size_t n, int ms)
  {
    std::vector<Note> notes;
    // The queue is emptied before the limits are checked, so pump(0, 0) still makes one pass. With
    // n = 0 it runs for the whole time, and it can return more than n notes.
    for (int waited = 0;; ++waited) {
      MSG msg;
      while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        // Messages for a window, such as those of an owner window, go to its window procedure.
        if (msg.message != WM_GAME_SERVER_NOTIFY || msg.hwnd != NULL) {
          DispatchMessageA(&msg);
          continue;
        }
        auto* route = reinterpret_cast<OskRoute*>(msg.wParam);
        auto* message = reinterpret_cast<OskMessage*>(msg.lParam);
        Note note{message->nHeader[1], route->nConnectionId, route->nMessageId, route->nSocket, {}};
        // The data must be copied before FreeMessageData releases it.
        if (message->nDataLength > 0)
          note.data.assign(message->pData, message->pData + message->nDataLength);
        notes.push_back(note);
        FreeMessageData(message);
        delete message;
        delete route;
      }
      if ((n && notes.size() >= n) || waited >= ms)
        return notes;
      pause_ms(1);
    }
  }

  // Sends one message and, with wantReply 1, waits for the answer. On success the reply's data
  // belongs to the caller, who must free it.
  BOOL request(COskSocket& s, int code, const std::vector<BYTE>& data, OskMessage* reply, int* timedOut,
               DWORD waitMs = 5000, int wantReply = 1)
  {
    OskRoute route = {};
    route.nSocket = int32_t(s.GetSocket());
    route.nReplyExpected = wantReply;
    OskMessage message = {};
    message.nHeader[1] = code;
    message.nDataLength = int32_t(data.size());
    message.pData = data.empty() ? nullptr : const_cast<BYTE*>(data.data());
    return s.Request(&route, &message, reply, timedOut, waitMs, 0, 0, TRUE, NULL, 0);
  }

  // Replies to every request with result 10 and the request's data reversed.
  void echo_replies()
  {
    // Reversing the data shows that the reply really came from the server and is not the request's
    // own buffer handed back.
    server->set_handler([](testutil::FakeGameServer& srv, const testutil::ReceivedRequest& r) {
      if (r.replyExpected)
        srv.reply(r.messageId, 10, std::vector<BYTE>(r.data.rbegin(), r.data.rend()));
    });
  }

  std::unique_ptr<testutil::FakeGameServer> server;
  COskSocket sock{kKey, 128, OSK_CIPHER_AES, 0, TRUE, OSK_MAX_CHUNK};
};

}  // namespace

// The greeting goes out as a 4-byte length, low byte first, and then the 21 bytes. Ids grow from
// one start to the next, so a notification of an earlier connection can be told from one of the
// current.
TEST_F(SocketTest, ConnectSendsTheGreetingAndEachStartTakesANewConnectionId)
{
  ASSERT_TRUE(connect(sock));
  ASSERT_TRUE(server->wait_greeting());
  std::vector<BYTE> expected = {21, 0, 0, 0};
  expected.insert(expected.end(), kGreeting, kGreeting + 21);
  EXPECT_EQ(server->greeting(), expected);
  EXPECT_TRUE(sock.IsConnected());
  LONG first = sock.GetId();
  EXPECT_GT(first, 0);
  sock.Close();
  EXPECT_EQ(sock.GetId(), 0);
  EXPECT_EQ(sock.GetSocket(), INVALID_SOCKET);
  ASSERT_TRUE(connect(sock));
  EXPECT_GT(sock.GetId(), first);
}

// Message ids and frame sequence numbers both count from 1 on a connection. They stay equal here
// because each request fits into one frame.
TEST_F(SocketTest, RequestWaitsForItsReply)
{
  echo_replies();
  ASSERT_TRUE(connect(sock));
  for (int round = 1; round <= 3; ++round) {
    OskMessage reply = {};
    // Starts at -1, so the check for 0 shows that the call sets it.
    int timedOut = -1;
    std::vector<BYTE> body = {1, 2, 3, BYTE(round)};
    ASSERT_TRUE(request(sock, 201140, body, &reply, &timedOut));
    EXPECT_EQ(timedOut, 0);
    EXPECT_EQ(reply.nHeader[1], 10);
    ASSERT_EQ(reply.nDataLength, 4);
    EXPECT_EQ(std::vector<BYTE>(reply.pData, reply.pData + 4), (std::vector<BYTE>{BYTE(round), 3, 2, 1}));
    FreeMessageData(&reply);
  }
  auto got = server->requests();
  ASSERT_EQ(got.size(), 3u);
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].code, 201140);
    EXPECT_EQ(got[i].messageId, int(i + 1));
    EXPECT_EQ(got[i].replyExpected, 1);
    ASSERT_EQ(got[i].frames.size(), 1u);
    EXPECT_EQ(got[i].frames[0].nSequence, int(i + 1));
    EXPECT_EQ(got[i].frames[0].nCrcFlag, 1);
    EXPECT_EQ(got[i].frames[0].nType, OSK_FRAME_MESSAGE);
  }
  EXPECT_FALSE(server->protocol_error());
}

// 10000 bytes need three frames. Fragments are numbered from 1 and only the last one carries the
// last-fragment flag, which tells the receiver that the message is whole.
TEST_F(SocketTest, LongRequestsAndRepliesTravelInFragments)
{
  echo_replies();
  ASSERT_TRUE(connect(sock));
  auto body = pattern(10000, 3);
  OskMessage reply = {};
  int timedOut = 0;
  ASSERT_TRUE(request(sock, 5, body, &reply, &timedOut));
  ASSERT_EQ(reply.nDataLength, 10000);
  EXPECT_EQ(std::vector<BYTE>(reply.pData, reply.pData + 10000), std::vector<BYTE>(body.rbegin(), body.rend()));
  FreeMessageData(&reply);
  auto got = server->requests();
  ASSERT_EQ(got.size(), 1u);
  ASSERT_EQ(got[0].frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(got[0].frames[size_t(k)].nFragment, k + 1);
    EXPECT_EQ(got[0].frames[size_t(k)].nLastFragment, k == 2 ? 1 : 0);
  }
}

TEST_F(SocketTest, ARequestWithoutReplyReturnsOnceSentAndLeavesTheReplyAlone)
{
  ASSERT_TRUE(connect(sock));
  OskMessage reply = {};
  // A marker value: a call that wants no reply must not touch the reply structure.
  reply.nHeader[1] = 4242;
  int timedOut = -1;
  ASSERT_TRUE(request(sock, 7, {9}, &reply, &timedOut, 5000, 0));
  EXPECT_EQ(reply.nHeader[1], 4242);
  EXPECT_EQ(timedOut, 0);
  // The call returns when the bytes are sent, which can be before the server has read them, so the
  // test has to wait before it looks at the list.
  ASSERT_TRUE(server->wait_requests(1));
  EXPECT_EQ(server->requests()[0].replyExpected, 0);
}

TEST_F(SocketTest, AMissingReplyTimesOutOnTheClock)
{
  ASSERT_TRUE(connect(sock));
  // The manual clock starts only after the connect. From here the request's 30 seconds pass only
  // when the test advances the clock.
  plat::ManualClockScope clock(1000);
  std::atomic<bool> done{false};
  BOOL ok = TRUE;
  int timedOut = 0;
  std::thread requester([&] {
    OskMessage reply = {};
    ok = request(sock, 1, {}, &reply, &timedOut, 30000);
    done = true;
  });
  ASSERT_TRUE(server->wait_requests(1));
  pause_ms(20);
  EXPECT_FALSE(done);
  // 29 of the 30 seconds are gone, so the request must still be waiting.
  plat::advance_clock(29000);
  pause_ms(20);
  EXPECT_FALSE(done);
  // The next second reaches the limit. The steps go on, with host time between them, until the
  // requester has noticed it.
  for (int i = 0; i < 100 && !done; ++i) {
    plat::advance_clock(1000);
    pause_ms(10);
  }
  // The results are plain variables written by the other thread, so they are read only after the
  // join.
  requester.join();
  EXPECT_FALSE(ok);
  EXPECT_EQ(timedOut, 1);
}

// The late answer to a timed-out request never answers the next one, whether it arrives before
// that request is sent or while it waits.
TEST_F(SocketTest, ALateReplyNeverAnswersANewerRequest)
{
  std::atomic<int> seen{0};
  // The first request gets no answer. When the second one arrives, the answer to the first is sent
  // ahead of its own, so the client meets the wrong message id while it waits.
  server->set_handler([&](testutil::FakeGameServer& srv, const testutil::ReceivedRequest& r) {
    int n = ++seen;
    if (n == 2) {
      srv.reply(1, 111, {1});  // the first request's answer, late
      srv.reply(2, 222, {2});
    }
    if (n == 3) {
      srv.reply(3, 333, {3});
    }
    (void)r;
  });
  ASSERT_TRUE(connect(sock));
  OskMessage reply = {};
  int timedOut = 0;
  EXPECT_FALSE(request(sock, 1, {}, &reply, &timedOut, 100));
  EXPECT_EQ(timedOut, 1);
  ASSERT_TRUE(request(sock, 2, {}, &reply, &timedOut, 5000));
  EXPECT_EQ(reply.nHeader[1], 222);
  FreeMessageData(&reply);
  ASSERT_TRUE(request(sock, 3, {}, &reply, &timedOut, 5000));
  EXPECT_EQ(reply.nHeader[1], 333);
  FreeMessageData(&reply);
  EXPECT_TRUE(pump(1, 50).empty());  // the late reply was dropped without an error
}

// Here the late answer arrives between the two requests. The second must not take it merely
// because it is already there when the wait begins.
TEST_F(SocketTest, AReplyStoredAfterItsRequestTimedOutIsNotTakenByTheNext)
{
  std::atomic<int> seen{0};
  server->set_handler([&](testutil::FakeGameServer& srv, const testutil::ReceivedRequest&) {
    if (++seen == 2)
      srv.reply(2, 222, {});
  });
  ASSERT_TRUE(connect(sock));
  OskMessage reply = {};
  int timedOut = 0;
  EXPECT_FALSE(request(sock, 1, {}, &reply, &timedOut, 50));
  server->reply(1, 111, {});  // arrives while nobody waits: stored, not read
  // Time for the client to read the late reply before the next request starts.
  pause_ms(50);
  ASSERT_TRUE(request(sock, 2, {}, &reply, &timedOut, 5000));
  EXPECT_EQ(reply.nHeader[1], 222);
  FreeMessageData(&reply);
}

// Without this, a thread in a long request would keep a closing program waiting for up to 60
// seconds.
TEST_F(SocketTest, CloseEndsTheWaitOfARequestOnAnotherThread)
{
  ASSERT_TRUE(connect(sock));
  BOOL ok = TRUE;
  int timedOut = 0;
  std::thread requester([&] {
    OskMessage reply = {};
    ok = request(sock, 1, {}, &reply, &timedOut, 60000);
  });
  ASSERT_TRUE(server->wait_requests(1));
  sock.Close();
  requester.join();
  EXPECT_FALSE(ok);
  // A wait ended by Close is reported like a time-out. A request on a connection already closed
  // fails before any wait, so the flag is 0 further down.
  EXPECT_EQ(timedOut, 1);
  OskMessage reply = {};
  EXPECT_FALSE(request(sock, 1, {}, &reply, &timedOut, 100));
  EXPECT_EQ(timedOut, 0);
}

// The second notification is 9000 bytes long and must arrive as one note, in order after the
// first.
TEST_F(SocketTest, NotificationsArePostedWithTheConnectionId)
{
  ASSERT_TRUE(connect(sock));
  ASSERT_TRUE(server->wait_greeting());
  auto big = pattern(9000, 1);
  server->notify(211040, {1, 2, 3});
  server->notify(211080, big);
  auto notes = pump(2, 3000);
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].code, 211040);
  EXPECT_EQ(notes[0].data, (std::vector<BYTE>{1, 2, 3}));
  EXPECT_EQ(notes[0].connectionId, sock.GetId());
  EXPECT_EQ(notes[0].socket, int(sock.GetSocket()));
  EXPECT_EQ(notes[0].messageId, 1);
  EXPECT_EQ(notes[1].code, 211080);
  EXPECT_EQ(notes[1].data, big);
}

namespace {
// A global, because the static window procedure has no test object to write to.
std::vector<int> g_ownerCodes;
struct OwnerWindow {
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
  {
    if (msg == WM_GAME_SERVER_NOTIFY) {
      // The window owns the posted route and message, just as a thread that takes them from its
      // queue does.
      auto* route = reinterpret_cast<OskRoute*>(wp);
      auto* message = reinterpret_cast<OskMessage*>(lp);
      g_ownerCodes.push_back(message->nHeader[1]);
      FreeMessageData(message);
      delete message;
      delete route;
      return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
  }
};
}  // namespace

TEST_F(SocketTest, AnOwnerWindowReceivesTheNotifications)
{
  WNDCLASSA wc = {};
  wc.lpfnWndProc = OwnerWindow::proc;
  wc.lpszClassName = "OskSocketTestOwner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, "OskSocketTestOwner", "", WS_POPUP, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
  ASSERT_TRUE(owner);
  ASSERT_TRUE(sock.Connect("127.0.0.1", server->port(), 5, owner, 0, OSK_START_GREET, kGreeting, 21, 10000, 0));
  ASSERT_TRUE(server->wait_greeting());
  server->notify(300, {});
  // The notification is addressed to a window, so pump returns no note for it but dispatches it,
  // which fills the list.
  for (int i = 0; i < 3000 && g_ownerCodes.empty(); ++i)
    pump(0, 1);
  EXPECT_EQ(g_ownerCodes, std::vector<int>{300});
  sock.Close();
  DestroyWindow(owner);
}

// The pieces cut the stream at 5, 9, 19, 24 and so on, so that its parts arrive incomplete.
// Nothing may be posted until the last byte is in.
TEST_F(SocketTest, DrippedBytesAreDeliveredOnlyWhenTheMessageIsWhole)
{
  ASSERT_TRUE(connect(sock));
  ASSERT_TRUE(server->wait_greeting());
  // 40 bytes in chunks of at most 30 make one fragment of 30 and one of 10.
  auto stream = server->frames(OSK_FRAME_MESSAGE, 1, 211040, pattern(40, 2), 30);
  ASSERT_GT(stream.size(), 100u);  // two fragments
  const size_t drips[] = {5, 4, 10};
  size_t at = 0;
  for (int i = 0; at < stream.size(); ++i) {
    size_t n = std::min(drips[i % 3], stream.size() - at);
    ASSERT_TRUE(server->send_raw(std::vector<BYTE>(stream.begin() + long(at), stream.begin() + long(at + n))));
    at += n;
    // After the last piece the message may arrive at once, so the check for silence applies only
    // before it.
    if (at < stream.size()) {
      EXPECT_TRUE(pump(0, 5).empty()) << "delivered after " << at << " of " << stream.size();
    }
  }
  auto notes = pump(1, 3000);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].data, pattern(40, 2));
}

TEST_F(SocketTest, AnOrderlyCloseIsReportedOnceAndAResetAsAnError)
{
  ASSERT_TRUE(connect(sock));
  ASSERT_TRUE(server->wait_greeting());
  server->close_connection();
  // Asks for two notes although one is expected, so the full 300 ms pass and a second report would
  // be seen.
  auto notes = pump(2, 300);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, GN_CONNECTION_CLOSED);
  EXPECT_EQ(notes[0].connectionId, sock.GetId());
  EXPECT_EQ(notes[0].messageId, 0);
  EXPECT_TRUE(notes[0].data.empty());
  sock.Close();

  // The same client and server objects are used again, which also shows that a connection closed
  // by the server leaves the client able to start anew.
  ASSERT_TRUE(connect(sock));
  ASSERT_TRUE(server->wait_connected());
  ASSERT_TRUE(server->wait_greeting());
  server->reset_connection();
  notes = pump(2, 300);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, GN_CONNECTION_ERROR);
}

// Neither a wrong CRC nor a reply nobody asked for upsets the frame boundaries, so each is
// reported once and the stream can be read on.
TEST_F(SocketTest, BadFramesFromTheServerAreConnectionErrors)
{
  echo_replies();
  ASSERT_TRUE(connect(sock));
  ASSERT_TRUE(server->wait_greeting());

  auto bad = server->frames(OSK_FRAME_MESSAGE, 1, 5, {1, 2, 3});
  // One changed bit is enough. The length word stays intact, so the reader still knows where the
  // next frame begins.
  bad[16] ^= 0x01;  // the CRC word
  server->send_raw(bad);
  auto notes = pump(1, 3000);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, GN_CONNECTION_ERROR);

  server->reply(7, 10, {});  // no request waits
  notes = pump(1, 3000);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, GN_CONNECTION_ERROR);

  // The connection stays usable.
  OskMessage reply = {};
  int timedOut = 0;
  ASSERT_TRUE(request(sock, 9, {4}, &reply, &timedOut));
  FreeMessageData(&reply);
}

// With a false length the reader no longer knows where the next frame starts. It reports one error
// and must not take later bytes for frames, not even those of a good notification.
TEST_F(SocketTest, AHugeLengthWordIsOneErrorAndTheRestOfTheStreamIsIgnored)
{
  ASSERT_TRUE(connect(sock));
  ASSERT_TRUE(server->wait_greeting());
  // The length word, low byte first, is 0x7FFFFFF0, 15 below the largest signed 32-bit number.
  // Only 4 bytes follow it, so the error must come from the length and not from a wait for the
  // rest.
  std::vector<BYTE> huge = {0xF0, 0xFF, 0xFF, 0x7F, 1, 2, 3, 4};
  server->send_raw(huge);
  auto notes = pump(2, 300);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, GN_CONNECTION_ERROR);
  server->notify(5, {});
  EXPECT_TRUE(pump(1, 200).empty());
}

TEST_F(SocketTest, CloseWorksFromEveryStateAndPostsNothingWithoutAnOwner)
{
  COskSocket idle(kKey, 128, OSK_CIPHER_AES, 0, TRUE, OSK_MAX_CHUNK);
  // Close also succeeds on a connection that was never started, and again when repeated.
  EXPECT_TRUE(idle.Close());
  EXPECT_TRUE(idle.Close());

  ASSERT_TRUE(connect(sock, 0));
  ASSERT_TRUE(server->wait_greeting());
  server->close_connection();
  // Lets the client see the server's close while it is still open, the moment at which it would
  // post if it had an owner.
  pause_ms(100);
  sock.Close();
  sock.Close();
  EXPECT_TRUE(pump(1, 100).empty());
}

TEST_F(SocketTest, AStartWhoseReaderThreadCannotComeUpFails)
{
  UnregisterSocketWindowClass();  // the reader thread cannot make its window
  // The checks up to the next registration are EXPECTs, which do not leave the test, so the window
  // class is registered again even when one fails.
  EXPECT_FALSE(connect(sock));
  // The TCP connection could be made, so the failed start has to close the socket and take back
  // the id. The same object must then be able to connect.
  EXPECT_EQ(sock.GetSocket(), INVALID_SOCKET);
  EXPECT_EQ(sock.GetId(), 0);
  RegisterSocketWindowClass();
  EXPECT_TRUE(connect(sock));
}

TEST_F(SocketTest, ConnectFailsWhenNothingListens)
{
  // The port has to be read while the server exists. After the reset nothing listens on it.
  int port = server->port();
  server.reset();
  EXPECT_FALSE(
      sock.Connect("127.0.0.1", port, 2, NULL, GetCurrentThreadId(), OSK_START_GREET, kGreeting, 21, 10000, 0));
  EXPECT_EQ(sock.GetSocket(), INVALID_SOCKET);
  EXPECT_FALSE(sock.Connect("no-such-host.invalid", 1, 2, NULL, 0, OSK_START_GREET, kGreeting, 21, 10000, 0));
  server = std::make_unique<testutil::FakeGameServer>(kKey);
}

TEST_F(SocketTest, StartModeOneWaitsForTheServersFirstBytesAndDiscardsThem)
{
  // Set before the connect, because in this mode the client does not open with a greeting and the
  // server must not wait for one.
  server->set_expect_no_greeting(true);
  // The connect blocks until the server's first bytes arrive, so they have to be sent from another
  // thread. The 50 ms let the client get into its wait first.
  std::thread greeter([&] {
    server->wait_connected();
    pause_ms(50);
    server->send_raw({1, 2, 3, 4, 5});
  });
  EXPECT_TRUE(connect(sock, GetCurrentThreadId(), OSK_START_WAIT_PEER, 5000));
  greeter.join();
  EXPECT_TRUE(pump(1, 100).empty());  // those bytes were no frame and are gone
  // A normal frame after the discarded bytes must be read from its first byte, which shows that
  // nothing of them was kept.
  server->notify(77, {});
  auto notes = pump(1, 3000);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, 77);
}

namespace {

// Sends only part of the first frame, then fails, as a connection that breaks mid-frame.
class HalfSendingSocket : public COskSocket {
public:
  using COskSocket::COskSocket;
  // While m_bBreak is set, the first call sends at most 10 bytes and returns that short count. The
  // next call, for the rest of the frame, fails with a reset.
  int Send(SOCKET socket, const BYTE* bytes, int length, const char* host, int port) override
  {
    if (m_bBreak) {
      if (m_bSentPart) {
        WSASetLastError(WSAECONNRESET);
        return -1;
      }
      m_bSentPart = true;
      return COskSocket::Send(socket, bytes, length < 10 ? length : 10, host, port);
    }
    return COskSocket::Send(socket, bytes, length, host, port);
  }
  bool m_bBreak = false;
  bool m_bSentPart = false;
};

}  // namespace

TEST_F(SocketTest, AFrameSentOnlyInPartBreaksTheConnection)
{
  HalfSendingSocket half(kKey, 128, OSK_CIPHER_AES, 0, TRUE, OSK_MAX_CHUNK);
  ASSERT_TRUE(connect(half));
  // Set only after the connect, so that the greeting still goes out whole.
  half.m_bBreak = true;
  OskMessage reply = {};
  int timedOut = 0;
  EXPECT_FALSE(request(half, 1, {1, 2, 3}, &reply, &timedOut));
  // A failed send is not a time-out, so the caller can tell the two apart.
  EXPECT_EQ(timedOut, 0);
  auto notes = pump(1, 1000);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].code, GN_CONNECTION_ERROR);
  // Nothing more goes out on a stream the server can no longer follow.
  EXPECT_FALSE(request(half, 2, {4}, &reply, &timedOut, 100, 0));
  half.Close();
}
