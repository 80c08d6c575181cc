// The application object: AfxWinMain's InitInstance, Run with idle processing and ExitInstance,
// AfxGetApp, AfxGetMainWnd and the command line.
#include <gtest/gtest.h>

#include <vector>

#include "afx/afxwin.h"
#include "plat/clock.h"
#include "platform/user/PrivateRuntimeDir.h"

// Defined before theApp so that it is constructed first and destroyed last within this file.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

constexpr UINT TIMER_TICK = 3;

// A window that destroys itself on its third timer tick, which is what ends the message loop. It
// must be created with new, because PostNcDestroy deletes it.
class CTickWnd : public CWnd {
public:
  int m_nTicks = 0;

protected:
  afx_msg void OnTimer(UINT nIDEvent)
  {
    // The identifier is tested first, so ticks of other timers are not counted.
    if (nIDEvent == TIMER_TICK && ++m_nTicks == 3)
      DestroyWindow();
  }
  void PostNcDestroy() override { delete this; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTickWnd, CWnd)
  ON_WM_TIMER()
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
public:
  CTestApp() : CWinApp("mfc test") {}

  BOOL m_bStart = TRUE;
  int m_nIdleCalls = 0;
  LONG m_nMaxIdleCount = -1;
  CWnd* m_pSeenMainWnd = nullptr;
  CString m_strFile;
  int m_nShellCommand = -2;
  int m_nExitCalls = 0;

  BOOL InitInstance() override
  {
    // Parsed before the m_bStart check, so the command line results are there even when the start
    // is refused.
    CCommandLineInfo info;
    ParseCommandLine(info);
    m_strFile = info.m_strFileName;
    m_nShellCommand = info.m_nShellCommand;
    if (!m_bStart)
      return FALSE;
    auto* wnd = new CTickWnd;
    if (!wnd->CreateEx(0, AfxRegisterWndClass(0), "main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL))
      return FALSE;
    m_pMainWnd = wnd;
    // Read after m_pMainWnd is set, as a record that the window could be found while the
    // application ran; the window is gone when the test looks.
    m_pSeenMainWnd = AfxGetMainWnd();
    wnd->SetTimer(TIMER_TICK, 1000, NULL);
    return TRUE;
  }
  // Advances the clock only when the base class has no more idle work. The step equals the timer's
  // 1000 ms period, so each pause brings one tick and three pauses close the window without real
  // waiting.
  BOOL OnIdle(LONG lCount) override
  {
    ++m_nIdleCalls;
    m_nMaxIdleCount = std::max(m_nMaxIdleCount, lCount);
    BOOL more = CWinApp::OnIdle(lCount);
    // Each idle pause moves the test's clock on, so the timer falls due.
    if (!more)
      plat::advance_clock(1000);
    return more;
  }
  int ExitInstance() override
  {
    ++m_nExitCalls;
    // The added 7 shows in AfxWinMain's result that this override ran.
    return CWinApp::ExitInstance() + 7;
  }
};

CTestApp theApp;

TEST(MfcApp, RunPumpsTimersWithIdleWorkUntilTheMainWindowGoes)
{
  // Must be in place before the run, since OnIdle advances this clock to make the timer fall due.
  plat::ManualClockScope clock;
  EXPECT_EQ(AfxGetApp(), &theApp);
  char cmdline[] = "\"table file.txt\" /p";
  theApp.m_bStart = TRUE;
  int code = AfxWinMain(NULL, NULL, cmdline, 1);
  EXPECT_EQ(code, 7);  // WM_QUIT 0 from the main window's end, plus ExitInstance's 7
  EXPECT_NE(theApp.m_pSeenMainWnd, nullptr);
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(AfxGetMainWnd(), nullptr);
  EXPECT_EQ(AfxGetThread(), &theApp);
  EXPECT_EQ(theApp.m_nThreadID, GetCurrentThreadId());
  // Idle work ran for counts 0 and 1 on every pause between the three timer ticks.
  EXPECT_GE(theApp.m_nIdleCalls, 6);
  EXPECT_EQ(theApp.m_nMaxIdleCount, 1);
  EXPECT_STREQ((LPCTSTR)theApp.m_strFile, "table file.txt");
  EXPECT_EQ(theApp.m_nShellCommand, CCommandLineInfo::FilePrint);
  EXPECT_EQ(theApp.m_nExitCalls, 1);
}

TEST(MfcApp, AFailedStartRunsExitInstanceWithoutALoop)
{
  theApp.m_bStart = FALSE;
  // theApp is shared by the tests in this file, so counts from an earlier run are cleared first.
  theApp.m_nExitCalls = 0;
  theApp.m_nIdleCalls = 0;
  char cmdline[] = "1|host|3";
  EXPECT_EQ(AfxWinMain(NULL, NULL, cmdline, 1), 7);
  EXPECT_EQ(theApp.m_nExitCalls, 1);
  EXPECT_EQ(theApp.m_nIdleCalls, 0);
  EXPECT_STREQ((LPCTSTR)theApp.m_strFile, "1|host|3");
  EXPECT_EQ(theApp.m_nShellCommand, CCommandLineInfo::FileOpen);
}

UINT AFX_CDECL stuck_worker(LPVOID event)
{
  WaitForSingleObject(static_cast<HANDLE>(event), INFINITE);
  return 0;
}

TEST(MfcAppDeathTest, AThreadLeftRunningMakesTheExitEndTheProcessAtOnce)
{
  // The threadsafe style runs the statement in a freshly started process. Exit code 1 there means
  // the worker was not left running, 2 that AfxWinMain returned, and 7 is the value from
  // ExitInstance.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        HANDLE never = CreateEventA(NULL, TRUE, FALSE, NULL);
        CWinThread* stuck = AfxBeginThread(stuck_worker, never);
        if (plat::stop_ui_thread(stuck, 20) != plat::UiThreadStop::LeftRunning)
          std::exit(1);
        theApp.m_bStart = FALSE;
        char cmdline[] = "";
        AfxWinMain(NULL, NULL, cmdline, 1);
        std::exit(2);  // not reached: AfxWinMain ends the process with the exit code
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
