// User-interface and worker threads: thread messages through the map while the creator is
// blocked, ExitInstance on WM_QUIT, auto-delete, idle processing and the PreTranslateMessage chain.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "afx/afxwin.h"
#include "platform/user/PrivateRuntimeDir.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace {

constexpr UINT WM_TEST_ADD = WM_APP + 20;
constexpr UINT WM_TEST_QUIT = WM_APP + 21;
constexpr UINT WM_TEST_EATEN = WM_APP + 22;

std::atomic<int> g_sum{0};
std::atomic<int> g_destroyed{0};
std::atomic<bool> g_exit_ran{false};
HANDLE g_added = NULL;
std::atomic<CWinThread*> g_seen_thread{nullptr};

class CTestUiThread : public CWinThread {
  DECLARE_DYNCREATE(CTestUiThread)

public:
  ~CTestUiThread() override { ++g_destroyed; }
  BOOL InitInstance() override
  {
    g_seen_thread = AfxGetThread();
    return TRUE;
  }
  int ExitInstance() override
  {
    g_exit_ran = true;
    return CWinThread::ExitInstance() + 100;
  }

protected:
  afx_msg void OnAdd(WPARAM wParam, LPARAM)
  {
    // The last of the test's additions wakes it.
    if ((g_sum += (int)wParam) >= 7)
      SetEvent(g_added);
  }
  afx_msg void OnQuitRequest(WPARAM wParam, LPARAM) { PostQuitMessage((int)wParam); }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CTestUiThread, CWinThread)

BEGIN_MESSAGE_MAP(CTestUiThread, CWinThread)
  ON_THREAD_MESSAGE(WM_TEST_ADD, OnAdd)
  ON_THREAD_MESSAGE(WM_TEST_QUIT, OnQuitRequest)
END_MESSAGE_MAP()

class MfcThread : public ::testing::Test {
protected:
  void SetUp() override
  {
    g_sum = 0;
    g_destroyed = 0;
    g_exit_ran = false;
    g_seen_thread = nullptr;
    g_added = CreateEventA(NULL, FALSE, FALSE, NULL);
  }
  void TearDown() override { CloseHandle(g_added); }
};

TEST_F(MfcThread, AUserInterfaceThreadTakesThreadMessagesWhileItsCreatorIsBlocked)
{
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CTestUiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  // The queue exists before the thread runs its InitInstance: posts made now are kept.
  ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_ADD, 3, 0));
  ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_ADD, 4, 0));
  thread->ResumeThread();
  // The creator blocks in a kernel wait; the thread's loop goes on.
  ASSERT_EQ(WaitForSingleObject(g_added, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(g_sum, 7);
  EXPECT_EQ(g_seen_thread, thread);

  ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_QUIT, 5, 0));
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  ASSERT_TRUE(GetExitCodeThread(thread->m_hThread, &code));
  EXPECT_EQ(code, 105u);  // ExitInstance's answer on the WM_QUIT code
  EXPECT_TRUE(g_exit_ran);
  EXPECT_EQ(g_destroyed, 0);
  delete thread;
  EXPECT_EQ(g_destroyed, 1);
}

TEST_F(MfcThread, AnAutoDeletedThreadDeletesItsObjectWhenItEnds)
{
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CTestUiThread));
  ASSERT_NE(thread, nullptr);
  EXPECT_TRUE(thread->m_bAutoDelete);
  ASSERT_TRUE(PostThreadMessageA(thread->m_nThreadID, WM_QUIT, 0, 0));
  for (int i = 0; i < 500 && g_destroyed == 0; ++i)
    Sleep(10);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_TRUE(g_exit_ran);
}

