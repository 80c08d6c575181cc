// The page engine behind the browser views: one HtmlPage navigates, fetches, lays out and
// paints one HTML page, raises the browser control's events and offers the document's links.
//
// Threads. A page belongs to the thread that made it (its owner); every call but the wake-up
// runs there. Fetching happens on one worker thread of the page's own, which touches nothing
// but its job and its libcurl handle: when it has finished something it queues the result and
// calls OwnerWakeup::wake_owner(), which may run on the worker thread and must do no more than
// post (a view posts a message to its own window). The owner then calls pump(), which raises
// the events on the owner thread. BeforeNavigate2 of a call the owner makes (navigate, a link's
// click) is raised inside that call, as the browser control does; the others come from pump().
//
// Navigation rules:
//  - http and https are fetched; each redirect is followed only after its target went through
//    BeforeNavigate2, one hop at a time (at most PageLimits::max_redirects);
//  - file: URLs are read only when the program itself navigates (navigate()); a link, a click,
//    a redirect or a page's image that asks for file: is refused (E_ACCESSDENIED), except that a
//    file: page may show file: images;
//  - about:blank shows an empty page; javascript: URLs do nothing, since scripts never run;
//  - every other scheme ("vykold:", "vyknew:", "vykapp:" …) reaches BeforeNavigate2 and, when
//    not cancelled, ends in NavigateError with INET_E_UNKNOWN_PROTOCOL: it never reaches the
//    network.
// A failed navigation raises NavigateError (an HTTP status 400..599, or an INET_E_ code of
// win/urlmon.h) and, unless cancelled there, shows a small error page of our own; no
// DocumentComplete follows it. DocumentComplete comes once the page and its pictures are in.
//
// Texts. Everything the page hands out or takes (URLs, headers, inner texts) is GBK; pages come
// in the charset they declare (byte-order mark, then Content-Type, then <meta>, else UTF-8).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "win/base.h"

namespace litehtml {
class element;
}

namespace plat::browser {

class HtmlPage;
class PageState;

// Events, raised on the owner thread. The texts are valid only during the call.
class PageEvents {
public:
  virtual void before_navigate2(const char* url, DWORD flags, const char* target_frame, const BYTE* post_data,
                                DWORD post_length, const char* headers, BOOL* cancel);
  virtual void document_complete(const char* url);
  virtual void navigate_error(const char* url, const char* target_frame, LONG status_code, BOOL* cancel);
  // Layout or pixels changed (a page or a picture arrived): the view repaints.
  virtual void content_changed();

protected:
  ~PageEvents() = default;
};

// Called from the worker thread when pump() has work; it must only post.
class OwnerWakeup {
public:
  virtual void wake_owner() = 0;

protected:
  ~OwnerWakeup() = default;
};

struct PageLimits {
  long connect_timeout_ms = 10000;
  long total_timeout_ms = 30000;  // one request, from start to last byte
  size_t max_page_bytes = 4 * 1024 * 1024;
  size_t max_image_bytes = 2 * 1024 * 1024;
  int max_images = 256;
  int max_redirects = 10;
};

// One element of the current document. It goes stale (valid() answers false, click() does
// nothing) once the page shows another document.
class HtmlElement {
public:
  HtmlElement() = default;

  bool valid() const;
  std::string tag_name() const;                       // lower case
  std::string get_attribute(const char* name) const;  // GBK; empty when absent
  std::string href() const;                           // a link's target resolved against the page (GBK)
  std::string inner_text() const;                     // GBK, white space folded to single spaces
  RECT bounds() const;                                // in page coordinates
  // Clicks the element as a user would: a link navigates through BeforeNavigate2. Answers
  // whether a navigation went ahead.
  BOOL click() const;

private:
  friend class HtmlPage;
  friend class PageState;
  std::weak_ptr<litehtml::element> m_element;
  std::weak_ptr<PageState> m_page;
  unsigned m_document = 0;
};

class HtmlPage {
public:
  HtmlPage(PageEvents& events, OwnerWakeup& wakeup, PageLimits limits = {});
  ~HtmlPage();  // stops the worker; no wake-up comes afterwards
  HtmlPage(const HtmlPage&) = delete;
  HtmlPage& operator=(const HtmlPage&) = delete;

  // Navigate/Navigate2 as the program calls them: raises BeforeNavigate2 now and, unless
  // cancelled, starts loading. headers: extra request lines ("Name: value\r\n…"); post_data
  // makes the request a POST. Answers FALSE when cancelled or when url is NULL.
  BOOL navigate(const char* url, DWORD flags = 0, const char* target_frame = NULL, const char* headers = NULL,
                const BYTE* post_data = NULL, DWORD post_length = 0);
  void stop();     // drops the navigation in progress
  void refresh();  // loads the current URL again
  BOOL busy() const;

  // Owner thread: raises the events of finished work. Answers how many results it handled.
  int pump();
  // Blocks until pump() has work or the time-out ends (for modal waits and tests).
  BOOL wait_for_work(DWORD timeout_ms);

  // Layout and painting. The page lays out to the viewport's width and paints into any DC:
  // `area` is where it goes in the DC, `scroll` the page point shown at the area's top-left.
  // It paints no scroll bars or border.
  void set_viewport(int width, int height);
  SIZE content_size();
  void paint(HDC hdc, const RECT& area, POINT scroll);

  // The document.
  std::string location_url() const;  // the shown document's URL (GBK)
  std::string title() const;
  std::vector<HtmlElement> links();  // every <a href> and <area href>, in document order
  HtmlElement element_by_id(const char* id);
  HtmlElement body();
  HtmlElement link_at(POINT page_point);  // the link under a page point, or an empty element
  BOOL click_at(POINT page_point);        // a user's click there; answers whether it navigated

private:
  std::shared_ptr<PageState> m_state;
};

}  // namespace plat::browser
