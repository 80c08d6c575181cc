// The page engine against a local HTTP server: loading and painting into memory DCs, the
// navigation events with cancel, redirects, errors, custom schemes, charsets and the links.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "LocalHttpServer.h"
#include "plat/browser/HtmlPage.h"
#include "plat/browser/Url.h"
#include "plat/gdi_surface.h"
#include "win/gdi.h"
#include "win/urlmon.h"

using plat::browser::HtmlElement;
using plat::browser::HtmlPage;
using testutil::HttpAnswer;
using testutil::LocalHttpServer;

namespace {

// One recorded callback. The status is filled for "error" alone, and the frame, headers and post
// data for "before" alone; the other kinds leave them empty or zero.
struct Event {
  std::string kind;  // "before", "complete", "error"
  std::string url;
  LONG status = 0;
  std::string frame;
  std::string headers;
  std::string post;
};

// Plays both roles the page needs, so a test hands the same object over twice. All three event
// kinds go into one vector in the order they arrive, so an index into it is also a position in
// time: a test can read events[1] as the second thing that happened.
class Recorder : public plat::browser::PageEvents, public plat::browser::OwnerWakeup {
public:
  std::vector<Event> events;
  // Tests replace this while the page lives, to change the answer between two navigations.
  std::function<bool(const std::string&)> cancel_before = [](const std::string&) { return false; };
  bool cancel_error = false;
  int wakes = 0;
  int changes = 0;

  void before_navigate2(const char* url, DWORD, const char* frame, const BYTE* post, DWORD post_length,
                        const char* headers, BOOL* cancel) override
  {
    // The event is stored before the cancel question is asked, so a cancelled navigation still
    // shows up in the list. The post data is copied by its length and may hold zero bytes; a null
    // pointer becomes an empty string.
    events.push_back({"before", url, 0, frame, headers,
                      post ? std::string(reinterpret_cast<const char*>(post), post_length) : std::string()});
    *cancel = cancel_before(url) ? TRUE : FALSE;
  }
  void document_complete(const char* url) override { events.push_back({"complete", url, 0, {}, {}, {}}); }
  void navigate_error(const char* url, const char*, LONG status, BOOL* cancel) override
  {
    // Recorded whether or not the error is then cancelled, so a count of "error" doesn't depend on
    // cancel_error.
    events.push_back({"error", url, status, {}, {}, {}});
    *cancel = cancel_error;
  }
  void content_changed() override { ++changes; }
  void wake_owner() override { ++wakes; }  // the tests pump themselves

  int count(const std::string& kind) const
  {
    int n = 0;
    for (const Event& e : events)
      n += e.kind == kind;
    return n;
  }
  // Searches from the newest event back and returns null if the kind never occurred. The pointer
  // goes into the vector, so it must not be kept across a pump, where a new event may move the
  // storage.
  const Event* last(const std::string& kind) const
  {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->kind == kind)
        return &*it;
    return nullptr;
  }
};

// Pumps the page until `done` holds or five seconds pass.
bool pump_until(HtmlPage& page, const std::function<bool()>& done)
{
  // 100 rounds of at most 50 ms make the five seconds. The condition is tested after each pump and
  // before the wait, so a condition that already holds costs no waiting.
  for (int i = 0; i < 100; ++i) {
    page.pump();
    if (done())
      return true;
    page.wait_for_work(50);
  }
  // Handles what arrived during the last wait, then gives the condition its final chance.
  page.pump();
  return done();
}

// Pumps for a while, for tests that check that nothing happens.
void pump_for(HtmlPage& page, int ms)
{
  // Time is counted in steps of 20, not measured: a value of 200 gives ten rounds and then one
  // last pump.
  for (int waited = 0; waited < ms; waited += 20) {
    page.pump();
    page.wait_for_work(20);
  }
  page.pump();
}

