// The advert and score pane on the headless display against a local web server: the tabs' timer
// on the test clock, their colours from the game's settings, a page that fails to load, the
// score board's rows by chair through many bouts, and the live board against its rebuild from
// the table record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "ScoreTestApp.h"
#include "game/CAdvertBetView.h"
#include "plat/clock.h"
#include "plat/display_test.h"
#include "platform/browser/LocalHttpServer.h"
#include "platform/user/PrivateRuntimeDir.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
using scoretest::app;
using scoretest::pump_once;
using scoretest::pump_until;
using testutil::LocalHttpServer;

namespace {

class TestPane : public CAdvertBetView {
public:
  void PostNcDestroy() override {}
};

const char kAdvertPage[] = "<html><body style='margin:0;background:#ffffff'><p>advert</p>"
                           "<a href='/ranked'>刷新排名</a></body></html>";

class ScorePane : public ::testing::Test {
protected:
  void SetUp() override
  {
    app().ClearSeats();
    app().SetLookOn(FALSE);
    app().SetGameInProgress(FALSE);
    app().GetInfoBox().Reset();
    m_server.set_page("/advert.htm", kAdvertPage);
    ASSERT_TRUE(
        m_host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 300, 200, 280, 210, NULL, NULL));
    // The mouse rests away from the pane unless a case moves it there.
    dt::mouse_move({5, 5});
    pump_once();
  }
  void TearDown() override
  {
    if (m_pane.GetSafeHwnd())
      m_pane.DestroyWindow();
    m_host.DestroyWindow();
    pump_once();
  }

  void create(const std::string& ini = "")
  {
    m_folders.write_game_ini(ini);
    ASSERT_TRUE(m_pane.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, CRect(10, 10, 270, 200), &m_host, AFX_IDW_PANE_FIRST));
    m_pane.OnInitialUpdate();
  }
  // As the frame does: a heap copy of the address, posted.
  void enter(const std::string& url)
  {
    ASSERT_TRUE(m_pane.PostMessage(WM_GAME_ENTERED, (WPARAM)strdup(url.c_str()), 0));
    pump_once();
  }
  // The centre of a tab's top half, in the pane's client coordinates.
  CPoint tab_point(int nTab)
  {
    return CPoint(m_pane.GetTabLeft(nTab) + m_pane.GetTabWidth(nTab) / 2, m_pane.GetTabHeight() / 4);
  }
  void rest_on(int nTab)
  {
    CPoint p = tab_point(nTab);
    m_pane.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
  }
  BOOL timer_was_running() { return m_pane.KillTimer(CAdvertBetView::kReturnTimer); }
  void tick(int ms)
  {
    plat::advance_clock(ms);
    pump_once();
  }
  dt::Pixels shown()
  {
    m_pane.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump_once();
    dt::Pixels pixels;
    EXPECT_TRUE(dt::window_pixels(m_pane.GetSafeHwnd(), &pixels));
    return pixels;
  }
  // A pixel of the pane's client area in what shown() answers.
  COLORREF client_pixel(const dt::Pixels& pixels, int x, int y)
  {
    CRect window;
    m_pane.GetWindowRect(&window);
    CPoint origin(0, 0);
    m_pane.ClientToScreen(&origin);
    return pixels.at(x + origin.x - window.left, y + origin.y - window.top);
  }

  scoretest::Folders m_folders;
  LocalHttpServer m_server;
  CWnd m_host;
  TestPane m_pane;
};

