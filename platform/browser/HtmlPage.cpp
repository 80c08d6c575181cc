/*
 * Puts a thin public face on a shared PageState: a call goes straight through to it, and only
 * navigate() does work of its own, turning raw pointers into an owned Request. Results of a
 * navigation arrive through the events when the owner calls pump(); wait_for_work() tells the
 * owner that there is something to pump.
 */
#include "plat/browser/HtmlPage.h"

#include "PageState.h"

namespace plat::browser {

// Doing nothing leaves the cancel flag at the FALSE its caller set, so navigations go on and the
// built-in error page shows.
void PageEvents::before_navigate2(const char*, DWORD, const char*, const BYTE*, DWORD, const char*, BOOL*) {}
void PageEvents::document_complete(const char*) {}
void PageEvents::navigate_error(const char*, const char*, LONG, BOOL*) {}
void PageEvents::content_changed() {}

HtmlPage::HtmlPage(PageEvents& events, OwnerWakeup& wakeup, PageLimits limits)
    : m_state(std::make_shared<PageState>(events, wakeup, limits))
{
  // The thread uses the state's queues, so it starts only when the state is fully built.
  m_state->start_worker();
}

HtmlPage::~HtmlPage() = default;

BOOL HtmlPage::navigate(const char* url, DWORD flags, const char* target_frame, const char* headers,
                        const BYTE* post_data, DWORD post_length)
{
  if (!url)
    return FALSE;
  PageState::Request r;
  r.url = url;
  r.flags = flags;
  r.frame = target_frame ? target_frame : "";
  r.headers = headers ? headers : "";
  if (post_data) {
    r.post = true;
    // Copied by length, so zero bytes survive. A non-null pointer with length 0 is still a POST; a
    // null one makes a GET whatever the length.
    r.post_data.assign(reinterpret_cast<const char*>(post_data), post_length);
  }
  return m_state->navigate(r, Origin::Program);
}

void HtmlPage::stop() { m_state->stop(); }
void HtmlPage::refresh() { m_state->refresh(); }
BOOL HtmlPage::busy() const { return m_state->busy(); }
int HtmlPage::pump() { return m_state->pump(); }
BOOL HtmlPage::wait_for_work(DWORD timeout_ms) { return m_state->wait_for_work(timeout_ms); }
void HtmlPage::set_viewport(int width, int height) { m_state->set_viewport(width, height); }
SIZE HtmlPage::content_size() { return m_state->content_size(); }
void HtmlPage::paint(HDC hdc, const RECT& area, POINT scroll) { m_state->paint(hdc, area, scroll); }
std::string HtmlPage::location_url() const { return m_state->location_url(); }
std::string HtmlPage::title() const { return m_state->title(); }
std::vector<HtmlElement> HtmlPage::links() { return m_state->links(); }
HtmlElement HtmlPage::element_by_id(const char* id) { return m_state->element_by_id(id); }
HtmlElement HtmlPage::body() { return m_state->body(); }
HtmlElement HtmlPage::link_at(POINT page_point) { return m_state->link_at(page_point); }
BOOL HtmlPage::click_at(POINT page_point) { return m_state->link_at(page_point).click(); }

}  // namespace plat::browser