TEST_F(MfcThread, AWorkerThreadRunsItsFunctionWithItsParameter)
{
  struct Job {
    int value;
    HANDLE done;
  } job{41, CreateEventA(NULL, TRUE, FALSE, NULL)};
  CWinThread* thread = AfxBeginThread(
      [](LPVOID p) -> UINT {
        auto* j = static_cast<Job*>(p);
        ++j->value;
        SetEvent(j->done);
        return 0;
      },
      &job);
  ASSERT_NE(thread, nullptr);
  ASSERT_EQ(WaitForSingleObject(job.done, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(job.value, 42);
  CloseHandle(job.done);
}

// A thread whose main window is destroyed ends its loop; idle work runs while it waits.
class CWindowThread : public CWinThread {
  DECLARE_DYNCREATE(CWindowThread)

public:
  static std::mutex s_mutex;
  static std::vector<LONG> s_idle;
  static std::atomic<int> s_eaten_seen;
  static std::vector<LONG> idle_counts()
  {
    std::lock_guard lock(s_mutex);
    return s_idle;
  }
  BOOL InitInstance() override
  {
    auto* wnd = new CEatingWnd;
    if (!wnd->CreateEx(0, AfxRegisterWndClass(0), "thread main", WS_POPUP, 0, 0, 10, 10, NULL, NULL))
      return FALSE;
    m_pMainWnd = wnd;
    return TRUE;
  }
  BOOL OnIdle(LONG lCount) override
  {
    {
      std::lock_guard lock(s_mutex);
      s_idle.push_back(lCount);
    }
    CWinThread::OnIdle(lCount);
    return lCount < 2;
  }

  class CEatingWnd : public CWnd {
  protected:
    BOOL PreTranslateMessage(MSG* pMsg) override { return pMsg->message == WM_TEST_EATEN; }
    afx_msg LRESULT OnEaten(WPARAM, LPARAM)
    {
      ++s_eaten_seen;
      return 0;
    }
    afx_msg LRESULT OnClose(WPARAM, LPARAM)
    {
      DestroyWindow();
      return 0;
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
  };
};

std::mutex CWindowThread::s_mutex;
std::vector<LONG> CWindowThread::s_idle;
std::atomic<int> CWindowThread::s_eaten_seen{0};

IMPLEMENT_DYNCREATE(CWindowThread, CWinThread)

BEGIN_MESSAGE_MAP(CWindowThread::CEatingWnd, CWnd)
  ON_MESSAGE(WM_TEST_EATEN, OnEaten)
  ON_MESSAGE(WM_TEST_ADD, OnClose)
END_MESSAGE_MAP()

TEST_F(MfcThread, DestroyingAThreadsMainWindowEndsTheThreadAfterIdleWork)
{
  CWindowThread::s_idle.clear();
  CWindowThread::s_eaten_seen = 0;
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CWindowThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(thread, nullptr);
  thread->m_bAutoDelete = FALSE;
  thread->ResumeThread();
  for (int i = 0; i < 500 && CWindowThread::idle_counts().size() < 3; ++i)
    Sleep(10);
  ASSERT_NE(thread->m_pMainWnd, nullptr);
  HWND main = thread->m_pMainWnd->m_hWnd;
  // The idle counts ran 0, 1, 2 and stopped there, waiting for a message.
  EXPECT_EQ(CWindowThread::idle_counts(), (std::vector<LONG>{0, 1, 2}));

  // PreTranslateMessage of the target window sees posted messages first and may eat them;
  // the message restarts idle work from 0.
  ASSERT_TRUE(PostMessageA(main, WM_TEST_EATEN, 0, 0));
  for (int i = 0; i < 500 && CWindowThread::idle_counts().size() < 6; ++i)
    Sleep(10);
  EXPECT_EQ(CWindowThread::idle_counts(), (std::vector<LONG>{0, 1, 2, 0, 1, 2}));

  ASSERT_TRUE(PostMessageA(main, WM_TEST_ADD, 0, 0));  // closes the main window
  ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(CWindowThread::s_eaten_seen, 0);
  EXPECT_FALSE(IsWindow(main));
  EXPECT_EQ(thread->m_pMainWnd, nullptr);
  delete thread;
}

// A user-interface thread that blocks in a handler until the test lets it go.
constexpr UINT WM_TEST_BLOCK = WM_APP + 23;
HANDLE g_blocked = NULL;  // set once the handler blocks
HANDLE g_release = NULL;

class CStuckThread : public CTestUiThread {
  DECLARE_DYNCREATE(CStuckThread)

protected:
  afx_msg void OnBlock(WPARAM, LPARAM)
  {
    SetEvent(g_blocked);
    WaitForSingleObject(g_release, INFINITE);
  }
  DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CStuckThread, CTestUiThread)

BEGIN_MESSAGE_MAP(CStuckThread, CTestUiThread)
  ON_THREAD_MESSAGE(WM_TEST_BLOCK, OnBlock)
END_MESSAGE_MAP()

TEST_F(MfcThread, StoppingAThreadThatEndsInTimeDeletesItsObject)
{
  // Without auto-delete the stop deletes the object; the quit may come through the thread's map.
  CWinThread* kept = AfxBeginThread(RUNTIME_CLASS(CTestUiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
  ASSERT_NE(kept, nullptr);
  kept->m_bAutoDelete = FALSE;
  kept->ResumeThread();
  EXPECT_EQ(plat::stop_ui_thread(kept, 5000, WM_TEST_QUIT), plat::UiThreadStop::Ended);
  EXPECT_EQ(g_destroyed, 1);
  EXPECT_TRUE(g_exit_ran);
  // With auto-delete the thread deleted itself before the stop answers.
  CWinThread* self = AfxBeginThread(RUNTIME_CLASS(CTestUiThread));
  ASSERT_NE(self, nullptr);
  EXPECT_EQ(plat::stop_ui_thread(self, 5000), plat::UiThreadStop::Ended);
  EXPECT_EQ(g_destroyed, 2);
  EXPECT_EQ(plat::stop_ui_thread(nullptr, 10), plat::UiThreadStop::Ended);
  EXPECT_EQ(plat::ui_threads_left_running(), 0u);
}

TEST_F(MfcThread, AThreadThatDoesNotEndInTimeIsLeftRunningWithItsObject)
{
  g_blocked = CreateEventA(NULL, TRUE, FALSE, NULL);
  g_release = CreateEventA(NULL, TRUE, FALSE, NULL);
  CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(CStuckThread));
  ASSERT_NE(thread, nullptr);
  ASSERT_TRUE(thread->PostThreadMessage(WM_TEST_BLOCK, 0, 0));
  ASSERT_EQ(WaitForSingleObject(g_blocked, 5000), WAIT_OBJECT_0);

  EXPECT_EQ(plat::stop_ui_thread(thread, 50), plat::UiThreadStop::LeftRunning);
  EXPECT_EQ(g_destroyed, 0);  // nothing deleted under the running thread
  EXPECT_EQ(plat::ui_threads_left_running(), 1u);

  // Let go, it takes the quit it was sent, ends and deletes its own object.
  SetEvent(g_release);
  for (int i = 0; i < 500 && plat::ui_threads_left_running() > 0; ++i)
    Sleep(10);
  EXPECT_EQ(plat::ui_threads_left_running(), 0u);
  for (int i = 0; i < 500 && g_destroyed == 0; ++i)
    Sleep(10);
  EXPECT_EQ(g_destroyed, 1);
  CloseHandle(g_blocked);
  CloseHandle(g_release);
}

}  // namespace