TEST_F(ScorePane, TheTabsTakeTheirReturnTimerAndColoursFromTheGameSettings)
{
  struct Case {
    const char* name;
    std::string ini;
    int delay, returns;
    COLORREF selected, unselected;
  } cases[] = {
      {"no settings", "", 10, 3, RGB(189, 202, 148), RGB(165, 178, 120)},
      {"zero colours mean the defaults", "[GAMESET]\r\nTabSelColor=0\r\nTabUnSelColor=0\r\n", 10, 3, RGB(189, 202, 148),
       RGB(165, 178, 120)},
      {"colours in decimal",
       "[GAMESET]\r\nTabSelColor=255\r\nTabUnSelColor=65280\r\nAdvertACSencond=4\r\n"
       "AdvertACMaxCount=1\r\n",
       4, 1, RGB(255, 0, 0), RGB(0, 255, 0)},
      {"a delay of 0 is a second", "[GAMESET]\r\nAdvertACSencond=0\r\n", 1, 3, RGB(189, 202, 148), RGB(165, 178, 120)},
  };
  for (const Case& c : cases) {
    create(c.ini);
    EXPECT_EQ(m_pane.GetReturnDelay(), c.delay) << c.name;
    EXPECT_EQ(m_pane.GetReturnsLeft(), c.returns) << c.name;
    EXPECT_EQ(m_pane.GetSelectedColor(), c.selected) << c.name;
    EXPECT_EQ(m_pane.GetUnselectedColor(), c.unselected) << c.name;
    EXPECT_EQ(m_pane.GetTabHeight(), 24) << c.name;
    EXPECT_EQ(m_pane.GetSelectedTab(), 1) << c.name << ": the score tab comes first";

    // The strip, the score tab selected over the advert tab, their fills and their titles.
    dt::Pixels pixels = shown();
    const int h = m_pane.GetTabHeight();
    EXPECT_EQ(client_pixel(pixels, 255, 5), RGB(166, 180, 134)) << c.name << ": the strip beyond the tabs";
    EXPECT_EQ(client_pixel(pixels, m_pane.GetTabLeft(1) + 2, h - 3), c.selected) << c.name;
    EXPECT_EQ(client_pixel(pixels, m_pane.GetTabLeft(0) + 2, h - 3), c.unselected) << c.name;
    int dark = 0;
    for (int y = 1; y < h; y++)
      for (int x = m_pane.GetTabLeft(1); x < m_pane.GetTabLeft(1) + m_pane.GetTabWidth(1); x++) {
        COLORREF px = client_pixel(pixels, x, y);
        dark += GetRValue(px) + GetGValue(px) + GetBValue(px) < 200;
      }
    EXPECT_GT(dark, 30) << c.name << ": the bold title";
    if (c.ini.empty())
      dt::write_png(pixels, (std::filesystem::temp_directory_path() / "vrak-score-pane-tabs.png").string());
    m_pane.DestroyWindow();
  }
}

TEST_F(ScorePane, TheScoreTabTurnsToTheLoadedAdvertOnceTheMouseHasLeftThePane)
{
  plat::ManualClockScope clock;
  create();
  enter(m_server.url("/advert.htm"));
  ASSERT_TRUE(pump_until([&] { return m_pane.GetWebCtrl().IsPageLoaded(); }));
  EXPECT_TRUE(m_pane.GetScoreList().IsWindowVisible());
  EXPECT_FALSE(m_pane.GetWebCtrl().IsWindowVisible());

  // With the mouse on the pane the score tab stays, and the check comes again.
  CRect window;
  m_pane.GetWindowRect(&window);
  dt::mouse_move({window.left + 50, window.top + 100});
  pump_once();
  tick(10000);
  EXPECT_EQ(m_pane.GetSelectedTab(), 1);
  tick(10000);
  EXPECT_EQ(m_pane.GetSelectedTab(), 1);

  dt::mouse_move({5, 5});
  pump_once();
  tick(9999);
  EXPECT_EQ(m_pane.GetSelectedTab(), 1) << "not before the delay";
  tick(1);
  EXPECT_EQ(m_pane.GetSelectedTab(), 0);
  pump_once();
  EXPECT_TRUE(m_pane.GetWebCtrl().IsWindowVisible());
  EXPECT_FALSE(m_pane.GetScoreList().IsWindowVisible());
  EXPECT_FALSE(timer_was_running()) << "the return ends its timer";

  // Each rest on the score tab arms the return, AdvertACMaxCount times in the pane's life.
  for (int round = 1; round <= 4; round++) {
    rest_on(1);
    ASSERT_EQ(m_pane.GetSelectedTab(), 1) << round;
    tick(10000);
    EXPECT_EQ(m_pane.GetSelectedTab(), round <= 3 ? 0 : 1) << round;
    rest_on(0);
    EXPECT_EQ(m_pane.GetSelectedTab(), 0) << round << ": the advert tab is always reached";
  }
  EXPECT_EQ(m_pane.GetReturnsLeft(), 0);

  // Moving within the selected tab, or off both tabs, keeps it.
  rest_on(1);
  m_pane.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(250, 5));
  EXPECT_EQ(m_pane.GetSelectedTab(), 1);
}

