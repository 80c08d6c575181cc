// The application's messages to a hall window that lives in another thread: the state block,
// the ready message, the page request, the login signature, and a hall that stops answering or
// goes away while the client talks to it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "TestApp.h"
#include "TestFolders.h"
#include "framework/protocol/HallCipher.h"
#include "plat/controls.h"
#include "win/kernel.h"
#include "win/user.h"

namespace {

using testutil::TestApp;

// One message as the hall saw it. type and data are filled for WM_COPYDATA only; data is a copy,
// because the sender's block is valid only while the message is being handled.
struct Received {
  UINT message = 0;
  DWORD type = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  std::vector<BYTE> data;
};

// The hall: a window on its own thread that keeps what it receives. In `stall` mode it stops
// pumping for a while after its window is made; `vanish` ends the thread (and the window) then.
class HallThread {
public:
  // Answer pumps at once. Stall and Vanish both sit until release() and then destroy the window
  // without having pumped; after that Stall runs its message loop with no window until WM_QUIT,
  // while Vanish returns from the thread.
  enum class Mode { Answer, Stall, Vanish };
  explicit HallThread(Mode mode = Mode::Answer, std::function<void(const Received&)> onMessage = {},
                      const char* windowClass = "TestHallWindow")
      : m_mode(mode), m_onMessage(std::move(onMessage)), m_class(windowClass)
  {
    // Set before the thread starts, since proc has no other way to its object. The pointer is
    // static, so only one HallThread may live at a time.
    s_current = this;
    m_thread = std::thread([this] { run(); });
    std::unique_lock lock(m_mutex);
    // Returns only once the window exists, so hwnd() can go into a command line straight after
    // construction.
    m_ready.wait(lock, [this] { return m_hwnd != NULL; });
  }
  ~HallThread()
  {
    // run() stores the thread id before it publishes the window, and the constructor waited for
    // the window, so the id is set here. In Stall and Vanish release() must have been called
    // earlier, or join() never returns.
    if (m_threadId)
      PostThreadMessage(m_threadId, WM_QUIT, 0, 0);
    m_thread.join();
    s_current = nullptr;
  }
  HWND hwnd() const { return m_hwnd; }
  // Hands out a copy made under the lock, so a test can read it while the hall thread goes on
  // appending.
  std::vector<Received> received()
  {
    std::lock_guard lock(m_mutex);
    return m_received;
  }
  // Counts what has arrived since construction, not since the call, so a message that came in
  // earlier satisfies it. FALSE means the time ran out.
  bool wait_for(size_t count, int ms = 10000)
  {
    std::unique_lock lock(m_mutex);
    return m_ready.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_received.size() >= count; });
  }
  void release() { m_release = true; }

