// The browser views of the widget kit: the host allow list (an enciphered file written here with
// the same key), its judgement of real hosts against addresses built to fool a prefix match, the
// restricted view against a local HTTP server, navigation with post data, and the control that
// takes the place of a dialog's static placeholder.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AllowListFile.h"
#include "afx/afxwin.h"
#include "net/OskUtil.h"
#include "plat/controls.h"
#include "plat/display_test.h"
#include "platform/browser/LocalHttpServer.h"
#include "platform/user/PrivateRuntimeDir.h"
#include "widgets/CHtmlCtrl.h"

// Exercises the browser widgets at two levels that share an enciphered allow-list file written
// under the temp directory. The first tests use a view object with no window, load the list and
// judge addresses against it. The later ones put a control in place of a static window and
// navigate it against a local HTTP server. Loading finishes asynchronously, so those tests pump
// messages until the completion counter moves or time runs out, then look at the requests the
// server saw or the pixels on screen.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
using testutil::LocalHttpServer;

namespace {

// The process id keeps test runs going on at the same time from sharing a file. This builds a path
// and creates nothing, which the missing-file test depends on.
std::string temp_path(const std::string& name)
{
  return (std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()))).string();
}

using testutil::write_allow_list;

// Counts the reads of the list while leaving the reading itself to the real loader.
class ListView : public CFixHtmlView {
public:
  int loads = 0;
  int LoadAllowList(CStringList& list) override
  {
    ++loads;
    return CFixHtmlView::LoadAllowList(list);
  }
};

TEST(AllowList, JudgesTheRealHostOfEachAddress)
{
  std::string path = temp_path("domain.dat");
  // One name is stored in mixed case, so the listed.host rows prove that case is ignored on the
  // list's side as well as in the address.
  write_allow_list(path, {"q.r", "Listed.Host"});
  ListView view;
  view.SetAllowListFile(path.c_str());
  struct Row {
    const char* url;
    bool allowed;
  };
  // Names must match by whole labels: o.p.q.r passes because its last two labels are q.r, while
  // qq.r fails although it ends in the same characters. In the refused rows a listed name stands
  // in the query, the fragment, the user part, behind a backslash or as the front of a longer
  // host, and none of these is the real host.
  const Row rows[] = {
      {"http://q.r/", true},
      {"HTTP://Q.R/index.htm", true},
      {"q.r/page", true},
      {"http://p.q.r/", true},    // without its first label
      {"http://o.p.q.r/", true},  // through its last two labels
      {"http://qq.r/", false},
      {"https://q.r/pay", true},
      {"http://q.r:8080/", true},  // a port is no part of the host
      {"HTTP://listed.host:80/", true},
      {"http://evil.example?a.listed.host", false},
      {"http://evil.example#listed.host", false},
      {"http://listed.host@evil.example/", false},
      {"http://user:pw@listed.host/", true},
      {"http://evil.example\\listed.host", false},
      {"http://q.r.evil.example/", false},
      {"ftp://q.r/", false},
      {"vykold://q.r/", false},
      {"mailto:someone@q.r", false},
      {"http://", false},
      {"", false},
      {"javascript:void(0)", true},
  };
  for (const Row& row : rows)
    EXPECT_EQ(view.IsUrlAllowed(row.url) != FALSE, row.allowed) << row.url;
  // Of the 21 rows the first 15 have a host and an http, https or absent scheme. The last six
  // (ftp, vykold, mailto, the empty host, the empty address and the script) are settled without
  // reading the file, so a new row may change this number.
  EXPECT_EQ(view.loads, 15) << "the list is read again for every address with a host";
  std::filesystem::remove(path);
}

TEST(AllowList, ReadsWholeRecordsOnlyAndNamesWithoutATerminator)
{
  std::string path = temp_path("domain130.dat");
  std::string long_name(64, 'a');  // fills its record: no terminating zero
  write_allow_list(path, {"one.example", long_name}, "xy");
  CFixHtmlView view;
  view.SetAllowListFile(path.c_str());
  CStringList list;
  ASSERT_EQ(view.LoadAllowList(list), 2) << "130 bytes hold two records; the last 2 bytes are ignored";
  EXPECT_STREQ(list.GetHead(), "one.example");
  // The length must stop at the 64 bytes of the record; a reader that looked for a terminator
  // would run on into the trailing bytes.
  EXPECT_EQ(list.GetTail().GetLength(), 64);
  std::filesystem::remove(path);
}

