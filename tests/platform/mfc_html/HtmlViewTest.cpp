// The HTML view on the headless display against a local HTTP server: pages paint into the
// view's window, injected clicks on links raise BeforeNavigate2 (with cancel), the document's
// links are found by text and clicked, errors reach OnNavigateError or the sink map's entry,
// platform schemes never reach the network, and every event runs on the view's thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "afx/CHtmlView.h"
#include "afx/afxwin.h"
#include "platform/browser/LocalHttpServer.h"
#include "plat/display_test.h"
#include "platform/user/PrivateRuntimeDir.h"

// At namespace scope it is constructed before the tests run and lasts beyond the last of them.
static testutil::PrivateRuntimeDir g_runtime_dir;

namespace dt = plat::display_test;
using testutil::LocalHttpServer;

namespace {

// One recorded callback. The status is filled for errors alone, and the frame stays empty for a
// completed document.
struct Event {
  std::string kind;  // "before", "complete", "error"
  std::string url;
  DWORD status = 0;
  std::string frame;
  std::thread::id thread;
};

// A view kept as a member, the way a control embeds it.
class TestView : public CHtmlView {
public:
  std::vector<Event> events;
  // Returns true to cancel the navigation to the given URL. Tests swap it in mid-run; the default
  // lets everything through.
  std::function<bool(const std::string&)> cancel_before = [](const std::string&) { return false; };
  bool cancel_error = false;

  void OnBeforeNavigate2(LPCTSTR url, DWORD, LPCTSTR frame, CByteArray&, LPCTSTR, BOOL* cancel) override
  {
    // The event is recorded before the cancel decision, so cancelled navigations are counted too.
    events.push_back({"before", url, 0, frame, std::this_thread::get_id()});
    *cancel = cancel_before(url) ? TRUE : FALSE;
  }
  void OnDocumentComplete(LPCTSTR url) override
  {
    events.push_back({"complete", url, 0, {}, std::this_thread::get_id()});
  }
  void OnNavigateError(LPCTSTR url, LPCTSTR frame, DWORD status, BOOL* cancel) override
  {
    events.push_back({"error", url, status, frame, std::this_thread::get_id()});
    *cancel = cancel_error ? TRUE : FALSE;
  }
  int count(const std::string& kind) const
  {
    int n = 0;
    for (const Event& e : events)
      n += e.kind == kind;
    return n;
  }
  // Searches from the newest event back and returns null if there is none. The pointer goes into
  // the events vector, so a later event may invalidate it; use it before pumping again.
  const Event* last(const std::string& kind) const
  {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == kind)
        return &*it;
    return nullptr;
  }

protected:
  // The view is a member of the fixture, so the base behaviour of deleting the object with its
  // window must not run here.
  void PostNcDestroy() override {}
};

// A view that hears NavigateError through its event sink map, as the advert control does.
class SinkView : public TestView {
public:
  std::string sink_url;
  std::string sink_frame;
  LONG sink_status = 0;
  int sink_calls = 0;

  // Records the event apart from the events list, so a test can tell whether the sink entry or the
  // overridable received it.
  void OnNavigateErrorEvent(LPDISPATCH, VARIANT* url, VARIANT* frame, VARIANT* status, VARIANT_BOOL* cancel)
  {
    ++sink_calls;
    sink_url = V_BSTR(url);
    sink_frame = V_BSTR(frame);
    sink_status = V_I4(status);
    *cancel = VARIANT_TRUE;
  }

  DECLARE_EVENTSINK_MAP()
};

// The control id must be the one SetUp passes to Create, and the VTS list must follow the
// handler's parameters in order: the dispatch pointer, three variants, then the cancel flag.
BEGIN_EVENTSINK_MAP(SinkView, TestView)
  ON_EVENT(SinkView, AFX_IDW_PANE_FIRST, 271, OnNavigateErrorEvent,
           VTS_DISPATCH VTS_PVARIANT VTS_PVARIANT VTS_PVARIANT VTS_PBOOL)
END_EVENTSINK_MAP()

