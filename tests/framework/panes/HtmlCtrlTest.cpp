// The link-aware browser control against a page of a local web server: an old-scheme link opens
// in the control with the user's sign, a new-scheme link reaches the system browser's opener, the
// member-close command reaches the parent, ClickLink clicks the link of a text, and a page that
// fails to load shows the browser's error page.
#include <gtest/gtest.h>

#include <fstream>

#include "PanesTestApp.h"
#include "framework/CGameHtmlCtrl.h"
#include "framework/app/TestFolders.h"
#include "plat/controls.h"
#include "platform/browser/LocalHttpServer.h"

namespace dt = plat::display_test;
using testutil::app;

namespace {

// The control's parent: keeps the links the control hands it, and frees them.
class LinkParent : public CWnd {
public:
  // Copies of the link texts in order of arrival, so they stay readable after the link objects are
  // gone.
  std::vector<std::string> links;

protected:
  // WM_GAME_HTML_LINK carries a heap-allocated CGameLink in wParam, and whoever handles the
  // message owns it. The text must be copied before the delete, and without the delete each
  // delivered link would leak.
  afx_msg LRESULT OnHtmlLink(WPARAM wParam, LPARAM)
  {
    CGameLink* link = reinterpret_cast<CGameLink*>(wParam);
    links.push_back((LPCTSTR)link->GetLink());
    delete link;
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(LinkParent, CWnd)
  ON_MESSAGE(WM_GAME_HTML_LINK, OnHtmlLink)
END_MESSAGE_MAP()

class Ctrl : public CGameHtmlCtrl {
public:
  // Counts finished documents across the whole test. Tests wait for it to pass a number, so an
  // extra navigation shifts the numbers that later waits need.
  int completed = 0;
  void OnDocumentComplete(LPCTSTR url) override
  {
    completed++;
    CGameHtmlCtrl::OnDocumentComplete(url);
  }
};

class GameHtml : public ::testing::Test {
protected:
  void SetUp() override
  {
    app().Reset();
    // The script appends its first argument as one line to opened.txt, which is how a test sees
    // what was given to the system browser. The inner block closes the stream, so the script is
    // complete on disk before it is made executable and run.
    std::string script = m_folders.host("opener.sh");
    {
      std::ofstream out(script);
      out << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << m_folders.host("opened.txt") << "'\n";
    }
    chmod(script.c_str(), 0755);
    setenv("VRAK_URL_OPENER", script.c_str(), 1);
    ASSERT_TRUE(
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "网页", WS_POPUP | WS_VISIBLE, 0, 0, 420, 300, NULL, NULL));
    // The classes are registered before the placeholder static is made, and the placeholder with
    // id 77 must exist before CreateFromStatic looks for that id under the parent.
    plat::register_control_classes();
    ::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 10, 10, 400, 280, m_parent.m_hWnd, (HMENU)(INT_PTR)77,
                      NULL, NULL);
    ASSERT_TRUE(m_ctrl.CreateFromStatic(77, &m_parent));
    m_ctrl.SetNotifyParent(TRUE);
  }
  void TearDown() override
  {
    // The variable is process-wide, so it is removed here; otherwise later tests would be pointed
    // at a script in this test's folder.
    unsetenv("VRAK_URL_OPENER");
    m_ctrl.DestroyWindow();
    m_parent.DestroyWindow();
  }
  // Reads the file afresh on each call. Before the opener has run there is no file and the result
  // is empty, so this can be polled.
  std::string opened()
  {
    std::ifstream in(m_folders.host("opened.txt"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Members are destroyed in reverse order, so the folders outlive the server and both windows.
  testutil::TestFolders m_folders;
  testutil::LocalHttpServer m_server;
  LinkParent m_parent;
  Ctrl m_ctrl;
};

TEST_F(GameHtml, EachSchemeGoesWhereItBelongsAndClickLinkFindsItsText)
{
  // The old-scheme link names the local server with its port, so the request it turns into can be
  // observed there.
  std::string host = "127.0.0.1:" + std::to_string(m_server.port());
  m_server.set_page("/", "<html><head><meta charset='gbk'></head><body>"
                         "<a href='vykold://" +
                             host +
                             "/old?x=1'>旧页面</a> "
                             "<a href='VYKNEW://b.test/new'>新窗口</a> "
                             "<a href='vykapp://memberclose/'>关闭</a> "
                             "<a href='/rank'>刷新排名</a></body></html>");
  m_server.set_page("/rank", "<html><body>rank</body></html>");
  m_server.set_page("/old", "<html><body>old</body></html>");
  m_ctrl.NavigateUrl(m_server.url("/").c_str());
  // Asserted, because no link can be found until the page is loaded.
  ASSERT_TRUE(testutil::pump_until([&] { return m_ctrl.completed > 0; }, 10000));
  testutil::snapshot(m_parent.m_hWnd, "game-html");

  EXPECT_TRUE(m_ctrl.ClickLink("关闭"));
  testutil::pump_until([&] { return !m_parent.links.empty(); }, 2000);
  EXPECT_EQ(m_parent.links, std::vector<std::string>{"vykapp://memberclose/"});

  EXPECT_TRUE(m_ctrl.ClickLink("新窗口"));
  testutil::pump_until([&] { return !opened().empty(); }, 3000);
  // The address had no query, so the sign starts with '?'; 1001 is the user id set by Reset. The
  // final newline comes from the script's printf.
  EXPECT_EQ(opened(), "http://b.test/new?uid=1001&sign=\n") << "outside the client, with the sign";
  testutil::pump_for(300);  // the opening thread frees its block after the opener ran

  EXPECT_FALSE(m_ctrl.ClickLink("没有这个链接"));
  EXPECT_TRUE(m_ctrl.ClickLink("刷新排名"));
  testutil::pump_until([&] { return m_server.was_asked_for("/rank"); }, 5000);
  EXPECT_TRUE(m_server.was_asked_for("/rank"));

  // The click on the /rank link left the page, so the page with the links has to be loaded again.
  // Counting the first page as one and /rank as two, this load brings the count to three, hence
  // the wait for more than 2.
  m_ctrl.NavigateUrl(m_server.url("/").c_str());
  testutil::pump_until([&] { return m_ctrl.completed > 2; }, 5000);
  EXPECT_TRUE(m_ctrl.ClickLink("旧页面"));
  testutil::pump_until([&] { return m_server.was_asked_for("/old?x=1&uid=1001&sign="); }, 5000);
  EXPECT_TRUE(m_server.was_asked_for("/old?x=1&uid=1001&sign=")) << "in the control, the sign joined with '&'";
  EXPECT_EQ(m_parent.links.size(), 1u) << "only member-close reaches the parent";
}

TEST_F(GameHtml, LinksTellTheirSchemesAndAPostToAGoneWindowFreesTheLink)
{
  // One row per link: the expected answers in the order of the checks below, then the http form.
  // That form replaces what stands before the colon with "http", so "about:blank" gives
  // "http:blank", and a text without a colon gives just "http". The clothing rows show that the
  // trailing slash counts.
  struct Row {
    const char* link;
    bool oldScheme, newScheme, app, blank, http, clothing, member, close;
    const char* httpForm;
  } rows[] = {
      {"VYKNEW://page/x", false, true, false, false, false, false, false, false, "http://page/x"},
      {"vykold://a/b?x=1", true, false, false, false, false, false, false, false, "http://a/b?x=1"},
      {"vykapp://changeclothing/", false, false, true, false, false, true, false, false, "http://changeclothing/"},
      {"vykapp://changeclothing", false, false, true, false, false, false, false, false, "http://changeclothing"},
      {"VYKAPP://BecomeMember/", false, false, true, false, false, false, true, false, "http://BecomeMember/"},
      {"vykapp://memberclose/", false, false, true, false, false, false, false, true, "http://memberclose/"},
      {"about:blank", false, false, false, true, false, false, false, false, "http:blank"},
      {"nocolon", false, false, false, false, false, false, false, false, "http"},
  };
  for (const Row& r : rows) {
    CGameLink link(&m_ctrl, r.link);
    // The !! turns the BOOL into a bool, so a nonzero value other than 1 still compares equal to
    // true.
    EXPECT_EQ(!!link.IsOldScheme(), r.oldScheme) << r.link;
    EXPECT_EQ(!!link.IsNewScheme(), r.newScheme) << r.link;
    EXPECT_EQ(!!link.IsAppScheme(), r.app) << r.link;
    EXPECT_EQ(!!link.IsBlank(), r.blank) << r.link;
    EXPECT_EQ(!!link.IsHttp(), r.http) << r.link;
    EXPECT_EQ(!!link.IsChangeClothing(), r.clothing) << r.link;
    EXPECT_EQ(!!link.IsBecomeMember(), r.member) << r.link;
    EXPECT_EQ(!!link.IsMemberClose(), r.close) << r.link;
    EXPECT_STREQ(link.ToHttpUrl(), r.httpForm) << r.link;
  }
  // A link posted to a window that is gone is freed by the sender (the leak check sees it).
  HWND gone = ::CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 1, 1, NULL, NULL, NULL, NULL);
  ::DestroyWindow(gone);
  // After a FALSE return the link is already deleted, so the caller must not delete it again.
  EXPECT_FALSE(PostGameLink(gone, new CGameLink(&m_ctrl, "vykold://a/")));
}

TEST_F(GameHtml, APageThatFailsToLoadShowsTheErrorPage)
{
  m_ctrl.NavigateUrl(("http://127.0.0.1:" + std::to_string(testutil::LocalHttpServer::closed_port()) + "/x").c_str());
  // A fixed time is pumped instead of waiting on the completed count, so the test does not depend
  // on a failed load being reported as complete.
  testutil::pump_for(1500);
  testutil::snapshot(m_parent.m_hWnd, "game-html-error");
  // The error page has no link with this text, and the control's window must survive the failure.
  EXPECT_FALSE(m_ctrl.ClickLink("刷新排名"));
  EXPECT_TRUE(::IsWindow(m_ctrl.m_hWnd));
}

}  // namespace