TEST(AllowList, AMissingShortOrEmptyFileRefusesEveryHostButScripts)
{
  std::string empty = temp_path("empty.dat");
  write_allow_list(empty, {});
  std::string short_file = temp_path("short.dat");
  // 63 bytes is the longest file that still holds no whole record.
  write_allow_list(short_file, {}, std::string(63, 'z'));
  // Nothing writes missing.dat, so the first path names no file; all three cases must look alike
  // to the caller, with a count of 0.
  for (const std::string& path : {temp_path("missing.dat"), empty, short_file}) {
    CFixHtmlView view;
    view.SetAllowListFile(path.c_str());
    CStringList list;
    EXPECT_EQ(view.LoadAllowList(list), 0) << path;
    EXPECT_FALSE(view.IsUrlAllowed("http://q.r/")) << path;
    EXPECT_TRUE(view.IsUrlAllowed("javascript:void(0)")) << path;
  }
  std::filesystem::remove(empty);
  std::filesystem::remove(short_file);
}

TEST(HostListKey, ASettingReplacesTheDefaultAndAMalformedOneIsRefused)
{
  BYTE fallback[16];
  // Read before the variable is set, so this is the default key. The test counts on the variable
  // being unset when it starts; otherwise the last comparison would be against a setting.
  GetHostListKey(fallback);
  setenv("VRAK_HOST_LIST_KEY", "00112233445566778899aabbccddeeff", 1);
  BYTE key[16];
  GetHostListKey(key);
  // The 32 hex digits become 16 bytes in reading order: the first pair, 00, is key[0] and the
  // last, ff, is key[15].
  EXPECT_EQ(key[0], 0x00);
  EXPECT_EQ(key[15], 0xFF);
  setenv("VRAK_HOST_LIST_KEY", "not hex", 1);
  // The call reports failure yet still fills the key. The buffer held the earlier setting, so
  // equality with the default proves it was overwritten.
  EXPECT_FALSE(GetHostListKey(key));
  EXPECT_EQ(memcmp(key, fallback, 16), 0);
  // The environment belongs to the whole process, so a setting left here would reach the tests
  // that run later.
  unsetenv("VRAK_HOST_LIST_KEY");
}

// Tests the condition, drains the message queue and sleeps 5 ms, over and over. The limit counts
// the sleeps alone: 10000 ms means at most 2000 rounds, and slow handlers make it longer. A
// timeout is not reported, so the caller has to check the condition again.
void pump_until(const std::function<bool()>& done, int timeout_ms = 10000)
{
  for (int waited = 0; waited < timeout_ms && !done(); waited += 5) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(5);
  }
}

class RecordingCtrl : public CHtmlCtrl {
public:
  int completed = 0;
  void OnDocumentComplete(LPCTSTR url) override
  {
    ++completed;
    CHtmlCtrl::OnDocumentComplete(url);
  }
};

const int kPlaceholderId = 1201;

class HtmlCtrlTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ASSERT_TRUE(
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "pane", WS_POPUP | WS_VISIBLE, 20, 20, 360, 260, NULL, NULL));
    // The "Static" class has to be known before the window below is created by that name.
    plat::register_control_classes();
    // A bare static, as a dialog template makes it: no object of the class library behind it.
    ASSERT_NE(::CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 30, 40, 300, 200, m_parent.m_hWnd,
                                (HMENU)(INT_PTR)kPlaceholderId, NULL, NULL),
              (HWND)NULL);
    m_list = temp_path("ctrl-domain.dat");
    // The list has the loopback address in numbers, so the same server reached as "localhost"
    // counts as an unlisted host.
    write_allow_list(m_list, {"127.0.0.1"});
  }
  void TearDown() override
  {
    // The control has no window when its creation was refused or when the test stopped before it.
    if (m_ctrl.GetSafeHwnd())
      m_ctrl.DestroyWindow();
    m_parent.DestroyWindow();
    std::filesystem::remove(m_list);
  }
  // As every user of the control sets it up.
  void create_restricted()
  {
    ASSERT_TRUE(m_ctrl.CreateFromStatic(kPlaceholderId, &m_parent));
    m_ctrl.SetRestricted(TRUE);
    m_ctrl.SetAllowListFile(m_list.c_str());
  }

  // Members are destroyed in reverse order, so the control goes before its parent and the server
  // outlives both.
  LocalHttpServer m_server;
  CWnd m_parent;
  RecordingCtrl m_ctrl;
  std::string m_list;
};