void pump_once()
{
  MSG msg;
  // PeekMessage returns FALSE on an empty queue instead of waiting, so this handles what is
  // pending and returns.
  while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

// Runs the message loop on the calling thread until done() holds, since the view's events arrive
// through that loop. Only the 5 ms sleeps count towards the timeout, so slow handlers can make the
// real wait longer.
bool pump_until(const std::function<bool()>& done, int timeout_ms = 10000)
{
  for (int waited = 0; waited < timeout_ms; waited += 5) {
    pump_once();
    if (done())
      return true;
    Sleep(5);
  }
  // One more look after the last sleep; the result is false if the condition still doesn't hold.
  return done();
}

constexpr RECT kViewRect{0, 0, 300, 200};

// Hosts a view of the given type in a popup window, with a local server beside it. The type is a
// parameter so that the plain view and the one with a sink map share the same setup.
template <typename View>
class HtmlViewFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The host sits at 40, 30 rather than at the screen's origin, so client and screen coordinates
    // differ and a mix-up would show.
    ASSERT_TRUE(
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 40, 30, 320, 220, NULL, NULL));
    ASSERT_TRUE(m_view.Create(NULL, NULL, WS_CHILD | WS_VISIBLE, kViewRect, &m_parent, AFX_IDW_PANE_FIRST));
    m_main = std::this_thread::get_id();
  }
  void TearDown() override
  {
    // Each test that uses this fixture also checks here that its events arrived on the thread that
    // created the windows.
    for (const Event& e : m_view.events)
      EXPECT_EQ(e.thread, m_main) << "event " << e.kind << " off the view's thread";
    // The child window goes before its parent, while both objects still exist.
    m_view.DestroyWindow();
    m_parent.DestroyWindow();
  }

  // Navigates and pumps until the document (or its error) is in.
  bool load(const std::string& url)
  {
    // The count is taken before navigating, so only a newly finished document ends the wait. An
    // error counts as well: true means that something arrived, not that the page loaded.
    int done = m_view.count("complete") + m_view.count("error");
    m_view.Navigate2(url.c_str());
    return pump_until([&] { return m_view.count("complete") + m_view.count("error") > done; });
  }

  // Injected mouse input takes screen coordinates, while the tests think in points of the page.
  POINT screen(int x, int y)
  {
    POINT p{x, y};
    ::ClientToScreen(m_view.m_hWnd, &p);
    return p;
  }

  dt::Pixels pixels()
  {
    // Invalidate marks the whole view and UpdateWindow paints it at once, so the pixels read next
    // are current.
    m_view.Invalidate(FALSE);
    m_view.UpdateWindow();
    dt::Pixels out;
    EXPECT_TRUE(dt::window_pixels(m_view.m_hWnd, &out));
    return out;
  }

  // Members are destroyed in reverse order, so the server outlives the view that talks to it.
  LocalHttpServer m_server;
  CWnd m_parent;
  View m_view;
  std::thread::id m_main;
};

using HtmlView = HtmlViewFixture<TestView>;
using HtmlViewSink = HtmlViewFixture<SinkView>;

// With no margin the first link covers y 0 to 40 and the second y 40 to 80, both 200 wide. Clicks
// at y 20 and y 60 hit one each, and (250, 150) misses both.
const char kLinkPage[] = "<html><body style='margin:0'>"
                         "<a href='/next' style='display:block;width:200px;height:40px;background:#00ff00'>go</a>"
                         "<a href='vykold://a/b?x=1' style='display:block;width:200px;height:40px'>old</a>"
                         "</body></html>";

TEST_F(HtmlView, APagePaintsItsBlocksAndTextIntoTheViewsWindow)
{
  m_server.set_page("/", "<html><body style='margin:0'>"
                         "<div style='width:100px;height:50px;background:#ff0000'></div>"
                         "<p style='margin:0;font-size:20px'>MMMMMMMM</p></body></html>");
  ASSERT_TRUE(load(m_server.url("/")));
  ASSERT_NE(m_view.last("complete"), nullptr);
  EXPECT_EQ(m_view.last("complete")->url, m_server.url("/"));
  EXPECT_STREQ(m_view.GetLocationURL(), m_server.url("/").c_str());

  dt::Pixels shown = pixels();
  ASSERT_EQ(shown.width, 300);
  EXPECT_EQ(shown.at(10, 10), RGB(255, 0, 0));
  // This point is right of the 100 pixel box, where the page's white background shows.
  EXPECT_EQ(shown.at(150, 10), RGB(255, 255, 255));
  // Counts non-white pixels in the rows just below the box. Glyph shapes depend on the font, so
  // the test asks for a minimum and not for exact pixels.
  int dark = 0;
  for (int y = 50; y < 75; ++y)
    for (int x = 0; x < 150; ++x)
      dark += shown.at(x, y) != RGB(255, 255, 255);
  EXPECT_GT(dark, 20) << "the text line left no pixels";
  EXPECT_FALSE(m_view.IsScrollBarShown());
}