// A bitmap with a memory DC over it, to paint into and read back pixel by pixel. The bitmap must
// stay declared before the DC: members are initialised in the order of declaration, and the DC is
// made from the bitmap.
class Canvas {
public:
  Canvas(int w, int h)
      : m_bitmap(plat::create_surface_bitmap(w, h)), m_dc(plat::create_surface_dc(m_bitmap, {0, 0}, NULL))
  {
  }
  ~Canvas()
  {
    // Reverse order of creation: the DC that draws on the bitmap goes first.
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  HDC dc() const { return m_dc; }
  // The mask clears the top byte so that the result compares equal to an RGB() value. Keep the
  // coordinates inside the bitmap: GetPixel's CLR_INVALID would come out of the mask as white.
  COLORREF at(int x, int y) const { return GetPixel(m_dc, x, y) & 0xFFFFFF; }
  // Counts the pixels in the rectangle that differ from the colour. The right and bottom edges are
  // outside, as usual for a RECT, so {0, 70, 200, 150} covers 200 by 80 pixels.
  int count_not(COLORREF colour, const RECT& rc) const
  {
    int n = 0;
    for (int y = rc.top; y < rc.bottom; ++y)
      for (int x = rc.left; x < rc.right; ++x)
        n += at(x, y) != colour;
    return n;
  }

private:
  HBITMAP m_bitmap;
  HDC m_dc;
};

const COLORREF kWhite = RGB(255, 255, 255);

// GoogleTest builds a new fixture for each test, so each starts with an empty event list, an empty
// answer table and a page that has loaded nothing. The order of the members matters: the page is
// declared last and so destroyed first, while the recorder it calls back still exists.
class HtmlPageTest : public ::testing::Test {
protected:
  LocalHttpServer server;
  Recorder rec;
  HtmlPage page{rec, rec};

