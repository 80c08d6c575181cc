// The game's main frame and table pane in process: the frame built by the document template
// with its splitter cells, the right column's fixed bars, throws and passes parked during the
// deal and replayed in order after it, and notifications whose chairs, counts or card ids are
// out of range changing nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "afx/CDocument.h"
#include "framework/CGameDoc.h"
#include "game/CCardApp.h"
#include "game/CMainFrame.h"
#include "game/CTableView.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "plat/display_test.h"
#include "plat/path.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
namespace fs = std::filesystem;

namespace {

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

TestCardApp& app()
{
  static TestCardApp* a = new TestCardApp;
  return *a;
}

void pump(int ms)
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

std::vector<BYTE> thrown(int chair, int next, int left, std::vector<int> ids, int type = CG_SINGLE)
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

std::vector<BYTE> passed(int chair, int next)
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
    fs::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", s_root + "/skins");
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
    fs::remove_all(s_root, ec);
  }
  void SetUp() override { ASSERT_NE(s_frame, nullptr); }
  CTableView* table() { return dynamic_cast<CTableView*>(s_frame->GetTableView()); }
  CCardNotifyHandler& handler() { return app().GetCardNotifyHandler(); }
  void deal()
  {
    GameStartInfo start = {};
    start.nCurrentChair = 1;
    start.nFirstThrowTime = 30;
    start.nSecondThrowTime = 20;
    start.nRevealCard = -1;
    for (int i = 0; i < 27; i++)
      start.nHand[i] = i * 4;
    handler().DispatchNotify(GN_GAME_START, &start, sizeof start);
  }

  static inline std::string s_root;
  static inline CMainFrame* s_frame = nullptr;
};

TEST_F(Table, TheMainFrameHasItsSplitterCells)
{
  EXPECT_EQ(CMainFrame::LeftColumnWidth(1024, FALSE), 749);
  EXPECT_EQ(CMainFrame::LeftColumnWidth(800, TRUE), 617);
  ASSERT_NE(table(), nullptr);
  int cur = 0, min = 0;
  s_frame->GetOuterSplitter().GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, CMainFrame::LeftColumnWidth(1366, FALSE));
  const int heights[3] = {50, 190, 200};
  for (int row = 0; row < 4; row++) {
    ASSERT_NE(s_frame->GetRightPane(row), nullptr) << row;
    if (row < 3) {
      s_frame->GetRightSplitter().GetRowInfo(row, cur, min);
      EXPECT_EQ(cur, heights[row]) << row;
    }
  }
  EXPECT_NE(s_frame->GetDialogBar()->GetSafeHwnd(), (HWND)NULL);

  // The bar under the operations pane does not drag; the one under the advert pane does.
  CFixedSplitterWnd& right = s_frame->GetRightSplitter();
  CRect inside;
  right.GetClientRect(&inside);
  int row0 = 0, row1 = 0;
  right.GetRowInfo(0, row0, min);
  right.GetRowInfo(1, row1, min);
  int gap = 0;
  {
    CRect r0, r1;
    s_frame->GetRightPane(0)->GetWindowRect(&r0);
    s_frame->GetRightPane(1)->GetWindowRect(&r1);
    gap = std::max(1, (r1.top - r0.top) - row0);
  }
  CPoint bar01(20, row0 + gap / 2), bar12(20, row0 + gap + row1 + gap / 2);
  right.ClientToScreen(&bar01);
  right.ClientToScreen(&bar12);
  EXPECT_EQ(right.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(bar01.x, bar01.y)), HTNOWHERE);
  EXPECT_NE(right.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(bar12.x, bar12.y)), HTNOWHERE);
}

TEST_F(Table, ADealFillsTheHandsAndTheTableIsPainted)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  EXPECT_EQ(cards->CountCards(3), 27);
  EXPECT_EQ(cards->CountCards(0), 27);
  EXPECT_FALSE(cards->IsFaceUp(1));
  table()->Invalidate();
  pump(100);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(s_frame->GetSafeHwnd(), &shown));
  dt::write_png(shown, (fs::temp_directory_path() / "vrak-main-frame.png").string());
}

