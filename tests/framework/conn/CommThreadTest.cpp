// The communication thread: its wait dialog shows texts and hides them on the clock, its bar
// keeps moving while the UI thread is blocked in a request, notifications reach the target once
// it is set and are freed while there is none, and Stop joins the thread.
#include <atomic>
#include <thread>

#include "ConnFixture.h"
#include "afx/CWinThread.h"
#include "framework/CGameCommThread.h"
#include "framework/CWaitBarCtrl.h"
#include "framework/protocol/HallCipher.h"
#include "plat/clock.h"
#include "plat/path.h"
#include "plat/display_test.h"
#include "res/resource.h"

namespace {

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Waits (host time) until the condition holds.
template <class F>
bool eventually(F condition, int ms = 5000)
{
  // Only the sleeps are counted, so 5000 ms means up to 1000 checks, and slow conditions stretch
  // the real wait. The condition runs on the calling thread, which lets callers pump messages
  // inside it.
  for (int waited = 0; waited < ms; waited += 5) {
    if (condition())
      return true;
    pause_ms(5);
  }
  // One last check covers a condition that came true during the final sleep.
  return condition();
}

// The dialog appears some time after the thread starts, so this polls for its handle. The thread
// is returned even when that wait runs out; a null result means only that it could not be started.
CGameCommThread* start_thread()
{
  auto* thread = static_cast<CGameCommThread*>(AfxBeginThread(RUNTIME_CLASS(CGameCommThread)));
  if (thread)
    eventually([&] { return thread->GetWaitDialogWnd() != NULL; });
  return thread;
}

// Returns an empty vector when the bar is missing or cannot be captured, so callers must tell that
// apart from a real picture.
std::vector<uint32_t> bar_pixels(HWND dialog)
{
  plat::display_test::Pixels pixels;
  HWND bar = GetDlgItem(dialog, IDC_WAIT_BAR);
  if (!bar || !plat::display_test::window_pixels(bar, &pixels))
    return {};
  return pixels.data;
}

TEST(WaitBar, TheDefaultGradientPeaksAtBandThreeAndWalksRight)
{
  CWaitBarCtrl bar;
  // Blue shows the rounding: 66 - 26 = 40, and 40 / 3 gives 13, so band 0 ends at 26 + 3 * 13 = 65
  // and not at the background's 66.
  bar.SetColors(WAIT_BAR_DEFAULT_FG, WAIT_BAR_DEFAULT_BG);
  // Foreground 46 70 26, background 115 148 66: steps -23, -26, -13 per band.
  const COLORREF expected[6] = {RGB(115, 148, 65), RGB(92, 122, 52), RGB(69, 96, 39),
                                RGB(46, 70, 26),   RGB(69, 96, 39),  RGB(92, 122, 52)};
  for (int i = 0; i < 6; i++)
    EXPECT_EQ(bar.GetBandColor(i), expected[i]) << i;
  // One step moves the peak from band 3 to band 4, and the pattern wraps, so band 0 takes the
  // colour band 5 had.
  bar.Step();
  EXPECT_EQ(bar.GetBandColor(4), RGB(46, 70, 26));
  EXPECT_EQ(bar.GetBandColor(0), expected[5]);
  // A step never passes the background: 5 / 3 rounds to 2, so band 0 would be 6 and stops at 5.
  bar.SetColors(RGB(0, 0, 0), RGB(5, 5, 5));
  EXPECT_EQ(bar.GetBandColor(0), RGB(5, 5, 5));
  EXPECT_EQ(bar.GetBandColor(1), RGB(4, 4, 4));
  // The peak is back at band 3 although the bar had stepped to band 4: setting colours also
  // restarts the walk.
  EXPECT_EQ(bar.GetBandColor(3), RGB(0, 0, 0));
}

TEST(CommThread, AWaitTextWithSecondsHidesItselfOnTheClockAndASecondTextStartsThemAgain)
{
  // The dialog's seconds run on this clock, which moves only through advance_clock, while pause_ms
  // and eventually use host time and so still let the thread work.
  plat::ManualClockScope clock;
  CGameCommThread* thread = start_thread();
  ASSERT_NE(thread, nullptr);
  HWND dialog = thread->GetWaitDialogWnd();
  ASSERT_NE(dialog, (HWND)NULL);
  EXPECT_FALSE(IsWindowVisible(dialog));

  ASSERT_TRUE(CGameCommThread::PostWaitText(thread->m_nThreadID, "正在打开http://a.test...", 3));
  ASSERT_TRUE(eventually([&] { return IsWindowVisible(dialog) != FALSE; }));
  char text[64] = {};
  GetDlgItemTextA(dialog, IDC_WAIT_TEXT, text, sizeof text);
  EXPECT_STREQ(text, "正在打开http://a.test...");

  plat::advance_clock(2000);
  ASSERT_TRUE(CGameCommThread::PostWaitText(thread->m_nThreadID, "再来一次", 3));
  // Posting returns before the text is shown. The clock may move on only once the second text is
  // visible, or the 2 s below could pass before its 3 s have started.
  ASSERT_TRUE(eventually([&] {
    GetDlgItemTextA(dialog, IDC_WAIT_TEXT, text, sizeof text);
    return std::string(text) == "再来一次";
  }));
  plat::advance_clock(2000);  // 4 s after the first text, 2 s after the second
  // That something does not happen cannot be polled for, so the thread gets real time in which it
  // could hide the dialog.
  pause_ms(100);
  EXPECT_TRUE(IsWindowVisible(dialog));
  // Now 3 s have passed since the second text, which is its full time.
  plat::advance_clock(1000);
  EXPECT_TRUE(eventually([&] { return !IsWindowVisible(dialog); }));

  // No text hides at once; a text without seconds stays.
  ASSERT_TRUE(CGameCommThread::PostWaitText(thread->m_nThreadID, "正在连接游戏服务器......", 0));
  ASSERT_TRUE(eventually([&] { return IsWindowVisible(dialog) != FALSE; }));
  plat::advance_clock(60000);
  pause_ms(100);
  EXPECT_TRUE(IsWindowVisible(dialog));
  ASSERT_TRUE(CGameCommThread::PostWaitText(thread->m_nThreadID, nullptr, 0));
  EXPECT_TRUE(eventually([&] { return !IsWindowVisible(dialog); }));
  EXPECT_TRUE(CGameCommThread::Stop(thread));
}

class CommThreadWithServer : public testutil::ConnFixture {};

TEST_F(CommThreadWithServer, TheBarKeepsMovingWhileTheUiThreadIsBlockedInARequest)
{
  CGameCommThread* thread = start_thread();
  ASSERT_NE(thread, nullptr);
  HWND dialog = thread->GetWaitDialogWnd();
  ASSERT_TRUE(CGameCommThread::PostWaitText(thread->m_nThreadID, "正在连接游戏服务器......", 0));
  ASSERT_TRUE(eventually([&] { return IsWindowVisible(dialog) != FALSE; }));

  // The test thread blocks in a request the server never answers; another thread watches.
  silent(true);
  // Shared between the watcher and the test thread, hence atomic.
  std::atomic<int> changes{0};
  std::atomic<bool> blocked{true};
  // Takes a picture of the bar every 100 ms and counts the ones that differ from the one before.
  // Reaching 5 changes therefore needs the request to block for at least half a second.
  std::thread watcher([&] {
    std::vector<uint32_t> last = bar_pixels(dialog);
    while (blocked) {
      pause_ms(100);
      std::vector<uint32_t> now = bar_pixels(dialog);
      if (!now.empty() && now != last)
        changes++;
      last = now;
    }
  });
  CString error;
  int result = 0, length = 0;
  // An EXPECT and not an ASSERT: returning early here would destroy the watcher while it is still
  // joinable, which ends the whole program.
  EXPECT_FALSE(conn().SendRequest(error, GR_QUERY_IN_GAME, &length, nullptr, &result, nullptr, TRUE));
  // Must come before the join, because the watcher loops until this turns false.
  blocked = false;
  watcher.join();
  EXPECT_EQ(result, GR_RESULT_TIMEOUT);
  EXPECT_GE(changes.load(), 5);

  plat::display_test::Pixels pixels;
  ASSERT_TRUE(plat::display_test::window_pixels(dialog, &pixels));
  EXPECT_TRUE(plat::display_test::write_png(pixels, ::testing::TempDir() + "vrak_wait_dialog.png"));

  // The skin's background picture, as a skin change brings it.
  std::string skin = plat::windows_path(VRAK_SOURCE_DIR "/skins/skin1/skin.ini");
  // The block is zeroed, so the path copied without its terminator still ends in a null as long as
  // it is shorter than MAX_PATH. It is handed over with the message and not freed here.
  auto* block = static_cast<char*>(calloc(1, MAX_PATH));
  std::memcpy(block, skin.c_str(), skin.size());
  SendMessageA(dialog, WM_GAME_SKIN, reinterpret_cast<WPARAM>(block), 0);
  // Leaves time for repainting with the new picture before the second capture.
  pause_ms(300);
  plat::display_test::Pixels skinned;
  ASSERT_TRUE(plat::display_test::window_pixels(dialog, &skinned));
  EXPECT_NE(skinned.at(2, 2), pixels.at(2, 2));
  EXPECT_TRUE(plat::display_test::write_png(skinned, ::testing::TempDir() + "vrak_wait_dialog_skinned.png"));
  EXPECT_TRUE(CGameCommThread::Stop(thread));
}

// A window on the test thread that takes the relayed notifications.
struct NotifySink {
  HWND hwnd = NULL;
  // The receiver owns what arrives: the route in WPARAM, the message in LPARAM and the message's
  // data. The data is released first, since it is reached through the message.
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
  {
    if (m == WM_GAME_SERVER_NOTIFY) {
      auto* message = reinterpret_cast<OskMessage*>(l);
      received().push_back(message->nHeader[1]);
      FreeMessageData(message);
      delete message;
      delete reinterpret_cast<OskRoute*>(w);
      return 0;
    }
    return DefWindowProcA(h, m, w, l);
  }
  // One list serves every window that uses this procedure, so codes stay in it from one test to
  // the next unless a test clears them.
  static std::vector<int>& received()
  {
    static std::vector<int> codes;
    return codes;
  }
};

// Builds a notification on the heap, with its code in nHeader[1] and 8 zero bytes of data. Once
// posted, it belongs to the receiving side.
void post_notification(DWORD thread, int code)
{
  auto* route = new OskRoute{};
  auto* message = new OskMessage{};
  message->nHeader[1] = code;
  message->nDataLength = 8;
  message->pData = static_cast<BYTE*>(calloc(1, 8));
  ASSERT_TRUE(PostThreadMessageA(thread, WM_GAME_SERVER_NOTIFY, reinterpret_cast<WPARAM>(route),
                                 reinterpret_cast<LPARAM>(message)));
}

TEST(CommThread, NotificationsReachTheTargetOnceItIsSetAndAreFreedBefore)
{
  WNDCLASSA wc = {};
  wc.lpfnWndProc = NotifySink::proc;
  wc.lpszClassName = "VrakConnTestSink";
  RegisterClassA(&wc);
  HWND sink = CreateWindow("VrakConnTestSink", "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  ASSERT_NE(sink, (HWND)NULL);
  CGameCommThread* thread = start_thread();
  ASSERT_NE(thread, nullptr);

  post_notification(thread->m_nThreadID, 211000);  // no target yet: freed
  // The target travels through the same queue as the notifications, so 211000 is handled before it
  // and 211010 after it.
  ASSERT_TRUE(PostThreadMessageA(thread->m_nThreadID, WM_GAME_COMM_TARGET, reinterpret_cast<WPARAM>(sink), 0));
  post_notification(thread->m_nThreadID, 211010);
  // The sink belongs to this thread, so its procedure runs only while messages are pumped here.
  ASSERT_TRUE(eventually([&] {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    return !NotifySink::received().empty();
  }));
  EXPECT_EQ(NotifySink::received(), std::vector<int>{211010});
  EXPECT_EQ(thread->GetTargetWnd(), sink);

  // A target that went away: freed again.
  DestroyWindow(sink);
  post_notification(thread->m_nThreadID, 211020);
  pause_ms(100);
  EXPECT_TRUE(CGameCommThread::Stop(thread));
  EXPECT_EQ(NotifySink::received().size(), 1u);
}

TEST(CommThread, AWaitTextThatCannotBePostedIsFreedByTheSender)
{
  // No thread has this id: the post fails and the copy is freed here (the leak check sees it).
  EXPECT_FALSE(CGameCommThread::PostWaitText(0x7FFFFFF0, "lost", 0));
  // Having no thread to stop counts as success.
  EXPECT_TRUE(CGameCommThread::Stop(nullptr));
}

}  // namespace

namespace {

TEST(CommThread, AThreadThatDoesNotEndInTimeIsLeftAloneAndStoppedLater)
{
  // start_thread is no use here: a suspended thread creates no dialog, and the helper would wait
  // out its full 5 s.
  auto* thread = static_cast<CGameCommThread*>(
      AfxBeginThread(RUNTIME_CLASS(CGameCommThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED));
  ASSERT_NE(thread, nullptr);
  // Held before its loop: the quit waits in its queue, the wait runs out, the object stays.
  EXPECT_FALSE(CGameCommThread::Stop(thread, 50));
  thread->ResumeThread();
  EXPECT_TRUE(CGameCommThread::Stop(thread, 5000));
}

}  // namespace

namespace {

TEST(CommThread, TheWaitDialogTakesTheHallsSignatureAnswerAndWakesTheWaiter)
{
  testutil::test_app().Reset();
  CGameCommThread* thread = start_thread();
  ASSERT_NE(thread, nullptr);
  HallSignRequest request = {};
  request.nUserID = 1001;
  // A manual-reset event, initially unset: a successful wait leaves it set, so it has to be reset
  // between the answers.
  request.hEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  request.dwToken = 77;
  // The request is listed by address and lives on this stack, so it must be unlisted before the
  // test returns.
  testutil::test_app().ListSignRequest(&request);

  // SendMessage returns only after the dialog has handled the answer, so the checks that follow
  // can wait 0 ms. It also keeps the enciphered buffer alive for as long as the dialog reads it.
  auto send_answer = [&](int userId, int token, const char* sign) {
    HallSignAnswer answer = {};
    answer.nUserID = userId;
    answer.nRequest = token;
    std::snprintf(answer.szSign, sizeof answer.szSign, "%s", sign);
    BYTE enciphered[sizeof answer];
    ASSERT_TRUE(EncodeHallData(sizeof answer, reinterpret_cast<const BYTE*>(&answer), enciphered));
    COPYDATASTRUCT cds = {COPYDATA_HALL_SIGN, sizeof enciphered, enciphered};
    SendMessageA(thread->GetWaitDialogWnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
  };
  // An answer for no outstanding request changes nothing.
  send_answer(1001, 78, "stranger");
  EXPECT_EQ(WaitForSingleObject(request.hEvent, 0), WAIT_TIMEOUT);
  // Another user's answer only wakes the waiter.
  send_answer(2002, 77, "other");
  EXPECT_EQ(WaitForSingleObject(request.hEvent, 0), WAIT_OBJECT_0);
  // Token 77 matches but user 2002 is not 1001, so the event is set and no signature is stored.
  EXPECT_STREQ(request.szSign, "");
  ResetEvent(request.hEvent);
  send_answer(1001, 77, "s1gn");
  EXPECT_EQ(WaitForSingleObject(request.hEvent, 0), WAIT_OBJECT_0);
  EXPECT_STREQ(request.szSign, "s1gn");

  // The thread ends first, so its dialog can no longer reach the request or the event when they go
  // away.
  EXPECT_TRUE(CGameCommThread::Stop(thread));
  testutil::test_app().UnlistSignRequest(&request);
  CloseHandle(request.hEvent);
}

}  // namespace

namespace {

TEST_F(CommThreadWithServer, TheServersNotificationsTravelThroughTheThreadToTheFrame)
{
  WNDCLASSA wc = {};
  wc.lpfnWndProc = NotifySink::proc;
  wc.lpszClassName = "VrakConnTestSink2";
  RegisterClassA(&wc);
  HWND sink = CreateWindow("VrakConnTestSink2", "", 0, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  CGameCommThread* thread = start_thread();
  ASSERT_NE(thread, nullptr);
  // The fixture's connection is closed and opened again so that the new one starts with the
  // communication thread as its receiver.
  conn().Disconnect();
  conn().SetNotifyThreadId(thread->m_nThreadID);
  int reason = 0;
  ASSERT_TRUE(conn().Connect("", "127.0.0.1", server->port(), &reason));
  ASSERT_TRUE(server->wait_requests(0));
  pause_ms(100);
  // Drops codes left by earlier tests, since the list is shared and the comparison below expects
  // exactly two.
  NotifySink::received().clear();
  ASSERT_TRUE(PostThreadMessageA(thread->m_nThreadID, WM_GAME_COMM_TARGET, reinterpret_cast<WPARAM>(sink), 0));
  pause_ms(50);
  ASSERT_TRUE(server->notify(GN_CHAT, std::vector<BYTE>(128, 0)));
  ASSERT_TRUE(server->notify(GN_SCORES, std::vector<BYTE>(20, 0)));
  ASSERT_TRUE(eventually([&] {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
      DispatchMessageA(&msg);
    return NotifySink::received().size() >= 2;
  }));
  // Comparing whole vectors checks the order as well: the codes must arrive as the server sent
  // them.
  EXPECT_EQ(NotifySink::received(), (std::vector<int>{GN_CHAT, GN_SCORES}));
  // Disconnecting before Stop keeps the connection from posting to a thread that has ended.
  conn().Disconnect();
  EXPECT_TRUE(CGameCommThread::Stop(thread));
  DestroyWindow(sink);
  // The id set earlier belongs to a thread that is gone, so notifications are pointed at the test
  // thread.
  conn().SetNotifyThreadId(GetCurrentThreadId());
}

}  // namespace