  // Navigates to a path of the local server and waits for the outcome. Any event other than
  // "before" ends the wait, so an error doesn't use up the five seconds; the last completed
  // address must then equal the one asked for.
  bool load(const std::string& path)
  {
    // Events from earlier loads are skipped by starting the search here. Without this a second
    // load in one test would stop at the first load's "complete".
    size_t before = rec.events.size();
    page.navigate(server.url(path).c_str());
    return pump_until(page,
                      [&] {
                        for (size_t i = before; i < rec.events.size(); ++i)
                          if (rec.events[i].kind != "before")
                            return true;
                        return false;
                      }) &&
           rec.last("complete") && rec.last("complete")->url == server.url(path);
  }
};

// The tests pick these links by index: 0 goes to the server, 1 has a custom scheme, 2 names a
// local file. The zero margin and the first row of 30 pixels put the first link in the top left
// corner, where the click at (10, 8) finds it.
const char kLinkPage[] = "<html><body style='margin:0'>"
                         "<div style='height:30px'><a id='go' href='/next'>Next page</a></div>"
                         "<div><a href='vykold://a/b?x=1'>old scheme</a></div>"
                         "<div><a href='file:///etc/hostname'>local file</a></div>"
                         "</body></html>";

TEST_F(HtmlPageTest, LoadsAPageAndPaintsItsTextAndBlocksWhereTheCssPutsThem)
{
  // With no body margin the positions follow from the CSS: the text row takes y 0 to 39, the red
  // block y 40 to 59 and x 50 to 79, and the last div adds 500 more rows.
  server.set_page("/p", "<html><body style='margin:0'>"
                        "<div style='height:40px;font-size:20px'>Hello World</div>"
                        "<div style='margin-left:50px;width:30px;height:20px;background-color:#ff0000'></div>"
                        "<div style='height:500px'></div></body></html>");
  ASSERT_TRUE(load("/p"));
  EXPECT_EQ(rec.count("before"), 1);
  EXPECT_EQ(rec.events.front().url, server.url("/p"));
  EXPECT_FALSE(page.busy());
  EXPECT_GT(rec.changes, 0);

  page.set_viewport(200, 150);
  SIZE size = page.content_size();
  // 40 + 20 + 500 = 560 is the least height the three blocks can have.
  EXPECT_GE(size.cy, 560);

  Canvas canvas(200, 150);
  RECT area{0, 0, 200, 150};
  page.paint(canvas.dc(), area, POINT{0, 0});
  // Asks for a number of coloured pixels and not for their places, as the shapes of the letters
  // depend on the font.
  EXPECT_GT(canvas.count_not(kWhite, RECT{0, 0, 150, 30}), 20) << "the text's pixels";
  // (60, 50) lies inside the red block; the next two points, x 45 and x 85, lie just left and
  // right of its span from 50 to 79.
  EXPECT_EQ(canvas.at(60, 50), RGB(255, 0, 0));
  EXPECT_EQ(canvas.at(45, 50), kWhite);
  EXPECT_EQ(canvas.at(85, 50), kWhite);
  // The page is 560 high and the viewport 150, so a scroll bar drawn by the engine would leave its
  // pixels at the right edge of this rectangle.
  EXPECT_EQ(canvas.count_not(kWhite, RECT{0, 70, 200, 150}), 0) << "nothing else, no scroll bar";

  // Scrolled by 30 pixels the block moves up, and painting stays inside the area it was given.
  Canvas moved(200, 150);
  page.paint(moved.dc(), RECT{0, 0, 200, 100}, POINT{0, 30});
  // Page row 40 is now drawn at 10, so the block covers y 10 to 29 and holds (60, 20). The point
  // (60, 50) shows page row 80, which is blank.
  EXPECT_EQ(moved.at(60, 20), RGB(255, 0, 0));
  EXPECT_EQ(moved.at(60, 50), kWhite);
  // Relies on a new canvas starting out black: white pixels here would mean that the page
  // background was filled beyond the height of 100 passed to paint().
  EXPECT_EQ(moved.count_not(RGB(0, 0, 0), RECT{0, 100, 200, 150}), 0) << "below the area the DC stays black";
}

TEST_F(HtmlPageTest, ALinkClickRaisesBeforeNavigate2AndACancelSendsNoRequest)
{
  server.set_page("/links", kLinkPage);
  server.set_page("/next", "<html><body>second</body></html>");
  ASSERT_TRUE(load("/links"));
  page.set_viewport(400, 300);

  // Taken before any click and used again after the next page has loaded, to see the handle go
  // stale.
  HtmlElement link = page.link_at(POINT{10, 8});
  ASSERT_TRUE(link.valid());
  EXPECT_EQ(link.href(), server.url("/next"));

  rec.cancel_before = [](const std::string& url) { return url.find("/next") != std::string::npos; };
  // A false return reports the cancel. The next lines read the recorded event without a pump in
  // between, so click_at() has to raise BeforeNavigate2 before it returns.
  EXPECT_FALSE(page.click_at(POINT{10, 8}));
  ASSERT_NE(rec.last("before"), nullptr);
  EXPECT_EQ(rec.last("before")->url, server.url("/next"));
  // The absence of a request can't be waited for, so the page gets 200 ms in which a wrongly
  // started one would reach the server.
  pump_for(page, 200);
  EXPECT_FALSE(server.was_asked_for("/next"));
  EXPECT_EQ(page.location_url(), server.url("/links"));

  rec.cancel_before = [](const std::string&) { return false; };
  EXPECT_TRUE(page.click_at(POINT{10, 8}));
  // The first "complete" came from load(), so the second belongs to the click.
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("complete") == 2; }));
  EXPECT_EQ(rec.last("complete")->url, server.url("/next"));
  EXPECT_FALSE(link.valid()) << "elements of the old document go stale";
  EXPECT_FALSE(link.click());

  // Clicking where no link is does nothing.
  size_t events = rec.events.size();
  // The point is far below the three short rows of links. The unchanged event count shows that not
  // even BeforeNavigate2 is raised.
  EXPECT_FALSE(page.click_at(POINT{300, 250}));
  EXPECT_EQ(rec.events.size(), events);
}

