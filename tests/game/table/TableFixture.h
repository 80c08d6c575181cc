// The main frame and table pane of the game's table tests, built once for a test suite, with a
// finished deal, and a player of modal dialogs from a second thread.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "TableFrame.h"

namespace tabletest {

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
  static void SetUpTestSuite() { s_frame = OpenTableFrame(s_root); }
  static void TearDownTestSuite() { CloseTableFrame(s_frame, s_root); }
  void SetUp() override { ASSERT_NE(s_frame, nullptr); }
  CTableView* table() { return dynamic_cast<CTableView*>(s_frame->GetTableView()); }
  CCardNotifyHandler& handler() { return app().GetCardNotifyHandler(); }
  // A game whose first turn is the chair's, the own hand the given ids (27 ids 0, 4, 8, ... when
  // none are given), dealt to the end.
  void deal(int nCurrentChair = 1, const std::vector<int>& hand = {})
  {
    GameStartInfo start = gametest::StartRecord();
    start.nCurrentChair = nCurrentChair;
    for (int i = 0; i < 27 && !hand.empty(); i++)
      start.nHand[i] = i < int(hand.size()) ? hand[i] : -1;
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