TEST_F(ScorePane, APageThatFailsToLoadLeavesTheScoreTabWithoutATimer)
{
  plat::ManualClockScope clock;
  m_server.set("/missing.htm", testutil::HttpAnswer{404, "text/html", "", {}});
  struct Case {
    const char* name;
    std::string url;
  } cases[] = {
      {"not found", m_server.url("/missing.htm")},
      {"nothing listens", "http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/x.htm"},
      {"off the allow list", "http://localhost:" + std::to_string(m_server.port()) + "/advert.htm"},
  };
  for (const Case& c : cases) {
    create();
    enter(c.url);
    ASSERT_TRUE(pump_until([&] { return m_pane.GetWebCtrl().HasNavigationFailed(); })) << c.name;
    EXPECT_FALSE(m_pane.GetWebCtrl().IsPageLoaded()) << c.name;
    tick(10000);
    EXPECT_EQ(m_pane.GetSelectedTab(), 1) << c.name;
    EXPECT_FALSE(timer_was_running()) << c.name << ": nothing is left polling for the page";
    // A later page does not count as loaded either; the user still reaches the advert tab.
    enter(m_server.url("/advert.htm"));
    pump_until([&] { return !m_pane.GetWebCtrl().GetBusy(); }, 3000);
    EXPECT_FALSE(m_pane.GetWebCtrl().IsPageLoaded()) << c.name;
    timer_was_running();
    rest_on(0);
    EXPECT_EQ(m_pane.GetSelectedTab(), 0) << c.name;
    m_pane.DestroyWindow();
  }
}

// ---- The score board ----

class ScoreBoard : public ScorePane {
protected:
  void SetUp() override
  {
    ScorePane::SetUp();
    create();
    m_pane.GetScoreList().SetColumnSpec("用户名|100|0|总成绩|75|2|");
    m_pane.GetScoreList().BuildColumns();
  }
  CSkinListCtrl& list() { return m_pane.GetScoreList(); }
  int columns() { return list().GetHeaderCtrl()->GetItemCount(); }
  CString title(int nColumn)
  {
    char text[64] = {};
    LVCOLUMN col = {};
    col.mask = LVCF_TEXT;
    col.pszText = text;
    col.cchTextMax = sizeof text;
    list().GetColumn(nColumn, &col);
    return text;
  }
  CString cell(int nChair, int nColumn)
  {
    int row = m_pane.RowOfChair(nChair);
    return row < 0 ? CString("-") : list().GetItemText(row, nColumn);
  }
  // Every cell of the board, chair by chair, with the column titles.
  std::string board()
  {
    std::string all;
    for (int col = 0; col < columns(); col++)
      all += std::string((LPCTSTR)title(col)) + "|";
    all += "\n";
    for (int c = 0; c < 4; c++) {
      for (int col = 0; col < columns(); col++)
        all += std::string((LPCTSTR)cell(c, col)) + "|";
      all += "\n";
    }
    return all;
  }
  void game_over(int nBout, int nSilverStake, const int silver[4], const int score[4], int nFlags = GAME_RESULT_OVER)
  {
    GameStartInfo start{};
    start.nBoutNumber = nBout;
    start.nSilverStake = nSilverStake;
    app().GetInfoBox().SetStartInfo(start);
    m_pane.AddBoutResult(scoretest::EndRecord(silver, score, nFlags));
  }
  static int result(int nChair, int nBout) { return (nChair + 1) * 10 - (nBout % 7) * (nChair % 2 ? 3 : -2); }
};

