// The game's whole main frame at the screen size this program runs with: every pane in its
// splitter cell, the advert pane's children under its tab strip, a picture of the whole frame,
// and the advert and score pane fed by the frame and the notification handler (the enter
// message, a new advert address, the ranking link at a game's start, game ends whole and short).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "ScoreTestApp.h"
#include "game/CAdvertBetView.h"
#include "game/CMainFrame.h"
#include "game/CTableView.h"
#include "game/protocol/CardCodes.h"
#include "plat/display_test.h"
#include "platform/browser/LocalHttpServer.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "res/resource.h"

static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
namespace fs = std::filesystem;
using scoretest::app;
using scoretest::pump_until;

namespace {

std::string text(const CRect& r)
{
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

const char kAdvertPage[] = "<html><body style='margin:0;background:#f0f0e0'><p>今日排名</p>"
                           "<a href='/ranked'>刷新排名</a></body></html>";

class MainFrame : public ::testing::Test {
protected:
  static void SetUpTestSuite()
  {
    s_folders = new scoretest::Folders;
    s_server = new testutil::LocalHttpServer;
    for (const char* path : {"/advert.htm", "/advert2.htm"})
      s_server->set(path, testutil::HttpAnswer{200, "text/html; charset=gbk", kAdvertPage, {}});
    s_server->set_page("/ranked", "<html><body>ranked</body></html>");
    s_folders->write_game_ini("[ADVERT]\r\nWWW3=" + s_server->url("/advert.htm") + "\r\n");
    app().Seat(1);
    s_frame = gametest::OpenMainFrame(app());
    pump_until([] { return false; }, 100);
  }
  static void TearDownTestSuite()
  {
    if (s_frame && s_frame->GetSafeHwnd())
      s_frame->DestroyWindow();
    delete s_server;
    delete s_folders;
  }
  void SetUp() override { ASSERT_NE(s_frame, nullptr); }

  static CRect in_frame(CWnd* pWnd)
  {
    CRect r;
    pWnd->GetWindowRect(&r);
    s_frame->ScreenToClient(&r);
    return r;
  }
  static CRect in_parent(CWnd* pWnd)
  {
    CRect r;
    pWnd->GetWindowRect(&r);
    pWnd->GetParent()->ScreenToClient(&r);
    return r;
  }
  CAdvertBetView* advert() { return s_frame->GetAdvertView(); }
  CCardNotifyHandler& handler() { return app().GetCardNotifyHandler(); }

  static inline scoretest::Folders* s_folders = nullptr;
  static inline testutil::LocalHttpServer* s_server = nullptr;
  static inline CMainFrame* s_frame = nullptr;
};

TEST_F(MainFrame, EveryPaneFillsItsSplitterCellAndTheWholeFrameIsDrawn)
{
  const int W = ::GetSystemMetrics(SM_CXSCREEN), H = ::GetSystemMetrics(SM_CYSCREEN);
  const BOOL bSmall = H <= 600;
  ASSERT_EQ(app().IsSmallScreen(), bSmall);
  const int nLeft = CMainFrame::LeftColumnWidth(W, bSmall);

  // The outer splitter: the table pane on the left, the right column's splitter beside it.
  CSkinSplitter& outer = s_frame->GetOuterSplitter();
  CFixedSplitterWnd& right = s_frame->GetRightSplitter();
  int cur = 0, min = 0;
  outer.GetColumnInfo(0, cur, min);
  EXPECT_EQ(cur, nLeft);
  CRect outerInside;
  outer.GetInsideRect(outerInside);
  CRect client;
  s_frame->GetClientRect(&client);
  CRect bar = in_frame(s_frame->GetDialogBar());
  EXPECT_EQ(bar.top, 0);
  EXPECT_EQ(text(in_frame(&outer)), text(CRect(0, bar.bottom, client.right, client.bottom)))
      << "the panes fill the frame";

  // Each pane's window spills one pixel over its cell on every side, and a pane with a sunken
  // edge lies one more under the splitter's border, as a splitter within a splitter does.
  auto placed = [](CWnd* pPane, CRect cell) {
    int spill = pPane->IsKindOf(RUNTIME_CLASS(CSplitterWnd)) ? 1 : 1 + ((pPane->GetExStyle() & WS_EX_CLIENTEDGE) != 0);
    cell.InflateRect(spill, spill);
    return text(cell);
  };
  CRect tableCell(outerInside.left, outerInside.top, outerInside.left + nLeft, outerInside.bottom);
  ASSERT_NE(s_frame->GetTableView(), nullptr);
  EXPECT_EQ(text(in_parent(s_frame->GetTableView())), placed(s_frame->GetTableView(), tableCell)) << "table pane";
  CRect rightCell(tableCell.right + outer.m_cxSplitterGap, outerInside.top, outerInside.right, outerInside.bottom);
  EXPECT_EQ(text(in_parent(&right)), placed(&right, rightCell)) << "right column";

  const char* classes[4] = {"COperateView", "CAdvertBetView", "CPlayerView", "CChatView"};
  const int heights[3] = {50, 190, bSmall ? 120 : 200};
  CRect inside;
  right.GetInsideRect(inside);
  int y = inside.top;
  for (int row = 0; row < 4; row++) {
    CWnd* pPane = s_frame->GetRightPane(row);
    ASSERT_NE(pPane, nullptr) << row;
    std::string name = pPane->GetRuntimeClass()->m_lpszClassName;
    EXPECT_TRUE(name == classes[row] || (row == 3 && name == "CChatView2")) << row << ": " << name;
    right.GetRowInfo(row, cur, min);
    if (row < 3)
      EXPECT_EQ(cur, heights[row]) << row;
    else
      EXPECT_EQ(y + cur, inside.bottom) << "the chat pane takes the rest";
    EXPECT_EQ(text(in_parent(pPane)), placed(pPane, CRect(inside.left, y, inside.right, y + cur))) << name;
    y += cur + right.m_cySplitterGap;
  }

  // The advert pane's web control and score board lie under its tab strip.
  CAdvertBetView* pAdvert = advert();
  ASSERT_NE(pAdvert, nullptr);
  EXPECT_EQ(pAdvert, s_frame->GetRightPane(1));
  CRect paneClient;
  pAdvert->GetClientRect(&paneClient);
  CRect below(0, pAdvert->GetTabHeight(), paneClient.right, paneClient.bottom);
  EXPECT_EQ(text(in_parent(&pAdvert->GetWebCtrl())), text(below));
  EXPECT_EQ(text(in_parent(&pAdvert->GetScoreList())), text(below));

  s_frame->RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump_until([] { return false; }, 100);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(s_frame->GetSafeHwnd(), &shown));
  EXPECT_GE(shown.width, W);
  std::string name = "vrak-main-frame-" + std::to_string(W) + "x" + std::to_string(H) + ".png";
  EXPECT_TRUE(dt::write_png(shown, (fs::temp_directory_path() / name).string()));
}

TEST_F(MainFrame, TheFrameAndTheNotificationHandlerFeedTheAdvertAndScorePane)
{
  CAdvertBetView* pAdvert = advert();
  ASSERT_NE(pAdvert, nullptr);
  CAdvertHtmlCtrl& web = pAdvert->GetWebCtrl();
  CSkinListCtrl& list = pAdvert->GetScoreList();

  // Entering: the advert address of the game's settings, a row for every seated player.
  s_frame->SendMessage(WM_GAME_ENTERED, 0, 0);
  ASSERT_TRUE(pump_until([&] { return web.IsPageLoaded(); }));
  EXPECT_EQ(std::string(web.GetLocationURL()), s_server->url("/advert.htm"));
  ASSERT_EQ(list.GetItemCount(), 4);
  EXPECT_STREQ(list.GetItemText(0, 0), "机器人0");
  EXPECT_STREQ(list.GetItemText(1, 0), "自己");
  EXPECT_STREQ(list.GetItemText(1, 1), "0");

  // A new advert address from the server: kept by the application and shown.
  std::vector<BYTE> notice(32 + 256, 0);
  std::string url2 = s_server->url("/advert2.htm");
  std::memcpy(notice.data() + 32, url2.data(), url2.size());
  handler().DispatchNotify(GN_ADVERT_URL, notice.data(), (int)notice.size());
  ASSERT_TRUE(pump_until([&] { return std::string(web.GetLocationURL()) == url2 && !web.GetBusy(); }));
  EXPECT_STREQ(app().m_szAdvertUrl, url2.c_str());

  // A game's start asks the page to reload its ranking through its link.
  GameStartInfo start = gametest::StartRecord();
  start.nBoutNumber = 1;
  start.nSilverStake = 10;
  handler().DispatchNotify(GN_GAME_START, &start, sizeof start);
  EXPECT_TRUE(pump_until([&] { return s_server->was_asked_for("/ranked"); }));

  // A game end whole adds its bout; one shorter than its record adds nothing.
  GameEndInfo end{};
  end.nResultFlags = GAME_RESULT_OVER | GAME_RESULT_FIRST_SECOND;
  const int silver[4] = {-30, 57, -30, 57};
  for (int c = 0; c < 4; c++)
    end.nSilverResults[c] = silver[c];
  handler().DispatchNotify(GN_GAME_END, &end, (int)sizeof end - 4);
  EXPECT_EQ(list.GetHeaderCtrl()->GetItemCount(), 2);
  handler().DispatchNotify(GN_GAME_END, &end, sizeof end);
  ASSERT_EQ(list.GetHeaderCtrl()->GetItemCount(), 3);
  for (int c = 0; c < 4; c++) {
    EXPECT_EQ(std::string(list.GetItemText(pAdvert->RowOfChair(c), 1)), std::to_string(silver[c])) << c;
    EXPECT_EQ(std::string(list.GetItemText(pAdvert->RowOfChair(c), 2)), std::to_string(silver[c])) << c;
  }
  pump_until([] { return false; }, 50);
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(pAdvert->GetSafeHwnd(), &shown));
  EXPECT_TRUE(dt::write_png(shown, (fs::temp_directory_path() / "vrak-main-frame-score-pane.png").string()));
}

}  // namespace