TEST_F(Table, AThrowAndAPassDuringTheDealAreAppliedAfterItInOrder)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  CSeatBoard* seats = table()->GetSeatBoard();
  cards->SetDealTimer(123);
  // Own chair 1: chair 2 sits at seat 0, chair 3 at seat 1, chair 0 at seat 2.
  std::vector<BYTE> t = thrown(2, 3, 26, {50});
  std::vector<BYTE> p = passed(3, 0);
  handler().DispatchNotify(GN_CARDS_THROWN, t.data(), int(t.size()));
  handler().DispatchNotify(GN_CARDS_PASSED, p.data(), int(p.size()));
  EXPECT_EQ(handler().GetQueue().GetCount(), 2);
  EXPECT_EQ(cards->CountThrown(0), 0) << "nothing is applied while dealing";
  cards->SetDealTimer(0);
  handler().ReplayQueued();
  EXPECT_EQ(handler().GetQueue().GetCount(), 0);
  EXPECT_EQ(cards->CountThrown(0), 1);
  EXPECT_EQ(cards->GetThrownSlot(0, 0)->nCard, 50);
  EXPECT_EQ(cards->CountCards(0), 26);
  EXPECT_EQ(seats->GetClockSeat(), 2) << "the pass came last and gave the turn to chair 0";
}

TEST_F(Table, NotificationsOutsideTheirRangesChangeNothing)
{
  deal();
  CCardBoard* cards = table()->GetCardBoard();
  struct Case {
    int code;
    std::vector<BYTE> data;
  };
  std::vector<Case> cases = {
      {GN_CARDS_THROWN, thrown(7, 0, 20, {1})},                      // chair 7
      {GN_CARDS_THROWN, thrown(2, 3, 20, std::vector<int>(40, 1))},  // 40 cards
      {GN_CARDS_THROWN, thrown(2, 3, 40, {1})},                      // 40 left
      {GN_CARDS_THROWN, thrown(2, 3, 20, {200})},                    // card 200
      {GN_CARDS_THROWN, thrown(-1, 3, 20, {1})},                     // no chair
      {GN_CARDS_THROWN, std::vector<BYTE>(100, 0xFF)},               // short
      {GN_CARDS_PASSED, passed(7, 0)},                               // chair 7
      {GN_CARDS_PASSED, std::vector<BYTE>(8, 0)},                    // short
      {GN_PLAYER_STARTED, std::vector<BYTE>(16, 0x7F)},              // chair 0x7F7F7F7F
      {GN_SEAT_STATES, std::vector<BYTE>(22, 0xFF)},                 // short
      {GN_GAME_START, std::vector<BYTE>(100, 0x7F)},                 // short
      {GN_GAME_END, std::vector<BYTE>(500, 0x7F)},                   // short
      {GN_USER_ONLINE, std::vector<BYTE>(20, 0x7F)},                 // chair out of range
  };
  for (const Case& c : cases) {
    handler().DispatchNotify(c.code, c.data.data(), int(c.data.size()));
    EXPECT_EQ(cards->CountCards(0), 27) << c.code;
    EXPECT_EQ(cards->CountThrown(0), 0) << c.code;
    EXPECT_EQ(cards->CountCards(3), 27) << c.code;
  }
  // Even while dealing only what was received is kept.
  cards->SetDealTimer(123);
  std::vector<BYTE> shortThrow(60, 0);
  handler().DispatchNotify(GN_CARDS_THROWN, shortThrow.data(), int(shortThrow.size()));
  cards->SetDealTimer(0);
  handler().ReplayQueued();
  EXPECT_EQ(cards->CountThrown(0), 0);
}

TEST_F(Table, SettingsDefaultToZeroAreWrittenAtExitAndALookerOnGetsNoPlayersPane)
{
  std::string ini = s_root + "/vrak.ini";
  fs::remove(ini);
  app().GetGameSettings() = GameSettings{1, 1, 1, 1, 1};
  app().LoadGameSettings();
  EXPECT_EQ(app().GetGameSettings().nSortFlag, 0);
  EXPECT_EQ(app().GetGameSettings().nSilence, 0);
  app().GetGameSettings().nSortFlag = 2;
  app().SaveGameSettings();
  std::ifstream in(ini, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  for (const char* key : {"Silence=0", "SilenceForCard=0", "RejectKanPaiAsk=0", "SortFlag=2", "ForbidChat=0"})
    EXPECT_NE(text.find(key), std::string::npos) << key;
  app().LoadGameSettings();
  EXPECT_EQ(app().GetGameSettings().nSortFlag, 2);

  CWnd* start = table()->GetDlgItem(IDC_START);
  ASSERT_NE(start, nullptr);
  app().SetLookOn(TRUE);
  app().ShowPaneForPlayer(start, TRUE);
  EXPECT_FALSE(start->IsWindowVisible());
  EXPECT_FALSE(start->IsWindowEnabled());
  app().SetLookOn(FALSE);
  app().ShowPaneForPlayer(start, TRUE);
  EXPECT_TRUE(start->IsWindowVisible());
  EXPECT_TRUE(start->IsWindowEnabled());
}

}  // namespace
