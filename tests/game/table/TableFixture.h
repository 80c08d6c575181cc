// The game's main frame and table pane in process on the headless display, for the table tests:
// an application seated at chair 1 of a room, the frame built by the document template, helpers
// that pump the thread, build throw and pass notifications and play a modal dialog from a second
// thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "game/CCardApp.h"
#include "game/CMainFrame.h"
#include "game/CTableView.h"
#include "game/FrameTestApp.h"
#include "game/GameTestApp.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "plat/path.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace tabletest {

namespace fs = std::filesystem;

// The frame tests' application, with what the table tests change of it.
class TestCardApp : public gametest::FrameTestApp {
public:
  // A connection of the test's in place of the game's (NULL: the game's).
  void UseConnection(CGameConnection* pConnection) { m_pConnection = pConnection; }
  CGameConnection* GetConnection() override { return m_pConnection ? m_pConnection : CCardApp::GetConnection(); }
  UserRecord* Seats() { return m_seats; }
  void SetHallId(int nHallId) { m_enterInfo.nHallId = nHallId; }
  CGameConnection* m_pConnection = nullptr;
};

inline TestCardApp& app()
{
  static TestCardApp* a = new TestCardApp;
  return *a;
}

inline void pump(int ms)
{
  for (int waited = 0; waited <= ms; waited += 5) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  }
}

// Handles what is queued without sleeping (the test clock does not move by itself).
inline void drain()
{
  MSG msg;
  for (int round = 0; round < 4; round++)
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
}

inline std::vector<BYTE> thrown(int chair, int next, int left, std::vector<int> ids, int type = CG_SINGLE)
{
  CardsThrownNotify n = {};
  n.nChair = chair;
  n.nNextChair = next;
  n.nCardsLeft = left;
  n.nGroupType = type;
  n.nCount = int(ids.size());
  for (size_t i = 0; i < ids.size() && i < 64; i++)
    n.nCards[i] = ids[i];
  std::vector<BYTE> v(sizeof n);
  std::memcpy(v.data(), &n, sizeof n);
  return v;
}

inline std::vector<BYTE> passed(int chair, int next)
{
  CardsPassedNotify n = {};
  n.nChair = chair;
  n.nNextChair = next;
  std::vector<BYTE> v(sizeof n);
  std::memcpy(v.data(), &n, sizeof n);
  return v;
}

// The first visible window of the thread that holds a control of this id, or NULL.
inline HWND FindDialogWith(DWORD thread, int nControl)
{
  struct Search {
    int nControl;
    HWND found;
  } search{nControl, NULL};
  ::EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM lParam) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lParam);
        if (::IsWindowVisible(hwnd) && ::GetDlgItem(hwnd, s->nControl)) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      LPARAM(&search));
  return search.found;
}

// Runs the call on this thread while a player on another thread waits for the dialog that holds
// nControl, lets `act` work on it and then presses each button in turn. A dialog still open 2
// seconds after the last press is cancelled, so a failing case ends. The player only posts, so it
// never waits on this thread. Answers whether the dialog came, and whether it was still there
// after each press (one flag per press).
struct Played {
  bool came = false;
  std::vector<bool> stillOpen;
};
inline Played PlayDialog(const std::function<void()>& call, int nControl, std::vector<int> buttons,
                         const std::function<void(HWND)>& act = nullptr)
{
  Played played;
  const DWORD ui = ::GetCurrentThreadId();
  std::atomic<bool> done{false};
  std::thread player([&] {
    HWND h = NULL;
    for (int waited = 0; waited < 5000 && !done && !h; waited += 2) {
      h = FindDialogWith(ui, nControl);
      if (!h)
        ::Sleep(2);
    }
    if (!h)
      return;
    played.came = true;
    ::Sleep(50);
    if (act)
      act(h);
    for (int button : buttons) {
      ::PostMessageA(h, WM_COMMAND, WPARAM(button), 0);
      ::Sleep(150);
      played.stillOpen.push_back(::IsWindow(h) && ::IsWindowVisible(h));
    }
    for (int waited = 0; waited < 2000 && ::IsWindow(h) && ::IsWindowVisible(h); waited += 5)
      ::Sleep(5);
    if (::IsWindow(h) && ::IsWindowVisible(h))
      ::PostMessageA(h, WM_COMMAND, IDCANCEL, 0);
  });
  call();
  done = true;
  player.join();
  return played;
}

inline GameEndInfo end_record(int nFlags) { return gametest::EndRecord(nFlags, 1); }

class Table : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    char pattern[] = "/tmp/vrak-table-XXXXXX";
    s_root = mkdtemp(pattern);
    fs::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", s_root + "/skins");
    setenv("VRAK_HOME", s_root.c_str(), 1);
    plat::reset_folders();
    app().Seat(1);
    s_frame = gametest::OpenMainFrame(app());
    pump(100);
  }
  static void TearDownTestSuite()
  {
    if (s_frame && s_frame->GetSafeHwnd())
      s_frame->DestroyWindow();
    std::error_code ec;
    fs::remove_all(s_root, ec);
  }
  void SetUp() override { ASSERT_NE(s_frame, nullptr); }
  CTableView* table() { return dynamic_cast<CTableView*>(s_frame->GetTableView()); }
  CCardNotifyHandler& handler() { return app().GetCardNotifyHandler(); }
  void deal()
  {
    GameStartInfo start = gametest::StartRecord();
    handler().DispatchNotify(GN_GAME_START, &start, sizeof start);
    finish_deal();
  }
  // The deal animation to its end, tick by tick as its timer would.
  void finish_deal()
  {
    for (int tick = 0; tick < 100 && table()->IsDealing(); tick++)
      table()->OnPlayTimer(TIMER_DEAL);
  }

  static inline std::string s_root;
  static inline CMainFrame* s_frame = nullptr;
};

}  // namespace tabletest