TEST_F(HtmlView, PaintingIntoAMemoryDcThroughPrintClientShowsThePage)
{
  m_server.set_page("/", "<html><body style='margin:0;background:#0000ff'></body></html>");
  ASSERT_TRUE(load(m_server.url("/")));
  HDC screen_dc = ::GetDC(NULL);
  HDC mem = ::CreateCompatibleDC(screen_dc);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen_dc, 300, 200);
  // The previous bitmap is kept so that it can be selected back, since a bitmap can't be deleted
  // while a DC holds it.
  HGDIOBJ old = ::SelectObject(mem, bitmap);
  // SendMessage returns after the view has painted into the given DC, so the pixel can be read
  // straight away.
  m_view.SendMessage(WM_PRINTCLIENT, (WPARAM)mem, 0);
  EXPECT_EQ(::GetPixel(mem, 20, 20), RGB(0, 0, 255));
  ::SelectObject(mem, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(mem);
  ::ReleaseDC(NULL, screen_dc);
}

TEST_F(HtmlView, AClickOnALinkRaisesBeforeNavigate2AndACancelSendsNoRequest)
{
  m_server.set_page("/", kLinkPage);
  m_server.set_page("/next", "<html><body>next</body></html>");
  ASSERT_TRUE(load(m_server.url("/")));

  m_view.cancel_before = [&](const std::string& url) { return url == m_server.url("/next"); };
  // The first load may have raised this event already, so the wait is for a higher count.
  int before = m_view.count("before");
  dt::click(screen(20, 20));
  ASSERT_TRUE(pump_until([&] { return m_view.count("before") > before; }));
  EXPECT_EQ(m_view.last("before")->url, m_server.url("/next"));
  // The condition is never true, so this simply pumps for about 200 ms, giving a request that
  // should not be sent time to show up at the server.
  pump_until([] { return false; }, 200);
  EXPECT_FALSE(m_server.was_asked_for("/next"));
  EXPECT_STREQ(m_view.GetLocationURL(), m_server.url("/").c_str());

  // The same click without the cancel must go through, which shows that the cancelled one failed
  // to load because of the cancel.
  m_view.cancel_before = [](const std::string&) { return false; };
  int complete = m_view.count("complete");
  dt::click(screen(20, 20));
  ASSERT_TRUE(pump_until([&] { return m_view.count("complete") > complete; }));
  EXPECT_EQ(m_view.last("complete")->url, m_server.url("/next"));
  EXPECT_TRUE(m_server.was_asked_for("/next"));
}

TEST_F(HtmlView, TheHandCursorShowsOverLinksOnly)
{
  m_server.set_page("/", kLinkPage);
  ASSERT_TRUE(load(m_server.url("/")));
  // Stock cursors are shared, so loading this one again gives the same handle and the handles can
  // be compared.
  HCURSOR hand = ::LoadCursorA(NULL, IDC_HAND);
  dt::mouse_move(screen(20, 20));
  EXPECT_TRUE(pump_until([&] { return ::GetCursor() == hand; }, 2000));
  dt::mouse_move(screen(250, 150));
  EXPECT_TRUE(pump_until([&] { return ::GetCursor() != hand; }, 2000));
}