TEST_F(HtmlPageTest, TheLinksCollectionFindsALinkByItsGbkTextAndClicksIt)
{
  // The page's text is written as UTF-8 byte escapes, while inner_text() is compared with plain
  // literals below. That works only if the compiler stores those literals as GBK, so the build's
  // execution charset is part of this test.
  server.set_page("/rank", "<html><head><meta charset='utf-8'></head><body>"
                           "<a href='/a'>\xE5\x85\xB6\xE4\xBB\x96</a> "
                           "<a href='/refresh?x=1'>  \xE5\x88\xB7\xE6\x96\xB0\n\xE6\x8E\x92\xE5\x90\x8D </a>"
                           "<a href='/refresh2'>\xE5\x88\xB7\xE6\x96\xB0\xE6\x8E\x92\xE5\x90\x8D</a>"
                           "<p id='note'>\xE8\xAF\xB4\xE6\x98\x8E text</p></body></html>");
  server.set_page("/refresh2", "<html><body>done</body></html>");
  ASSERT_TRUE(load("/rank"));

  std::vector<HtmlElement> links = page.links();
  ASSERT_EQ(links.size(), 3u);
  EXPECT_EQ(links[0].inner_text(), "其他");
  // The source has two blanks before the text, a line break in the middle and a blank after it.
  // The outer ones vanish and the break becomes a single space.
  EXPECT_EQ(links[1].inner_text(), "刷新 排名") << "white space folds to one space";
  EXPECT_EQ(links[2].inner_text(), "刷新排名");
  // get_attribute() gives the value as written in the page, unlike href(), which gives the full
  // address.
  EXPECT_EQ(links[1].get_attribute("href"), "/refresh?x=1");
  EXPECT_EQ(page.element_by_id("note").inner_text(), "说明 text");

  // The second link differs from the wanted text by its folded space alone, so a sum of 1 shows
  // that just the third one matched and that its click was accepted.
  int clicked = 0;
  for (const HtmlElement& link : links)
    if (link.inner_text() == "刷新排名")
      clicked += link.click();
  EXPECT_EQ(clicked, 1);
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("complete") == 2; }));
  EXPECT_EQ(rec.last("before")->url, server.url("/refresh2"));
  EXPECT_TRUE(server.was_asked_for("/refresh2"));
}

TEST_F(HtmlPageTest, AMissingPageRaisesNavigateErrorWith404AndShowsTheErrorPage)
{
  // Not done with load(), which reports success for a completed page only. The server answers 404
  // for a path that is not in its table.
  page.navigate(server.url("/missing").c_str());
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("error") == 1; }));
  EXPECT_EQ(rec.last("error")->status, 404);
  EXPECT_EQ(rec.last("error")->url, server.url("/missing"));
  pump_for(page, 100);
  // The error page is shown without a "complete" event, even after more pumping.
  EXPECT_EQ(rec.count("complete"), 0);
  EXPECT_NE(page.body().inner_text().find("无法显示网页"), std::string::npos);
  // The address stays that of the page that failed, although the text shown is the engine's own.
  EXPECT_EQ(page.location_url(), server.url("/missing"));
}

TEST_F(HtmlPageTest, AClosedPortRaisesNavigateErrorWithTheConnectionCode)
{
  std::string url = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closed_port()) + "/x";
  rec.cancel_error = true;  // a cancelled error shows no error page
  page.navigate(url.c_str());
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("error") == 1; }));
  EXPECT_EQ(rec.last("error")->status, INET_E_CANNOT_CONNECT);
  // Nothing was loaded before and the error page was cancelled, so there is no address to report.
  // In the 404 test above, where the error was not cancelled, the failed address is kept.
  EXPECT_EQ(page.location_url(), "");
  EXPECT_FALSE(page.busy());
}

