// The web popups against a local web server: placement, the drag by the body, the frame and the
// close button, the page behind the allow list, a page that fails shown as the browser's error
// page, "memberclose" links, and address copies that reach a popup no more.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "widgets_html/AllowListFile.h"
#include "framework/app/TestFolders.h"
#include "game/CWebPopupDlg.h"
#include "plat/display_test.h"
#include "platform/browser/LocalHttpServer.h"
#include "res/resource.h"
#include "win/user.h"

namespace dt = plat::display_test;
using testutil::LocalHttpServer;

namespace {

// Runs real popups against a web server in the same process. The fixture provides the application
// object, a home folder with an allow list and an 800 by 600 parent window, and open() takes a
// popup through create, show and post, then waits for its browser. Posted addresses and page loads
// advance only while messages are dispatched, so tests wait through pump_until() instead of
// sleeping. Results are read from the browser's title, the child rectangles, the server's record
// of requests and m_hWnd, which is NULL once the popup is destroyed.
class WebApp : public CGameApp {
public:
  WebApp() : CGameApp("vrak", 31624, 1, 3) {}
};

// Made only when AfxGetApp() finds none, so the tests of one process share a single application
// object.
void web_app()
{
  if (!AfxGetApp())
    new WebApp;
}

// Empties the message queue before each check, so done() sees the effect of what was queued. Only
// the 5 ms sleeps are counted: 5000 means at most 1000 rounds, and slow handlers make the real
// wait longer.
bool pump_until(const std::function<bool()>& done, int ms = 5000)
{
  for (int waited = 0; waited < ms; waited += 5) {
    MSG msg;
    while (::PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (done())
      return true;
    usleep(5000);
  }
  return done();
}

class WebPopups : public ::testing::Test {
protected:
  void SetUp() override
  {
    web_app();
    m_folders.write_hall_ini();
    std::filesystem::create_directory_symlink(std::string(VRAK_SOURCE_DIR) + "/skins", m_folders.host("home/skins"));
    // Only this spelling of the local host is listed; the same server reached as "localhost" is
    // off the list.
    ASSERT_TRUE(testutil::write_allow_list(m_folders.host("hall/Share/advert/domain.dat"), {"127.0.0.1"}));
    m_server.set("/member.htm", testutil::HttpAnswer{200,
                                                     "text/html; charset=gbk",
                                                     "<html><head><title>member</title></head><body><p>开通会员</p>"
                                                     "<a href=\"vykapp://memberclose/\">close</a></body></html>",
                                                     {}});
    // CRect takes edges, not a size: 100 to 900 and 50 to 650. The centring test computes from
    // these four numbers.
    ASSERT_TRUE(m_table.CreateEx(0, NULL, NULL, WS_POPUP | WS_VISIBLE, CRect(100, 50, 900, 650), NULL, 0));
  }
  void TearDown() override { m_table.DestroyWindow(); }

  // Opens the popup as the table pane does: create, show, then post the address.
  void open(CWebPopupDlg& popup, UINT nTemplate, CWnd* pParent, const std::string& url)
  {
    // A failed ASSERT here leaves only open(), not the test that called it.
    ASSERT_TRUE(popup.Create(nTemplate, pParent));
    popup.ShowAndRedraw();
    ASSERT_TRUE(CWebPopupDlg::PostPageAddress(popup.m_hWnd, url.c_str()));
    // HasBrowser() comes first, so GetBrowser() is not asked about loading before the posted
    // address has produced a browser.
    ASSERT_TRUE(pump_until([&] { return popup.HasBrowser() && !popup.GetBrowser().GetBusy(); }));
    // The title may follow the end of loading. The result is ignored on purpose: a page without a
    // title costs about two seconds here and is judged by the test itself.
    pump_until([&] { return !popup.GetBrowser().GetLocationName().IsEmpty(); }, 2000);
  }
  void save_png(HWND hwnd, const std::string& name)
  {
    ::RedrawWindow(hwnd, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // The condition is never true, so this simply dispatches messages for about 100 ms and lets
    // late painting finish.
    pump_until([] { return false; }, 100);
    dt::Pixels shown;
    ASSERT_TRUE(dt::window_pixels(hwnd, &shown));
    EXPECT_TRUE(
        dt::write_png(shown, (std::filesystem::temp_directory_path() / ("vrak-popups2-" + name + ".png")).string()));
  }
  // Gives the child's place in the popup's client coordinates, so the expected values do not
  // depend on where the popup stands.
  static CRect child_rect(CWnd& popup, CWnd* child)
  {
    CRect r;
    child->GetWindowRect(&r);
    popup.ScreenToClient(&r);
    return r;
  }

  testutil::TestFolders m_folders;
  LocalHttpServer m_server;
  CWnd m_table;
};

TEST_F(WebPopups, TheMembershipPopupShowsItsPageInItsFrameAndIsDraggedByItsBody)
{
  CInnerWebDlg popup(&m_table);
  open(popup, IDD_INNER_WEB, &m_table, m_server.url("/member.htm"));
  CRect window;
  popup.GetWindowRect(&window);
  EXPECT_EQ(window.Size(), CSize(326, 263));
  EXPECT_EQ(std::string(popup.GetBrowser().GetLocationName()), "member");
  EXPECT_EQ(child_rect(popup, &popup.GetBrowser()), CRect(3, 30, 323, 260));
  EXPECT_EQ(child_rect(popup, popup.GetDlgItem(IDC_INNER_WEB_CLOSE)), CRect(305, 5, 325, 25));
  // Inside the client area, the browser aside, the popup answers as its caption.
  EXPECT_EQ(popup.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + 100, window.top + 10)), HTCAPTION);
  save_png(popup.m_hWnd, "inner-web");
  popup.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_INNER_WEB_CLOSE, BN_CLICKED),
                    (LPARAM)popup.GetDlgItem(IDC_INNER_WEB_CLOSE)->m_hWnd);
  EXPECT_EQ(popup.m_hWnd, (HWND)NULL);
}