private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
  {
    HallThread* self = s_current;
    // Keeps WM_COPYDATA and the band of hall messages from HALL_WM_APP + 1700 to + 4400. Window
    // creation and other system messages go to DefWindowProc, so they never disturb the counts the
    // tests check.
    if (self && (msg == WM_COPYDATA || (msg >= HALL_WM_APP + 1700 && msg <= HALL_WM_APP + 4400))) {
      Received r;
      r.message = msg;
      r.wParam = wp;
      r.lParam = lp;
      if (msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
        r.type = DWORD(cds->dwData);
        r.data.assign(static_cast<const BYTE*>(cds->lpData), static_cast<const BYTE*>(cds->lpData) + cds->cbData);
      }
      // Runs on the hall's thread, before the record is stored: once wait_for sees a message, its
      // callback has finished. The mutex is not held, so a callback may take its time or call
      // received().
      if (self->m_onMessage)
        self->m_onMessage(r);
      {
        std::lock_guard lock(self->m_mutex);
        self->m_received.push_back(r);
      }
      self->m_ready.notify_all();
      return 1;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
  }
  void run()
  {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = m_class;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindow(m_class, "hall", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
    MSG msg;
    // Peeking makes the system create this thread's message queue. It has to exist before the
    // thread id is given out, or the destructor's WM_QUIT could be posted to a thread that cannot
    // take it yet.
    PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
    m_threadId = GetCurrentThreadId();
    {
      std::lock_guard lock(m_mutex);
      m_hwnd = hwnd;
    }
    m_ready.notify_all();
    if (m_mode != Mode::Answer) {
      // Nothing is pumped in this loop, so a message sent by the client stays unanswered until the
      // window is destroyed below.
      while (!m_release)
        Sleep(20);
      DestroyWindow(hwnd);
      if (m_mode == Mode::Vanish)
        return;
    }
    while (GetMessage(&msg, NULL, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    DestroyWindow(hwnd);
  }

  static inline HallThread* s_current = nullptr;
  Mode m_mode;
  std::function<void(const Received&)> m_onMessage;
  const char* m_class;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_ready;
  std::vector<Received> m_received;
  HWND m_hwnd = NULL;
  DWORD m_threadId = 0;
  std::atomic<bool> m_release{false};
};

// Seats user 100 on chair 1 of table 7, in room 20 of game 3, with the given hall window written
// as a decimal number. The tail begins with the look-on flag: "|0" is a player, "|1" a looker-on.
void Start(TestApp& app, HWND hall, const char* tail = "|0")
{
  std::string line = "3|h|20|" + std::to_string(int((intptr_t)hall)) + "|4|100|7|1" + tail;
  ASSERT_TRUE(app.ParseHallCommandLineText(line.c_str()));
}

TEST(HallState, TheBlockCarriesTheTableAndTheVersionAndItsTypeSaysWhetherTheUserPlayed)
{
  HallThread hall;
  TestApp app;
  Start(app, hall.hwnd(), "|1");
  app.SetServerVersion(2, 7);
  // Any number serves as the window here; it must come back both as wParam and as nWindow.
  app.NotifyHallState((HWND)(intptr_t)0x1234);
  // The flag changes two things in the second message: its type becomes
  // COPYDATA_GAME_STATE_PLAYING and nLostWhilePlaying becomes 1.
  app.SetLostWhilePlaying(TRUE);
  app.NotifyHallState(NULL);
  ASSERT_TRUE(hall.wait_for(2));
  auto got = hall.received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].type, DWORD(COPYDATA_GAME_STATE));
  EXPECT_EQ(got[0].wParam, WPARAM(0x1234));
  ASSERT_EQ(got[0].data.size(), sizeof(HallStateBlock));
  HallStateBlock block;
  std::memcpy(&block, got[0].data.data(), sizeof block);
  EXPECT_EQ(block.nWindow, 0x1234);
  EXPECT_EQ(block.nUserID, 100);
  EXPECT_EQ(block.nTableNo, 7);
  EXPECT_EQ(block.nChair, 1);
  EXPECT_EQ(block.nVersionMajor, 2);
  EXPECT_EQ(block.nLookOn, 1);
  EXPECT_EQ(block.nLostWhilePlaying, 0);
  EXPECT_EQ(block.nGameID, 3);
  EXPECT_EQ(block.nVersionMinor, 7);
  EXPECT_EQ(block.nRoomID, 20);
  EXPECT_EQ(got[1].type, DWORD(COPYDATA_GAME_STATE_PLAYING));
  std::memcpy(&block, got[1].data.data(), sizeof block);
  EXPECT_EQ(block.nWindow, 0);
  EXPECT_EQ(block.nLostWhilePlaying, 1);
}

TEST(HallState, NothingIsSentWhileTheClientRestartsItself)
{
  HallThread hall;
  TestApp app;
  Start(app, hall.hwnd());
  app.SetRelaunchOnExit(TRUE);
  app.NotifyHallState(NULL);
  // Cleared again for two reasons: the application would otherwise start a new client when it is
  // destroyed, and the ready message below has to get through. That message is the marker: had the
  // state block been sent, it would have arrived first and the count would be 2.
  app.SetRelaunchOnExit(FALSE);
  app.NotifyWindowReady((HWND)(intptr_t)0x55);
  ASSERT_TRUE(hall.wait_for(1));
  auto got = hall.received();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].message, UINT(WM_HALL_GAME_READY));
  EXPECT_EQ(got[0].wParam, WPARAM(0x55));
  // The ready message carries the table number, 7, in lParam.
  EXPECT_EQ(got[0].lParam, LPARAM(7));
}