TEST_F(HtmlPageTest, CustomSchemesReachBeforeNavigate2AndNeverTheNetwork)
{
  server.set_page("/links", kLinkPage);
  ASSERT_TRUE(load("/links"));
  // Baseline taken after the page itself was fetched. The comparison further down shows that none
  // of the custom scheme navigations added a request.
  size_t asked = server.requests().size();

  std::vector<HtmlElement> links = page.links();
  ASSERT_EQ(links.size(), 3u);
  // rfind with position 0 can match at the start only, which makes it a prefix test.
  rec.cancel_before = [](const std::string& url) { return url.rfind("vykold:", 0) == 0; };
  EXPECT_FALSE(links[1].click());
  EXPECT_EQ(rec.last("before")->url, "vykold://a/b?x=1");

  // Not cancelled, a platform scheme ends in NavigateError, from a link or from the program.
  rec.cancel_before = [](const std::string&) { return false; };
  rec.cancel_error = true;
  // True says that the navigation was not cancelled, not that it will succeed; the failure arrives
  // later, through the pump.
  EXPECT_TRUE(links[1].click());
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("error") == 1; }));
  EXPECT_EQ(rec.last("error")->status, INET_E_UNKNOWN_PROTOCOL);
  // The scheme is given in capitals and reported in small letters, so a handler may compare it
  // without folding the case.
  page.navigate("VYKAPP://memberclose/");
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("error") == 2; }));
  EXPECT_EQ(rec.last("before")->url, "vykapp://memberclose/");
  EXPECT_EQ(rec.last("error")->status, INET_E_UNKNOWN_PROTOCOL);
  EXPECT_EQ(server.requests().size(), asked);
  EXPECT_EQ(page.location_url(), server.url("/links")) << "the page stays when the error is cancelled";

  // A page's link to a local file is refused; scripts' URLs do nothing at all.
  EXPECT_TRUE(links[2].click());
  // The link handle taken at the start still works here, because the cancelled errors have left
  // the old document in place. The click itself is accepted and the refusal comes as the third
  // error.
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("error") == 3; }));
  EXPECT_EQ(rec.last("error")->status, E_ACCESSDENIED);
  size_t events = rec.events.size();
  page.navigate("javascript:void(0)");
  pump_for(page, 100);
  // Exactly one more event: neither "complete" nor "error" follows for a script address.
  EXPECT_EQ(rec.events.size(), events + 1) << "only BeforeNavigate2";
}

TEST_F(HtmlPageTest, EachRedirectTargetGoesThroughBeforeNavigate2)
{
  // The first target is relative and the second a full address, so both forms of the Location
  // header are covered.
  server.set_redirect("/old", 302, "/middle");
  server.set_redirect("/middle", 301, server.url("/new"));
  server.set_page("/new", "<html><body>new</body></html>");
  page.navigate(server.url("/old").c_str());
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("complete") == 1; }));
  // One each for /old, /middle and /new. They are the first three events, since no "complete"
  // comes before the last target has loaded, and so indexes 1 and 2 are the two redirect targets.
  ASSERT_EQ(rec.count("before"), 3);
  EXPECT_EQ(rec.events[1].url, server.url("/middle"));
  EXPECT_EQ(rec.events[2].url, server.url("/new"));
  EXPECT_EQ(rec.last("complete")->url, server.url("/new"));

  // Cancelled, the target is never asked for; a redirect to a custom scheme stays off the network.
  server.set_redirect("/away", 302, "vykold://x/");
  server.set_redirect("/stopped", 302, "/never");
  rec.cancel_before = [](const std::string& url) { return url.find("/never") != std::string::npos; };
  page.navigate(server.url("/stopped").c_str());
  // Waits for the server to see the first request, so that the pause after it is spent on the
  // redirect and not on the connection. Without this the check for /never could pass simply
  // because nothing had happened yet.
  pump_until(page, [&] { return server.was_asked_for("/stopped"); });
  pump_for(page, 200);
  EXPECT_FALSE(server.was_asked_for("/never"));
  rec.cancel_error = true;
  page.navigate(server.url("/away").c_str());
  // The cancel rule for /never is still set but does not match this target, so the navigation goes
  // on and fails on its scheme.
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("error") == 1; }));
  EXPECT_EQ(rec.last("before")->url, "vykold://x/");
  EXPECT_EQ(rec.last("error")->status, INET_E_UNKNOWN_PROTOCOL);

  // A loop ends after the limit.
  server.set_redirect("/loop", 302, "/loop");
  page.navigate(server.url("/loop").c_str());
  // The second error, as /away raised the first. The test doesn't fix the number of hops, just
  // that the loop ends with this code.
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("error") == 2; }));
  EXPECT_EQ(rec.last("error")->status, INET_E_REDIRECT_FAILED);
}

