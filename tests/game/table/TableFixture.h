// The main frame and table pane of the game's table tests, built once for a test suite, with a
// finished deal.
#pragma once

#include <gtest/gtest.h>

#include "TableFrame.h"

namespace tabletest {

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