TEST_F(ScoreBoard, ResultsFollowTheChairsOfTheRowsThroughMoreBoutsThanTheTableStores)
{
  // The players sit down in another order than their chairs.
  const int order[4] = {2, 0, 3, 1};
  for (int chair : order)
    m_pane.AddPlayerRow(app().Seat(chair, 100 + chair, chair, ("玩家" + std::to_string(chair)).c_str()));
  ASSERT_EQ(list().GetItemCount(), 4);
  EXPECT_STREQ(list().GetItemText(0, 0), "玩家2");

  long long totals[4] = {};
  for (int bout = 1; bout <= 101; bout++) {
    int silver[4], score[4];
    for (int c = 0; c < 4; c++) {
      silver[c] = result(c, bout);
      score[c] = 1000 + c;
      totals[c] += silver[c];
    }
    game_over(bout, 50, silver, score);
  }
  EXPECT_EQ(columns(), 2 + CAdvertBetView::kMaxBouts) << "the oldest bout went";
  EXPECT_STREQ(title(2), "第101局");
  EXPECT_STREQ(title(columns() - 1), "第2局");
  for (int c = 0; c < 4; c++) {
    EXPECT_STREQ(cell(c, 0), ("玩家" + std::to_string(c)).c_str()) << c;
    EXPECT_EQ(std::string(cell(c, 1)), std::to_string(totals[c])) << c;
    EXPECT_EQ(std::string(cell(c, 2)), std::to_string(result(c, 101))) << c;
    EXPECT_EQ(std::string(cell(c, columns() - 1)), std::to_string(result(c, 2))) << c;
  }
  dt::write_png(shown(), (std::filesystem::temp_directory_path() / "vrak-score-pane-board.png").string());

  // A player leaves: every bout goes, totals read 0, and the next game starts the totals anew.
  m_pane.RemovePlayerRow(*app().GetSeatRecord(3));
  EXPECT_EQ(columns(), 2);
  EXPECT_EQ(list().GetItemCount(), 3);
  for (int c = 0; c < 3; c++)
    EXPECT_STREQ(cell(c, 1), "0") << c;
  const int silver[4] = {5, -5, 7, -7}, score[4] = {};
  game_over(102, 50, silver, score);
  EXPECT_STREQ(cell(0, 1), "5");
  EXPECT_STREQ(cell(2, 1), "7");
  EXPECT_STREQ(cell(3, 1), "-") << "no row for the empty chair";
}

TEST_F(ScoreBoard, GameEndsShowSilverInASilverRoomAndScoresOtherwiseAndOnlyWhenTheGameIsOver)
{
  for (int c = 0; c < 4; c++)
    m_pane.AddPlayerRow(app().Seat(c, 100 + c, c, "甲"));
  const int silver[4] = {5, -5, 1, -1}, score[4] = {50, -50, 10, -10};
  game_over(1, 100, silver, score, 0x20000);
  EXPECT_EQ(columns(), 2) << "no game-over bit";
  game_over(0, 100, silver, score);
  EXPECT_EQ(columns(), 2) << "no bout";
  game_over(1, 100, silver, score);
  const int silver2[4] = {-2, 2, 0, 0};
  game_over(2, 100, silver2, score);
  EXPECT_STREQ(cell(0, 1), "3");
  EXPECT_STREQ(title(2), "第2局");
  EXPECT_STREQ(cell(0, 2), "-2");
  EXPECT_STREQ(cell(0, 3), "5");
  m_pane.ResetPlayerRows();
  EXPECT_EQ(columns(), 2);
  game_over(3, 0, silver, score);
  EXPECT_STREQ(cell(1, 1), "-50") << "a room without a silver stake shows scores";
  EXPECT_STREQ(cell(1, 2), "-50");

  // Totals that would overflow stop at the largest value.
  const int big[4] = {0x7fffffff, 0, 0, 0};
  game_over(4, 100, big, score);
  game_over(5, 100, big, score);
  EXPECT_STREQ(cell(0, 1), "2147483647");
}

