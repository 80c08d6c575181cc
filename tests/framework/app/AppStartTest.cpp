// The framework's start-up and shut-down with the real communication thread and connection: a
// start that cannot reach the server shows its wait text, tells the hall with window 0 and ends
// without a main window; shut-down ends the communication thread before the log closes.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TestApp.h"
#include "TestFolders.h"
#include "framework/CGameCommThread.h"
#include "framework/CGameConnection.h"
#include "net/OskLog.h"
#include "plat/controls.h"
#include "win/user.h"
#include "win/winsock.h"

namespace {

class StartApp : public testutil::TestApp {
public:
  CGameConnection* GetConnection() override { return &m_connection; }
  CGameConnection m_connection{nullptr, 0, 0, 0};
};

// A loopback port that nobody listens on.
int ClosedPort()
{
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  closesocket(s);
  return ntohs(a.sin_port);
}

// The hall: a window on its own thread that keeps the state blocks it is sent.
struct StateHall {
  std::thread thread;
  std::atomic<HWND> hwnd{NULL};
  std::atomic<DWORD> threadId{0};
  static inline std::atomic<int> blocks{0};
  static inline std::atomic<int> firstWord{-1};
  static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
  {
    if (m == WM_COPYDATA) {
      const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(l);
      if (cds->dwData == COPYDATA_GAME_STATE && cds->cbData == sizeof(HallStateBlock)) {
        firstWord = *static_cast<const int32_t*>(cds->lpData);
        blocks++;
      }
      return 1;
    }
    return DefWindowProc(h, m, w, l);
  }
  StateHall()
  {
    thread = std::thread([this] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = proc;
      wc.lpszClassName = "TestStateHall";
      RegisterClassA(&wc);
      MSG msg;
      PeekMessage(&msg, NULL, 0, 0, PM_NOREMOVE);
      threadId = GetCurrentThreadId();
      hwnd = CreateWindow("TestStateHall", "", WS_OVERLAPPED, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
      while (GetMessage(&msg, NULL, 0, 0) > 0)
        DispatchMessage(&msg);
      DestroyWindow(hwnd);
    });
    while (!hwnd)
      Sleep(5);
  }
  ~StateHall()
  {
    PostThreadMessage(threadId, WM_QUIT, 0, 0);
    thread.join();
  }
};

std::string WaitDialogText()
{
  CGameCommThread* thread = GetCommThread();
  HWND dialog = thread ? thread->GetWaitDialogWnd() : NULL;
  char text[256] = {};
  if (dialog)
    GetDlgItemTextA(dialog, 1009, text, sizeof text);
  return text;
}

void StartWithoutAServer(bool throughProxy, const std::string& expectedText)
{
  testutil::TestFolders folders;
  if (throughProxy) {
    folders.write_hall_ini();
    std::ofstream(folders.host("hall/RuriVeve.ini"))
        << "[PROXY]\r\nNeed=1\r\nSock=5\r\nHost=127.0.0.1\r\nPort=" << ClosedPort() << "\r\n";
  }
  StateHall::blocks = 0;
  StateHall hall;
  StartApp app;
  std::string line = "1|127.0.0.1|2|" + std::to_string(int((intptr_t)hall.hwnd.load())) + "|4|100|7|1|0|0|房|" +
                     std::to_string(ClosedPort());
  app.m_lpCmdLine = line.data();
  std::atomic<bool> sawText{false};
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    while (!done) {
      if (WaitDialogText() == expectedText)
        sawText = true;
      Sleep(50);
    }
  });
  EXPECT_FALSE(app.InitInstance());
  done = true;
  watcher.join();
  EXPECT_TRUE(sawText) << expectedText;
  EXPECT_EQ(StateHall::blocks.load(), 1);
  EXPECT_EQ(StateHall::firstWord.load(), 0);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  app.ExitInstance();
  EXPECT_EQ(GetCommThread(), nullptr);
  EXPECT_TRUE(CommThreadEnded());
}

TEST(AppStart, AServerThatCannotBeReachedShowsTheTextTellsTheHallAndEndsTheStart)
{
  StartWithoutAServer(false, "无法连接游戏服务器，请稍后再试。");
}

TEST(AppStart, AProxyThatCannotBeReachedIsNamedInTheText)
{
  StartWithoutAServer(true, "无法连接代理服务器【127.0.0.1】，请检查设置是否正确。");
}

TEST(AppStart, ACommandLineWithTooFewFieldsEndsTheStartBeforeAnyThreadRuns)
{
  testutil::TestFolders folders;
  plat::set_message_box_answer(IDNO);
  StartApp app;
  char line[] = "1|h|2";
  app.m_lpCmdLine = line;
  EXPECT_FALSE(app.InitInstance());
  plat::clear_message_box_answers();
  EXPECT_EQ(GetCommThread(), nullptr);
  EXPECT_EQ(app.hallStarts, 0);
  app.ExitInstance();
}

}  // namespace

namespace {

WNDPROC g_dialogProc = nullptr;
const UINT kStall = WM_APP + 77;

LRESULT CALLBACK StallingProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
  if (m == kStall) {
    Sleep(UINT(w));
    return 0;
  }
  return CallWindowProc(g_dialogProc, h, m, w, l);
}

TEST(AppStart, ACommunicationThreadThatDoesNotEndIsLeftAloneAndTheLogSaysSo)
{
  testutil::TestFolders folders;
  testutil::TestApp app;
  OskLogInit("Game", 0xA001D);
  ASSERT_TRUE(StartCommThread());
  HWND dialog = NULL;
  for (int i = 0; i < 250 && !dialog; i++) {
    dialog = GetCommThread()->GetWaitDialogWnd();
    if (!dialog)
      Sleep(20);
  }
  ASSERT_NE(dialog, nullptr);
  // The thread is kept busy well past the time it is given to end.
  g_dialogProc = (WNDPROC)SetWindowLongPtr(dialog, GWLP_WNDPROC, (LONG_PTR)StallingProc);
  PostMessage(dialog, kStall, 6000, 0);
  Sleep(100);
  CGameCommThread* thread = GetCommThread();
  DWORD start = GetTickCount();
  app.ExitInstance();
  // Well before the stall ends: the exit waited its second, not for the thread (the margin is for
  // a machine loaded by the tests running beside this one).
  EXPECT_LT(GetTickCount() - start, 5000u);
  EXPECT_FALSE(CommThreadEnded());
  EXPECT_EQ(GetCommThread(), nullptr);
  std::string log;
  for (const auto& entry : std::filesystem::directory_iterator(folders.host("home")))
    if (entry.path().filename().string().rfind("Game", 0) == 0)
      log += folders.read("home/" + entry.path().filename().string());
  EXPECT_NE(log.find("the communication thread did not end"), std::string::npos) << log;
  // The thread ends by itself once it is free again; only then may its object go.
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 15000), WAIT_OBJECT_0);
  delete thread;
}

}  // namespace