TEST(HallState, AHallThatStopsAnsweringOrGoesAwayDoesNotHoldTheClient)
{
  for (auto mode : {HallThread::Mode::Stall, HallThread::Mode::Vanish}) {
    HallThread hall(mode);
    TestApp app;
    Start(app, hall.hwnd());
    // The release has to come from a second thread, as this one is held inside NotifyHallState
    // while the hall does not pump. The 300 ms let the send begin first.
    std::thread releaser([&] {
      Sleep(300);
      hall.release();
    });
    DWORD start = GetTickCount();
    app.NotifyHallState(NULL);
    releaser.join();
    // The send ends with the window (or at its time-out), never waits on a dead hall.
    EXPECT_LT(GetTickCount() - start, 30000u);
    // The hall is gone now: nothing more is attempted.
    Sleep(100);
    // From here each call has to notice the dead window by itself: the state is dropped, the page
    // request answers FALSE and the sign is empty. The hall's list stays empty because its window
    // procedure never handled a kept message.
    EXPECT_FALSE(IsWindow(hall.hwnd()));
    app.NotifyHallState(NULL);
    EXPECT_FALSE(app.OpenPageViaHall("http://x.example/", TRUE));
    EXPECT_STREQ(app.GetHallSign(), "");
    EXPECT_TRUE(hall.received().empty());
  }
}

TEST(HallPages, ThePageRequestIsEncipheredWithTheAddressCutToItsField)
{
  HallThread hall;
  TestApp app;
  Start(app, hall.hwnd());
  // The address has 21 + 300 = 321 characters. The request keeps the first 255 and a terminator.
  std::string url = "http://pages.example/" + std::string(300, 'a');
  EXPECT_TRUE(app.OpenPageViaHall(url.c_str(), TRUE));
  ASSERT_TRUE(hall.wait_for(1));
  Received got = hall.received()[0];
  EXPECT_EQ(got.type, DWORD(COPYDATA_OPEN_PAGE));
  ASSERT_EQ(got.data.size(), sizeof(HallPageRequest));
  HallPageRequest request;
  // DecodeHallData takes whole 16-byte blocks only, so the size of HallPageRequest must stay a
  // multiple of 16.
  ASSERT_TRUE(DecodeHallData(sizeof request, reinterpret_cast<BYTE*>(&request), got.data.data()));
  EXPECT_EQ(request.nUserID, 100);
  EXPECT_EQ(request.nGameID, 3);
  EXPECT_EQ(request.nRoomID, 20);
  EXPECT_EQ(std::string(request.szUrl), url.substr(0, 255));
  EXPECT_EQ(request.nSign, 1);
}

TEST(HallRooms, TheChangeRoomRequestNamesTheTarget)
{
  HallThread hall;
  TestApp app;
  Start(app, hall.hwnd());
  testutil::EnterData d;
  // The command line names user 100 on chair 1, and OnHallEnterInfo answers TRUE only if the data
  // hold that user there.
  d.seats = {testutil::MakeUser(100, 1)};
  // Room 20 is the own room, so the next one in the list is 21. The mode set in the list's head
  // travels on into the request's nMode.
  d.rooms = {testutil::MakeRoom(20, 0, 10, 0, 10), testutil::MakeRoom(21, 0, 10, 0, 10)};
  d.roomHead.nMode = 2;
  std::vector<BYTE> bytes = d.bytes();
  ASSERT_TRUE(app.OnHallEnterInfo(bytes.data(), int(bytes.size())));
  EXPECT_TRUE(app.ChangeToNextRoom());
  ASSERT_TRUE(hall.wait_for(1));
  Received got = hall.received()[0];
  EXPECT_EQ(got.type, DWORD(COPYDATA_CHANGE_ROOM));
  EXPECT_EQ(got.wParam, WPARAM(0));
  ChangeRoomRequest request;
  ASSERT_EQ(got.data.size(), sizeof request);
  ASSERT_TRUE(DecodeHallData(sizeof request, reinterpret_cast<BYTE*>(&request), got.data.data()));
  EXPECT_EQ(request.nMode, 2);
  EXPECT_EQ(request.nRoomID, 20);
  EXPECT_EQ(request.nTableNo, 7);
  EXPECT_EQ(request.nChair, 1);
  EXPECT_EQ(request.nTargetRoomID, 21);
}