TEST_F(HtmlPageTest, PagesInGbkComeBackAsTheRightGbkBytes)
{
  // "中文页面" in GBK bytes, declared three ways.
  const std::string gbk = "\xD6\xD0\xCE\xC4\xD2\xB3\xC3\xE6";
  // The first two cases declare the charset in the page and leave it out of the header; the third
  // does the reverse, with an empty head.
  struct Case {
    const char* path;
    std::string content_type;
    std::string head;
  } cases[] = {
      {"/meta", "text/html", "<meta charset=\"gb2312\">"},
      {"/equiv", "text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">"},
      {"/header", "text/html; charset=gbk", ""},
  };
  // Each case has a path of its own, so load() can tell its "complete" from that of the case
  // before.
  for (const Case& c : cases) {
    server.set(c.path, HttpAnswer{200,
                                  c.content_type,
                                  "<html><head>" + c.head + "<title>" + gbk + "</title></head><body><p id='t'>" + gbk +
                                      "</p></body></html>",
                                  {}});
    ASSERT_TRUE(load(c.path)) << c.path;
    EXPECT_EQ(page.element_by_id("t").inner_text(), gbk) << c.path;
    EXPECT_EQ(page.title(), gbk) << c.path;
  }
  // Undeclared text is read as UTF-8.
  server.set_page("/utf8", "<p id='t'>\xE4\xB8\xAD\xE6\x96\x87\xE9\xA1\xB5\xE9\x9D\xA2</p>");
  ASSERT_TRUE(load("/utf8"));
  // The same four characters, sent as twelve UTF-8 bytes, must come back as the eight GBK bytes:
  // callers get GBK whatever the page was written in.
  EXPECT_EQ(page.element_by_id("t").inner_text(), gbk);
}

TEST_F(HtmlPageTest, HeadersAndPostDataReachTheServer)
{
  server.set_page("/form", "<html><body>ok</body></html>");
  const BYTE post[] = "a=1&b=2";
  // The length is 7 although the array has 8 bytes, which keeps the terminating zero out of the
  // body. The second header line has no colon and must be dropped, while the valid line before it
  // still goes out.
  page.navigate(server.url("/form").c_str(), 0, "_self", "X-Vrak: yes\r\nBroken line\r\n", post, 7);
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("complete") == 1; }));
  EXPECT_EQ(rec.events[0].post, "a=1&b=2");
  EXPECT_EQ(rec.events[0].frame, "_self");
  ASSERT_EQ(server.requests().size(), 1u);
  // No method is passed anywhere; having post data is what turns the request into a POST.
  EXPECT_EQ(server.requests()[0].method, "POST");
  EXPECT_EQ(server.requests()[0].body, "a=1&b=2");
  EXPECT_NE(server.requests()[0].headers.find("X-Vrak: yes"), std::string::npos);
  EXPECT_EQ(server.requests()[0].headers.find("Broken line"), std::string::npos);
}