TEST_F(WebPopups, ThePrizeExchangeIsCentredOnTheTableWithItsTitle)
{
  CExchActDlg popup(&m_table);
  open(popup, IDD_EXCH_ACT, NULL, m_server.url("/member.htm"));
  CRect window;
  popup.GetWindowRect(&window);
  // Worked out: left (1000 - 580) / 2 = 210 and top (700 - 460) / 2 = 120, so the popup spans 210
  // to 790 and 120 to 580. Create gets no parent, so the table comes from the constructor.
  EXPECT_EQ(window, CRect((100 + 900 - 580) / 2, (50 + 650 - 460) / 2, (100 + 900 - 580) / 2 + 580,
                          (50 + 650 - 460) / 2 + 460));
  EXPECT_EQ(child_rect(popup, &popup.GetBrowser()), CRect(5, 30, 575, 456));
  EXPECT_EQ(child_rect(popup, popup.GetDlgItem(IDC_EXCH_ACT_CLOSE)), CRect(540, 0, 574, 23));
  save_png(popup.m_hWnd, "exch-act");
}

TEST_F(WebPopups, APageThatFailsToLoadIsShownAsTheBrowsersErrorPage)
{
  // Two kinds of failure: a server that answers 404, and a port where nobody listens.
  for (std::string url : {m_server.url("/missing.htm"),
                          "http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/x.htm"}) {
    m_server.set("/missing.htm", testutil::HttpAnswer{404, "text/html", "", {}});
    CInnerWebDlg popup(&m_table);
    open(popup, IDD_INNER_WEB, &m_table, url);
    EXPECT_EQ(std::string(popup.GetBrowser().GetLocationName()), "无法显示网页") << url;
    if (url.find("missing") != std::string::npos)
      save_png(popup.m_hWnd, "inner-web-error");
    popup.DestroyWindow();
  }
}

TEST_F(WebPopups, AnAddressOffTheAllowListIsNotShown)
{
  CInnerWebDlg popup(&m_table);
  // Same server, port and page as the listed address; only the host name differs.
  std::string elsewhere = "http://localhost:" + std::to_string(m_server.port()) + "/member.htm";
  open(popup, IDD_INNER_WEB, &m_table, elsewhere);
  EXPECT_NE(std::string(popup.GetBrowser().GetLocationName()), "member");
  // The title alone would not show whether the page was fetched and then hidden; the server must
  // not have been asked at all.
  EXPECT_FALSE(m_server.was_asked_for("/member.htm"));
}

TEST_F(WebPopups, AMemberCloseLinkDestroysThePopupAndOtherLinksAreOnlyFreed)
{
  CInnerWebDlg popup(&m_table);
  open(popup, IDD_INNER_WEB, &m_table, m_server.url("/member.htm"));
  // The popup takes over the link object and frees it, so the test keeps no pointer to it.
  popup.SendMessage(WM_GAME_HTML_LINK, (WPARAM) new CGameLink(&popup.GetBrowser(), "http://127.0.0.1/x"), 0);
  EXPECT_NE(popup.m_hWnd, (HWND)NULL);
  // The page's own link, clicked: the browser hands it to the popup, which goes.
  ASSERT_TRUE(popup.GetBrowser().ClickLink("close"));
  EXPECT_TRUE(pump_until([&] { return popup.m_hWnd == NULL; }));
}

TEST_F(WebPopups, AnAddressForAPopupThatIsGoneIsFreedWhetherPostedBeforeOrAfter)
{
  // Leak checking of the sanitizer build finds a copy that is not freed.
  CInnerWebDlg popup(&m_table);
  ASSERT_TRUE(popup.Create(IDD_INNER_WEB, &m_table));
  HWND hwnd = popup.m_hWnd;
  ASSERT_TRUE(CWebPopupDlg::PostPageAddress(hwnd, "http://127.0.0.1/a"));
  // Nothing is pumped between the post and this call, so the first address is still queued when
  // its window goes.
  popup.DestroyWindow();
  EXPECT_FALSE(CWebPopupDlg::PostPageAddress(hwnd, "http://127.0.0.1/b"));
  EXPECT_FALSE(CWebPopupDlg::PostPageAddress(NULL, "http://127.0.0.1/c"));
}

}  // namespace