TEST_F(HtmlCtrlTest, TakesThePlaceAndIdOfItsPlaceholder)
{
  create_restricted();
  EXPECT_EQ(m_parent.GetDlgItem(kPlaceholderId)->GetSafeHwnd(), m_ctrl.GetSafeHwnd());
  CRect rect;
  m_ctrl.GetWindowRect(&rect);
  m_parent.ScreenToClient(&rect);
  // The placeholder stood at (30, 40) and was 300 by 200, which gives 330 and 240 for the far
  // edges.
  EXPECT_EQ(rect, CRect(30, 40, 330, 240));

  m_server.set_page(
      "/",
      "<html><head><meta charset='gbk'></head><body style='margin:0;background:#3366cc'><p style='color:white'>广告</p>"
      "</body></html>");
  m_ctrl.NavigateUrl(m_server.url("/").c_str());
  pump_until([&] { return m_ctrl.completed > 0; });
  ASSERT_EQ(m_ctrl.completed, 1);
  m_ctrl.Invalidate(FALSE);
  m_ctrl.UpdateWindow();
  dt::Pixels shown;
  ASSERT_TRUE(dt::window_pixels(m_parent.m_hWnd, &shown));
  // This point lies inside the control and well below the one line of white text, so it shows the
  // page's plain background.
  EXPECT_EQ(shown.at(100, 200), RGB(0x33, 0x66, 0xcc));
  EXPECT_NE(shown.at(10, 10), RGB(0x33, 0x66, 0xcc)) << "outside the control";
  dt::write_png(shown, temp_path("html-ctrl") + ".png");
}

TEST_F(HtmlCtrlTest, AMissingPlaceholderCreatesNothing)
{
  // No child of the parent has the id 4321.
  EXPECT_FALSE(m_ctrl.CreateFromStatic(4321, &m_parent));
  EXPECT_EQ(m_ctrl.GetSafeHwnd(), (HWND)NULL);
}

TEST_F(HtmlCtrlTest, ARestrictedControlLoadsListedHostsOnlyAndOpenIsSilent)
{
  create_restricted();
  m_server.set_page("/", "<html><body>ok</body></html>");
  // Same server and port as the listed address, with just the host name changed: had the
  // navigation gone through, the server would have recorded it.
  std::string unlisted = "http://localhost:" + std::to_string(m_server.port()) + "/";
  m_ctrl.NavigateUrl(unlisted.c_str());
  // The condition never holds, so this pumps for the full 200 ms and gives a wrongly sent request
  // time to arrive.
  pump_until([] { return false; }, 200);
  EXPECT_TRUE(m_server.requests().empty()) << "a refused navigation sends nothing";

  m_ctrl.NavigateUrl(m_server.url("/").c_str());
  pump_until([&] { return m_ctrl.completed > 0; });
  EXPECT_TRUE(m_server.was_asked_for("/"));

  m_ctrl.SetRestricted(FALSE);
  m_server.set_page("/other", "<html><body>other</body></html>");
  m_ctrl.NavigateUrl((unlisted + "other").c_str());
  // The counter runs on from the first page, so the second load is done when it passes 1.
  pump_until([&] { return m_ctrl.completed > 1; });
  EXPECT_TRUE(m_server.was_asked_for("/other")) << "without the restriction every navigation passes";
}

TEST_F(HtmlCtrlTest, PostDataWithoutALengthIsSentAsItsText)
{
  create_restricted();
  m_server.set_page("/pay", "<html><body>paid</body></html>");
  // No length is given, so the body has to end at the string's terminator: 14 bytes here. The
  // presence of post data also has to turn the request into a POST.
  m_ctrl.NavigateUrl(m_server.url("/pay").c_str(), 0, NULL, "Content-Type: application/x-www-form-urlencoded\r\n",
                     "uid=7&sign=abc");
  pump_until([&] { return m_ctrl.completed > 0; });
  std::vector<testutil::HttpRequestSeen> seen = m_server.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].body, "uid=7&sign=abc");
  EXPECT_NE(seen[0].headers.find("application/x-www-form-urlencoded"), std::string::npos);
}

}  // namespace