TEST_F(HtmlView, TheLinksCollectionFindsALinkByItsInnerTextAndClicksIt)
{
  // The page declares GBK, so the link text must come back from get_innerText in the same bytes as
  // the literal below.
  m_server.set_page("/", "<html><head><meta charset='gbk'></head><body>"
                         "<a href='/one'>one</a> <a href='/rank'>刷新排名</a></body></html>");
  m_server.set_page("/rank", "<html><body>ranked</body></html>");
  ASSERT_TRUE(load(m_server.url("/")));

  IHTMLDocument2* document = m_view.GetHtmlDocument();
  ASSERT_NE(document, nullptr);
  IHTMLElementCollection* links = nullptr;
  ASSERT_EQ(document->get_links(&links), S_OK);
  long length = 0;
  ASSERT_EQ(links->get_length(&length), S_OK);
  EXPECT_EQ(length, 2);
  int clicked = 0;
  for (long i = 0; i < length; ++i) {
    IHTMLElement* link = nullptr;
    ASSERT_EQ(links->item(i, &link), S_OK);
    CString text;
    ASSERT_EQ(link->get_innerText(&text), S_OK);
    if (text == "刷新排名") {
      // No messages are pumped between this call and the check of the last "before" event, so
      // click must raise it before it returns.
      EXPECT_EQ(link->click(), S_OK);
      ++clicked;
    }
    // Each item call hands out a reference that has to be released on each pass.
    link->Release();
  }
  // A non-null start value shows that item clears the pointer when the index is out of range.
  IHTMLElement* outside = reinterpret_cast<IHTMLElement*>(1);
  // Valid indexes end at length - 1. S_FALSE is a success code, so a caller has to check the
  // pointer or the exact result.
  EXPECT_EQ(links->item(length, &outside), S_FALSE);
  EXPECT_EQ(outside, nullptr);
  links->Release();
  EXPECT_EQ(clicked, 1);
  ASSERT_NE(m_view.last("before"), nullptr);
  EXPECT_EQ(m_view.last("before")->url, m_server.url("/rank"));
  // The first page gave one completed document and the clicked link gives the second.
  ASSERT_TRUE(pump_until([&] { return m_view.count("complete") == 2; }));
  EXPECT_TRUE(m_server.was_asked_for("/rank"));

  // The old document's elements went stale with it; the document object follows the view.
  CString url;
  EXPECT_EQ(document->get_URL(&url), S_OK);
  EXPECT_STREQ(url, m_server.url("/rank").c_str());
  document->Release();
}

TEST_F(HtmlView, AMissingPageRaisesOnNavigateErrorWithItsStatus)
{
  // load returns true here because the error event ends its wait.
  ASSERT_TRUE(load(m_server.url("/missing")));
  ASSERT_NE(m_view.last("error"), nullptr);
  EXPECT_EQ(m_view.last("error")->url, m_server.url("/missing"));
  EXPECT_EQ(m_view.last("error")->status, 404u);
  EXPECT_EQ(m_view.count("complete"), 0);
}

TEST_F(HtmlViewSink, TheSinkMapEntryForNavigateErrorTakesTheEventInPlaceOfTheOverridable)
{
  // load can't be used here: the sink handler adds nothing to the events list that it counts, so
  // it would wait until the timeout.
  m_view.Navigate2(m_server.url("/missing").c_str());
  ASSERT_TRUE(pump_until([&] { return m_view.sink_calls > 0; }));
  EXPECT_EQ(m_view.sink_url, m_server.url("/missing"));
  EXPECT_EQ(m_view.sink_status, 404);
  EXPECT_EQ(m_view.count("error"), 0);
  EXPECT_EQ(m_view.count("complete"), 0);
}

TEST_F(HtmlView, APlatformSchemeLinkReachesBeforeNavigate2AndNeverTheNetwork)
{
  m_server.set_page("/", kLinkPage);
  ASSERT_TRUE(load(m_server.url("/")));
  // The page itself has been fetched by now, so any later rise would come from the click.
  size_t requests = m_server.requests().size();

  dt::click(screen(20, 60));
  ASSERT_TRUE(pump_until([&] { return m_view.count("error") > 0; }));
  ASSERT_NE(m_view.last("before"), nullptr);
  EXPECT_EQ(m_view.last("before")->url, "vykold://a/b?x=1");
  // The status holds an HRESULT here instead of an HTTP code; it is negative, so it is cast to
  // match the unsigned field.
  EXPECT_EQ(m_view.last("error")->status, (DWORD)INET_E_UNKNOWN_PROTOCOL);
  EXPECT_EQ(m_server.requests().size(), requests);
}

