// The main frame and table pane of the game's table tests, built once for a test suite: an
// application seated at chair 1, the frame from the document template, helpers that pump the
// window messages and build throw and pass notifications, and a finished deal.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "game/CCardApp.h"
#include "game/CMainFrame.h"
#include "game/CTableView.h"
#include "game/GameTestApp.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "plat/clock.h"
#include "plat/path.h"
#include "res/resource.h"

namespace tabletest {

class TestCardApp : public CCardApp {
public:
  void SetLookOn(BOOL bLookOn) { m_nLookOn = bLookOn; }
  void Seat(int nChair)
  {
    char line[128];
    snprintf(line, sizeof line, "1|127.0.0.1|7|0|0|1001|3|%d|0|0|测试房间|31624|0|0", nChair);
    ParseHallCommandLineText(line);
    for (int c = 0; c < 4; c++) {
      m_seats[c] = UserRecord{};
      m_seats[c].nUserID = c == nChair ? 1001 : 2000 + c;
      m_seats[c].nChair = c;
      snprintf(m_seats[c].szName, sizeof m_seats[c].szName, c == nChair ? "自己" : "机器人%d", c);
    }
  }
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

class Table : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    char pattern[] = "/tmp/vrak-table-XXXXXX";
    s_root = mkdtemp(pattern);
    std::filesystem::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", s_root + "/skins");
    setenv("VRAK_HOME", s_root.c_str(), 1);
    plat::reset_folders();
    app().Seat(1);
    app().GetCardSkin().LoadSkin();
    auto* pTemplate = new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CGameDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CGameView));
    app().AddDocTemplate(pTemplate);
    pTemplate->OpenDocumentFile(NULL);
    s_frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (s_frame) {
      // No hall runs here: its watch would end the thread's message loops, modal ones too.
      s_frame->KillTimer(TIMER_HALL_WATCH);
      s_frame->ShowWindow(SW_SHOWMAXIMIZED);
      s_frame->UpdateWindow();
    }
    pump(100);
  }
  static void TearDownTestSuite()
  {
    if (s_frame && s_frame->GetSafeHwnd())
      s_frame->DestroyWindow();
    std::error_code ec;
    std::filesystem::remove_all(s_root, ec);
  }
  void SetUp() override { ASSERT_NE(s_frame, nullptr); }
  CTableView* table() { return dynamic_cast<CTableView*>(s_frame->GetTableView()); }
  CCardNotifyHandler& handler() { return app().GetCardNotifyHandler(); }
  // A game whose first turn is the chair's, the own hand the given ids (27 ids 0, 4, 8, ... when
  // none are given), dealt to the end.
  void deal(int nCurrentChair = 1, const std::vector<int>& hand = {})
  {
    GameStartInfo start = {};
    start.nCurrentChair = nCurrentChair;
    start.nFirstThrowTime = 30;
    start.nSecondThrowTime = 20;
    start.nRevealCard = -1;
    for (int i = 0; i < 27; i++)
      start.nHand[i] = hand.empty() ? i * 4 : i < int(hand.size()) ? hand[i] : -1;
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