TEST_F(HtmlPageTest, PicturesLoadBeforeDocumentCompleteAndPaintStretched)
{
  // A 2x2 24-bit BMP, all blue.
  std::string bmp =
      std::string("BM") + std::string("\x46\0\0\0\0\0\0\0\x36\0\0\0", 12) +
      std::string("\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0\x10\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 40);
  // Each row is two pixels of three bytes, blue first, plus two bytes of padding to reach a
  // multiple of four. The explicit length keeps the zero bytes in the string.
  for (int row = 0; row < 2; ++row)
    bmp += std::string("\xFF\0\0\xFF\0\0\0\0", 8);
  server.set("/blue.bmp", HttpAnswer{200, "image/bmp", bmp, {}});
  server.set_page("/pic", "<html><body style='margin:0'><img src='blue.bmp' width='20' height='20'></body></html>");
  ASSERT_TRUE(load("/pic"));
  // load() has returned on "complete", so the picture's request must already be in the server's
  // list without further pumping.
  EXPECT_TRUE(server.was_asked_for("/blue.bmp"));
  page.set_viewport(100, 100);
  Canvas canvas(100, 100);
  page.paint(canvas.dc(), RECT{0, 0, 100, 100}, POINT{0, 0});
  // At its own size of 2 by 2 the picture would not reach (10, 10); stretched to 20 by 20 it does,
  // and it ends before x 30.
  EXPECT_EQ(canvas.at(10, 10), RGB(0, 0, 255));
  EXPECT_EQ(canvas.at(30, 10), kWhite);
}

TEST_F(HtmlPageTest, APageOverTheSizeLimitFails)
{
  // A second page with its own limits but the fixture's recorder. The fixture's page stays idle in
  // this test, so the events all come from this one, and it is this one that has to be pumped.
  HtmlPage small(rec, rec, plat::browser::PageLimits{10000, 10000, 1000, 1000, 4, 4});
  // 12 + 5000 + 14 = 5026 bytes, above the limits of 1000 and below those of 10000.
  server.set_page("/big", "<html><body>" + std::string(5000, 'x') + "</body></html>");
  rec.cancel_error = true;
  small.navigate(server.url("/big").c_str());
  ASSERT_TRUE(pump_until(small, [&] { return rec.count("error") == 1; }));
  EXPECT_EQ(rec.last("error")->status, INET_E_DOWNLOAD_FAILURE);
}

TEST_F(HtmlPageTest, TheProgramMayOpenALocalPage)
{
  // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
  // characters.
  char dir[] = "/tmp/vrak-browser-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string path = std::string(dir) + "/local.htm";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fputs("<html><body><a href='file:///etc/hostname'>x</a><p id='t'>local</p></body></html>", f);
  std::fclose(f);
  // The path begins with a slash, so the address gets the usual three. Here navigate() is called
  // by the program; a click on a page's file link ends in E_ACCESSDENIED in the custom scheme
  // test.
  page.navigate(("file://" + path).c_str());
  ASSERT_TRUE(pump_until(page, [&] { return rec.count("complete") == 1; }));
  EXPECT_EQ(page.element_by_id("t").inner_text(), "local");
  // rmdir removes empty directories only, so the file has to go first.
  std::remove(path.c_str());
  rmdir(dir);
}

// Each row resolves a reference against a base. For "../e?x#f" on /c/d?q the base loses its query
// and the last segment d, then ".." takes away c, which leaves /e?x#f. Other rows show the scheme
// and host going to small letters, the user name and password being dropped, and blanks and
// non-ASCII bytes being percent-encoded. Port 99999 is above 65535 and an empty host is no host,
// so both fail.
TEST(Url, ParsesAndResolvesTheWayTheRulesReadThem)
{
  struct Case {
    const char* base;
    const char* ref;
    const char* want;  // "" = does not resolve
  } cases[] = {
      {"http://a.b/c/d?q", "e", "http://a.b/c/e"},
      {"http://a.b/c/d?q", "../e?x#f", "http://a.b/e?x#f"},
      {"http://a.b/c/d?q", "/e", "http://a.b/e"},
      {"http://a.b/c/d?q", "?y", "http://a.b/c/d?y"},
      {"http://a.b/c/d?q", "//x.y:81/z", "http://x.y:81/z"},
      {"http://a.b/c/d", "HTTPS://Q.R/", "https://q.r/"},
      {"http://a.b/", "vykold://a/b?x=1", "vykold://a/b?x=1"},
      {"http://a.b/", "http://user:pw@h.i/p", "http://h.i/p"},
      {"http://a.b/", "a b\xE4\xB8\xAD", "http://a.b/a%20b%E4%B8%AD"},
      {"http://a.b/", "http://h:99999/", ""},
      {"http://a.b/", "http:///nohost", ""},
  };
  for (const Case& c : cases) {
    plat::browser::Url base, out;
    ASSERT_TRUE(plat::browser::Url::parse(c.base, base)) << c.base;
    // A failed resolve is compared as an empty string, so a row expecting "" fails if the
    // reference resolves after all.
    bool ok = base.resolve(c.ref, out);
    EXPECT_EQ(ok ? out.str() : std::string(), c.want) << c.ref;
  }
}

}  // namespace