TEST_F(HtmlView, ATallPageScrollsByWheelAndKeysUnlessItHidesTheBar)
{
  struct Case {
    const char* body_attributes;
    bool bar;
  };
  // Hiding the bar leaves scrolling by wheel and keys working, and the attribute matches in either
  // letter case.
  const Case cases[] = {{"", true}, {" scroll='no'", false}, {" SCROLL='No'", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body_attributes);
    m_server.set_page("/tall", std::string("<html><body style='margin:0'") + c.body_attributes +
                                   "><div style='height:2000px;background:#ff0000'></div></body></html>");
    ASSERT_TRUE(load(m_server.url("/tall")));
    EXPECT_EQ(m_view.IsScrollBarShown(), c.bar ? TRUE : FALSE);
    // The cases share one URL and the one before ended at the bottom, so a new load must also
    // reset the offset.
    EXPECT_EQ(m_view.GetScrollOffset(), 0);
    m_view.SetFocus();  // the wheel goes to the focus
    // A negative delta scrolls down.
    dt::wheel(screen(50, 50), -WHEEL_DELTA);
    ASSERT_TRUE(pump_until([&] { return m_view.GetScrollOffset() > 0; }, 2000));
    m_view.SendMessage(WM_KEYDOWN, VK_END, 0);
    // The furthest offset is the page height less the view height, 1800, which puts the last line
    // of the page at the bottom edge.
    EXPECT_EQ(m_view.GetScrollOffset(), 2000 - 200);
    dt::Pixels shown = pixels();
    EXPECT_EQ(shown.at(10, 190), RGB(255, 0, 0));
    // At x = 295 the bar covers the red block; without a bar the block runs to the edge.
    if (c.bar)
      EXPECT_NE(shown.at(295, 190), RGB(255, 0, 0)) << "the bar is drawn at the right edge";
    else
      EXPECT_EQ(shown.at(295, 190), RGB(255, 0, 0));
  }
}

TEST_F(HtmlView, AClickInTheBarsTrackPagesAndDoesNotReachThePage)
{
  // The link covers the whole page, so a click that got past the bar would raise BeforeNavigate2.
  m_server.set_page("/tall", "<html><body style='margin:0'><a href='/x' style='display:block;height:3000px'>x</a>"
                             "</body></html>");
  ASSERT_TRUE(load(m_server.url("/tall")));
  ASSERT_TRUE(m_view.IsScrollBarShown());
  int before = m_view.count("before");
  // The page is fifteen times as tall as the view, so at offset 0 the thumb is near the top and y
  // = 190 falls on the track below it.
  dt::click(screen(295, 190));
  ASSERT_TRUE(pump_until([&] { return m_view.GetScrollOffset() > 0; }, 2000));
  // Gives a stray navigation time to appear before the count is compared.
  pump_until([] { return false; }, 100);
  EXPECT_EQ(m_view.count("before"), before);
}

// As a view: the creation context's document takes it, and a view on the heap deletes itself
// and leaves its document when its window goes.
TEST(HtmlViewAsView, JoinsTheContextsDocumentAndLeavesItWhenItsWindowGoes)
{
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP, 0, 0, 320, 220, NULL, NULL));
  CDocument document;
  document.m_bAutoDelete = FALSE;  // it would close itself with its last view
  CCreateContext context;
  context.m_pCurrentDoc = &document;
  // Allocated on the heap and not deleted by the test, because the view deletes itself once its
  // window is destroyed.
  auto* view = new CHtmlView;
  ASSERT_TRUE(view->IsKindOf(RUNTIME_CLASS(CView)));
  // The context passed last is how the view learns which document to join.
  ASSERT_TRUE(view->Create(NULL, NULL, WS_CHILD | WS_VISIBLE, kViewRect, &host, AFX_IDW_PANE_FIRST, &context));
  EXPECT_EQ(view->GetDocument(), &document);
  POSITION pos = document.GetFirstViewPosition();
  EXPECT_EQ(document.GetNextView(pos), view);
  // Destroying the host destroys the child window, and the view with it. The view pointer is dead
  // from here on, so only the document is asked.
  host.DestroyWindow();
  EXPECT_EQ(document.GetFirstViewPosition(), nullptr);
}

}  // namespace