TEST(HallPosts, LinkMessagesGoToTheHallsFrameWindowByItsClass)
{
  // A private message-port folder, so that no other hall on this machine is found.
  testutil::TestFolders folders;
  setenv("XDG_RUNTIME_DIR", folders.host("home").c_str(), 1);
  TestApp app;
  app.PostHallMessage(WM_HALL_BECOME_MEMBER, 100, 0);  // no hall yet: nothing, no failure
  // This application has parsed no command line and so knows no hall window; the class name is
  // what leads it here. The first message received must be the second post, which shows that the
  // earlier one was dropped and not kept for later.
  HallThread hall(HallThread::Mode::Answer, {}, HALL_FRAME_CLASS);
  app.PostHallMessage(WM_HALL_CHANGE_CLOTHING, 100, 0);
  ASSERT_TRUE(hall.wait_for(1));
  Received got = hall.received()[0];
  EXPECT_EQ(got.message, UINT(WM_HALL_CHANGE_CLOTHING));
  EXPECT_EQ(got.wParam, WPARAM(100));
}

// The hall answers a signature request as the wait dialog would hand it on.
HallSignAnswer Answer(int user, LPARAM token, const char* sign)
{
  // Zeroed first, so that strncpy, which copies at most one byte less than the field, leaves a
  // terminated string. nRequest returns the token that came in lParam, by which the application
  // finds the waiting request.
  HallSignAnswer a{};
  a.nUserID = user;
  a.nRequest = int32_t(token);
  std::strncpy(a.szSign, sign, sizeof a.szSign - 1);
  return a;
}

TEST(HallSign, AnAnswerInTimeGivesTheSignAndOneForAnotherUserOnlyWakes)
{
  for (int user : {100, 101}) {
    // The hall must exist before the application can be given its window, so the callback holds a
    // pointer that is filled in later. It is read only when WM_HALL_GET_SIGN arrives, which is
    // after Start.
    TestApp* app = nullptr;
    HallThread hall(HallThread::Mode::Answer, [&app, user](const Received& r) {
      if (r.message != WM_HALL_GET_SIGN)
        return;
      HallSignAnswer a = Answer(user, r.lParam, "s1gn");
      // The answer for user 101 is accepted too, because its token matches; only the sign is
      // withheld.
      EXPECT_TRUE(app->OnHallSignAnswer(&a, sizeof a));
    });
    TestApp local;
    app = &local;
    Start(local, hall.hwnd());
    DWORD start = GetTickCount();
    CString sign = local.GetHallSign();
    EXPECT_STREQ(sign, user == 100 ? "s1gn" : "");
    // Ending before the full wait, even for user 101, shows that the answer woke the waiter and
    // not the time-out.
    EXPECT_LT(GetTickCount() - start, DWORD(HALL_SIGN_WAIT_MS));
  }
}

TEST(HallSign, ALateAnswerFindsItsBlockAndAStrangeTokenIsIgnored)
{
  LPARAM token = 0;
  // This hall only notes the token, so GetHallSign runs through its whole wait and gives up.
  HallThread hall(HallThread::Mode::Answer, [&token](const Received& r) {
    if (r.message == WM_HALL_GET_SIGN)
      token = r.lParam;
  });
  TestApp app;
  Start(app, hall.hwnd());
  EXPECT_STREQ(app.GetHallSign(), "");  // no answer within the wait
  ASSERT_NE(token, 0);
  HallSignAnswer late = Answer(100, token, "late");
  // TRUE after the wait is over: the request's block outlives the waiter, so a late token still
  // finds something valid. The next token, token + 1, belongs to no request, and a record one byte
  // short is refused.
  EXPECT_TRUE(app.OnHallSignAnswer(&late, sizeof late));
  HallSignAnswer strange = Answer(100, token + 1, "x");
  EXPECT_FALSE(app.OnHallSignAnswer(&strange, sizeof strange));
  EXPECT_FALSE(app.OnHallSignAnswer(&late, sizeof late - 1));
}

}  // namespace