TEST_F(ScoreBoard, RowsComeOnlyForNamedPlayersAtChairsOfTheTable)
{
  UserRecord r = app().Seat(0, 100, 0, "甲");
  m_pane.AddPlayerRow(r);
  m_pane.AddPlayerRow(app().Seat(1, 101, 1, "乙"));
  struct Case {
    const char* name;
    int id, chair;
    const char* text;
  } refused[] = {
      {"no id", 0, 2, "丙"}, {"no name", 102, 2, ""}, {"chair 4", 103, 4, "丁"}, {"chair -1", 104, -1, "戊"}};
  for (const Case& c : refused) {
    m_pane.AddPlayerRow(app().Seat(2, c.id, c.chair, c.text));
    EXPECT_EQ(list().GetItemCount(), 2) << c.name;
  }
  // The same user again: moved to the end with a total of 0.
  m_pane.AddPlayerRow(r);
  EXPECT_STREQ(list().GetItemText(1, 0), "甲");
  EXPECT_EQ(m_pane.RowOfChair(0), 1);

  // A name that fills its field without an end, its last byte the first half of a character.
  UserRecord full{};
  full.nUserID = 105;
  full.nChair = 3;
  std::memset(full.szName, 'a', sizeof full.szName);
  full.szName[sizeof full.szName - 1] = char(0xD5);
  m_pane.AddPlayerRow(full);
  EXPECT_EQ(std::string(cell(3, 0)), std::string(sizeof full.szName - 1, 'a'));
}

TEST_F(ScoreBoard, TheLiveBoardEqualsItsRebuildFromTheTableRecord)
{
  // Live: the rows from the seat records on entering, then four bouts.
  for (int c = 0; c < 4; c++)
    app().Seat(c, 100 + c, c, ("玩家" + std::to_string(c)).c_str());
  enter("about:blank");
  GameTableInfo table{};
  for (int bout = 1; bout <= 4; bout++) {
    int silver[4], score[4] = {9, 9, 9, 9};
    for (int c = 0; c < 4; c++) {
      silver[c] = table.nBoutResults[c][bout] = result(c, bout);
      table.nTotals[c] += silver[c];
    }
    game_over(bout, 30, silver, score);
  }
  std::string live = board();
  EXPECT_NE(live.find("第4局|第3局|第2局|第1局|"), std::string::npos) << live;

  // Rebuilt: a looker-on entering while bout 5 runs.
  struct Case {
    const char* name;
    int nBout, nStake;
    int columns;
  } cases[] = {
      {"bout 5 in a silver room", 5, 30, 2 + 4},
      {"a bout number beyond the stored bouts", 250, 30, 2 + 99},
      {"a room without a silver stake stores no results", 5, 0, 2},
  };
  for (const Case& c : cases) {
    table.start.nBoutNumber = c.nBout;
    table.start.nSilverStake = c.nStake;
    ASSERT_TRUE(app().GetInfoBox().SetTableInfoData(&table, sizeof table));
    app().SetLookOn(TRUE);
    enter("about:blank");
    EXPECT_EQ(columns(), c.columns) << c.name;
    if (c.nBout == 5 && c.nStake > 0) {
      EXPECT_EQ(board(), live) << c.name;
    }
    if (c.nStake == 0) {
      EXPECT_STREQ(cell(0, 1), "0") << c.name;
    }
    // The rebuilt board goes on as the live one does.
    const int silver[4] = {1, 1, 1, 1}, score[4] = {};
    int before = c.nStake ? table.nTotals[2] : 0;
    game_over(c.nBout, c.nStake ? c.nStake : 1, silver, score);
    EXPECT_EQ(std::string(cell(2, 1)), std::to_string(before + 1)) << c.name;
  }
}

}  // namespace