// ---- A hall in another process -----------------------------------------------------------------

namespace {

// Run only as the child of the test below: a hall window that never answers and whose process
// then dies without tidying up.
TEST(HallProcess, DISABLED_ServeAsAStuckHallThenDie)
{
  const char* file = getenv("VRAK_TEST_HALL_FILE");
  ASSERT_NE(file, nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "TestHallProcess";
  RegisterClassA(&wc);
  HWND hwnd = CreateWindow("TestHallProcess", "hall", WS_OVERLAPPED, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
  // Written under another name and then renamed, so the polling parent finds either no file or the
  // whole number.
  std::string tmp = std::string(file) + ".tmp";
  FILE* out = fopen(tmp.c_str(), "w");
  fprintf(out, "%d\n", int((intptr_t)hwnd));
  fclose(out);
  rename(tmp.c_str(), file);
  // Long enough for the parent to read the handle and start its send. The window exists all this
  // time, but its thread pumps nothing.
  Sleep(1500);
  // Skips destructors and exit handlers, so the window is never destroyed in the regular way.
  _exit(0);
}

TEST(HallState, AHallProcessThatDiesWhileTheClientWaitsDoesNotHoldIt)
{
  testutil::TestFolders folders;
  std::string file = folders.host("hall.hwnd");
  // Set before CreateProcess so that the child inherits it.
  setenv("VRAK_TEST_HALL_FILE", file.c_str(), 1);
  std::string self = plat::windows_path(std::filesystem::read_symlink("/proc/self/exe").string());
  // The DISABLED_ prefix keeps the child's part out of a normal run; the second switch lets this
  // one filtered run reach it.
  std::string command =
      "\"" + self + "\" --gtest_filter=HallProcess.DISABLED_ServeAsAStuckHallThenDie --gtest_also_run_disabled_tests";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcess(self.c_str(), command.data(), NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi));
  int hwnd = 0;
  // Polls for up to 500 * 20 ms = 10 seconds, until the child has written its handle.
  for (int i = 0; i < 500 && !hwnd; i++) {
    FILE* in = fopen(file.c_str(), "r");
    if (in) {
      if (fscanf(in, "%d", &hwnd) != 1)
        hwnd = 0;
      fclose(in);
    }
    if (!hwnd)
      Sleep(20);
  }
  ASSERT_NE(hwnd, 0);
  EXPECT_TRUE(IsWindow((HWND)(intptr_t)hwnd));
  TestApp app;
  Start(app, (HWND)(intptr_t)hwnd);
  DWORD start = GetTickCount();
  app.NotifyHallState(NULL);  // the hall never answers and then dies
  EXPECT_LT(GetTickCount() - start, 30000u);
  // The child must be gone before IsWindow is asked, and before the timed calls below, which are
  // about a hall that no longer exists.
  WaitForSingleObject(pi.hProcess, 10000);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  EXPECT_FALSE(IsWindow((HWND)(intptr_t)hwnd));
  start = GetTickCount();
  app.NotifyHallState(NULL);
  app.NotifyWindowReady(NULL);
  EXPECT_STREQ(app.GetHallSign(), "");
  // None of the three waits its 5 or 6 seconds for a hall that is gone; the bound leaves room for
  // a machine loaded by the tests running beside this one.
  EXPECT_LT(GetTickCount() - start, 4000u);
  unsetenv("VRAK_TEST_HALL_FILE");
}

}  // namespace

// ---- Restarts ------------------------------------------------------------------------------------

namespace {

// The program folder gets a stand-in of this program that writes down its arguments.
std::string PlaceRecorder(const testutil::TestFolders& folders)
{
  // The application restarts itself from the program folder under its own file name, so the
  // recorder has to bear the name of the running test program.
  std::string name = std::filesystem::read_symlink("/proc/self/exe").filename().string();
  std::string path = folders.host("home/" + name);
  // One argument per line, which shows where one ends and the next begins. The final mv makes the
  // result appear complete for WaitForFile.
  std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                         "mv \"$0.args.tmp\" \"$0.args\"\n";
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return path + ".args";
}

// Waits up to 10 seconds for the file and then gives an empty text, which fails the caller's
// comparison. It reads the file as soon as it opens, so writers must rename a finished file into
// place.
std::string WaitForFile(const std::string& path)
{
  for (int i = 0; i < 500; i++) {
    std::ifstream in(path, std::ios::binary);
    if (in)
      return std::string(std::istreambuf_iterator<char>(in), {});
    Sleep(20);
  }
  return "";
}

TEST(Relaunch, ALookerOnRestartsSeatedWithTheRelaunchFlagAndTheHallHearsNothing)
{
  testutil::TestFolders folders;
  std::string args = PlaceRecorder(folders);
  HallThread hall;
  {
    TestApp app;
    // The room name holds a space on purpose: it must still reach the new client inside one
    // argument.
    Start(app, hall.hwnd(), "|1|0|房 一|4000|4");
    app.SetRelaunchOnExit(TRUE);
    app.NotifyHallState(NULL);
  }  // the application's end starts the client again
  std::string hwnd = std::to_string(int((intptr_t)hall.hwnd()));
  // Arguments reach another program in UTF-8.
  std::string room = reinterpret_cast<const char*>(u8"房 一");
  // Compared with the line given, the look-on flag goes from 1 to 0, the relaunch flag after it
  // from 0 to 1, and two fields that were not given are written as 0.
  EXPECT_EQ(WaitForFile(args), "3|h|20|" + hwnd + "|4|100|7|1|0|1|" + room + "|4000|4|0|0\n");
  // Gives a stray message time to arrive before the list is checked for being empty.
  Sleep(100);
  EXPECT_TRUE(hall.received().empty());
}

TEST(Relaunch, RelaunchWithArgsPassesTheTextAndRefusesAnOverlongLine)
{
  testutil::TestFolders folders;
  std::string args = PlaceRecorder(folders);
  TestApp app;
  ASSERT_TRUE(app.ParseHallCommandLineText("1|h|2|3|4|5|6|7|1"));
  // The refused line starts nothing, so the recorder's file can hold only the arguments of the
  // next call.
  EXPECT_FALSE(app.RelaunchWithArgs(std::string(1100, 'x').c_str()));
  EXPECT_TRUE(app.RelaunchWithArgs("first \"second part\""));
  EXPECT_EQ(WaitForFile(args), "first\nsecond part\n");
  // A successful relaunch also changes this application's own flags: the command line had look-on
  // 1.
  EXPECT_FALSE(app.IsLookOn());
  EXPECT_TRUE(app.IsRelaunched());
}

}  // namespace

namespace {

// TestApp replaces StartHall with a counter; this application keeps the real one, so a hall is
// started.
struct PlainApp : CGameApp {
  PlainApp() : CGameApp("vrak", 31624, 1, 3) {}
};

TEST(Relaunch, TheHallIsStartedFromItsIniWhenThePlayerAsksForIt)
{
  testutil::TestFolders folders;
  folders.write_hall_ini();
  std::string hall = folders.host("hall/vrak-hall.exe");
  std::ofstream(hall) << "#!/bin/sh\necho \"started $#\" > \"$0.ran.tmp\"; mv \"$0.ran.tmp\" \"$0.ran\"\n";
  std::filesystem::permissions(hall, std::filesystem::perms::owner_all);
  // Answers the question whether to start the hall. The prepared answers are shared by the process
  // and are cleared after use.
  plat::set_message_box_answer(IDYES);
  PlainApp app;
  // Two fields are too few for a command line, so parsing fails and the player is asked about the
  // hall.
  EXPECT_FALSE(app.ParseHallCommandLineText("1|h"));
  plat::clear_message_box_answers();
  EXPECT_EQ(WaitForFile(hall + ".ran"), "started 0\n");
}

}  // namespace
