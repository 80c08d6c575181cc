/*
 * Runs navigations between the owner thread and one worker thread. navigate() asks the event
 * handler, begin() takes a new generation and queues a job, the worker fetches it and queues a
 * result, and pump() hands that to handle_page() or handle_image() on the owner thread. Redirects
 * go back through begin(), failures to an error page, and the rest to the document code, whose
 * image requests use the same queues. The queues and the stop flag are shared under m_lock and the
 * generation is atomic; the other state of a navigation belongs to the owner.
 */
#include "PageState.h"

#include <cstdio>

#include "Charset.h"
#include "MasterCss.h"
#include "win/urlmon.h"

namespace plat::browser {

namespace {

// The text a URL shows to the program: its normal form when it parses, else as given.
std::string shown(const Url* url, const std::string& given) { return url ? utf8_to_gbk_lossy(url->str()) : given; }

// 300 and 304 are left out, so handle_page() does not follow them.
bool is_redirect(long status)
{
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

PageState::PageState(PageEvents& events, OwnerWakeup& wakeup, PageLimits limits)
    : m_events(events), m_wakeup(wakeup), m_limits(limits)
{
  // Loaded before any document exists, since each one is created with this context.
  m_context.load_master_stylesheet(kMasterCss);
  m_container.set_image_request([this](const Url& url) { request_image(url); });
}

// Order matters: set the stop flag, abort the running fetch by changing the generation, wake the
// worker, and join it before the members it uses are destroyed.
PageState::~PageState()
{
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Set under the lock; otherwise the worker could test the flag, miss the notification and then
    // sleep for good.
    m_stop = true;
  }
  m_generation.fetch_add(1);
  m_jobs_ready.notify_all();
  if (m_worker.joinable())
    m_worker.join();
  m_document.reset();  // its fonts go back through the container, which outlives it here
}

// Call it once per object: assigning to a std::thread that is still joinable ends the program.
void PageState::start_worker()
{
  m_worker = std::thread([this] { worker_loop(); });
}

// ---- Worker thread ---------------------------------------------------------------------------

void PageState::worker_loop()
{
  Fetcher fetcher;
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> g(m_lock);
      m_jobs_ready.wait(g, [this] { return m_stop || !m_jobs.empty(); });
      if (m_stop)
        return;
      // The job is moved out so that the lock is free during the fetch and the owner can go on
      // queueing.
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    if (job.generation != m_generation.load())
      continue;
    // The fetcher gets this test to give up early; any newer navigation or stop() makes it false.
    auto keep_going = [this, &job] { return job.generation == m_generation.load(); };
    Done done{job.generation, job.kind, job.key, fetcher.fetch(job.request, keep_going), nullptr};
    if (done.result.aborted || job.generation != m_generation.load())
      continue;
    // Pictures are decoded here, off the owner thread; the decoders are bounded by the data.
    if (job.kind == JobKind::Image && done.result.error == S_OK && done.result.status >= 200 &&
        done.result.status < 300) {
      auto image = std::make_unique<CxImage>();
      const std::string& body = done.result.body;
      if (image->Decode(reinterpret_cast<const BYTE*>(body.data()), DWORD(body.size())))
        done.image = std::move(image);
      // Only the decoded picture is passed on. If decoding failed, image stays null and
      // handle_image() still counts the job as finished.
      done.result.body.clear();
    }
    {
      std::lock_guard<std::mutex> g(m_lock);
      if (m_stop)
        return;
      m_done.push_back(std::move(done));
    }
    m_done_ready.notify_all();
    // Called after the lock is released, so an owner that wakes at once can take the queue.
    m_wakeup.wake_owner();
  }
}

void PageState::queue_job(Job job)
{
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_jobs.push_back(std::move(job));
  }
  m_jobs_ready.notify_all();
}

// Owner-made results take the same path as fetched ones, so their events come from pump() and not
// from inside navigate().
void PageState::queue_done(Done done)
{
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_done.push_back(std::move(done));
  }
  m_done_ready.notify_all();
  m_wakeup.wake_owner();
}

FetchRequest PageState::make_request(const Url& url, size_t max_bytes) const
{
  FetchRequest r;
  // A fragment is never sent to a server; it matters only within the page.
  r.url = url.str_without_fragment();
  r.connect_timeout_ms = m_limits.connect_timeout_ms;
  r.total_timeout_ms = m_limits.total_timeout_ms;
  r.max_bytes = max_bytes;
  return r;
}

// ---- Navigation (owner thread) ---------------------------------------------------------------

BOOL PageState::navigate(const Request& request, Origin origin)
{
  auto self = shared_from_this();  // BeforeNavigate2 may drop the page
  Navigation nav;
  nav.request = request;
  nav.origin = origin;
  std::string utf8 = gbk_to_utf8_lenient(request.url);
  bool parsed = Url::parse(utf8, nav.url);
  // When parsing fails the handler sees the caller's own text instead of a normal form.
  std::string url_text = shown(parsed ? &nav.url : nullptr, request.url);
  BOOL cancel = FALSE;
  m_events.before_navigate2(url_text.c_str(), request.flags, request.frame.c_str(),
                            request.post ? reinterpret_cast<const BYTE*>(request.post_data.data()) : nullptr,
                            request.post ? DWORD(request.post_data.size()) : 0, request.headers.c_str(), &cancel);
  // Nothing has changed yet, so a cancelled navigation leaves the current page and its loading as
  // they were.
  if (cancel)
    return FALSE;
  if (!parsed)
    nav.url = Url{};
  begin(std::move(nav));
  return TRUE;
}

// Starts the fetch of a navigation that went through BeforeNavigate2.
void PageState::begin(Navigation navigation)
{
  // fetch_add returns the old value, so 1 is added to get the number now in force. Earlier jobs
  // and results are outdated from here on.
  unsigned generation = m_generation.fetch_add(1) + 1;
  m_navigation = std::move(navigation);
  m_busy = true;
  const Url& url = m_navigation.url;
  auto error = [&](HRESULT code) {
    Done d{generation, JobKind::Page, {}, {}, nullptr};
    d.result.error = code;
    queue_done(std::move(d));
  };
  if (url.scheme.empty())
    return error(INET_E_INVALID_URL);
  switch (url.kind()) {
  case Scheme::JavaScript:
    // Scripts never run: the navigation ends here, quietly.
    m_busy = false;
    return;
  case Scheme::About: {
    if (url.path != "blank")
      return error(INET_E_UNKNOWN_PROTOCOL);
    // An empty 200 response made without the network; handle_page() shows it like a fetched page.
    Done d{generation, JobKind::Page, {}, {}, nullptr};
    d.result.status = 200;
    d.result.content_type = "text/html";
    return queue_done(std::move(d));
  }
  case Scheme::File:
    // Links and redirects may not open local files; only the program itself may, and refresh()
    // counts as the program.
    if (m_navigation.origin != Origin::Program)
      return error(E_ACCESSDENIED);
    break;
  case Scheme::Http:
  case Scheme::Https:
    break;
  case Scheme::Other:
    return error(INET_E_UNKNOWN_PROTOCOL);
  }
  Job job{generation, JobKind::Page, make_request(url, m_limits.max_page_bytes), {}};
  job.request.headers = split_header_lines(m_navigation.request.headers);
  job.request.post = m_navigation.request.post;
  job.request.post_data = m_navigation.request.post_data;
  job.request.referer = m_navigation.request.referer;
  queue_job(std::move(job));
}

void PageState::stop()
{
  // Results still on their way become outdated; the shown document stays.
  m_generation.fetch_add(1);
  m_busy = false;
}

// Loads the shown address again as a plain GET, without the earlier headers or post data and
// without asking before_navigate2. After a failure this retries the address that failed. Does
// nothing before a first address is known.
void PageState::refresh()
{
  if (m_document_url.scheme.empty())
    return;
  Navigation nav;
  nav.request.url = m_document_url.str();
  nav.url = m_document_url;
  nav.origin = Origin::Program;
  begin(std::move(nav));
}

int PageState::pump()
{
  auto self = shared_from_this();  // an event may drop the page: finish the batch first
  std::deque<Done> batch;
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Swapped out so that handlers run without m_lock; they may queue new jobs, which takes that
    // lock.
    batch.swap(m_done);
  }
  int handled = 0;
  for (Done& done : batch) {
    // Tested for each result, because an event from an earlier one in the batch may have started
    // or stopped a navigation.
    if (done.generation != m_generation.load())
      continue;
    ++handled;
    if (done.kind == JobKind::Page)
      handle_page(done);
    else
      handle_image(done);
  }
  // Outdated results are not counted, so 0 is possible even after wait_for_work() returned TRUE.
  return handled;
}

BOOL PageState::wait_for_work(DWORD timeout_ms)
{
  std::unique_lock<std::mutex> g(m_lock);
  return m_done_ready.wait_for(g, std::chrono::milliseconds(timeout_ms), [this] { return !m_done.empty(); });
}

// Sorts a page result in order: transport error, redirect, HTTP error, document. A redirect status
// without a location is not followed and its body is shown.
void PageState::handle_page(Done& done)
{
  FetchResult& r = done.result;
  if (r.error != S_OK)
    return fail(r.error);
  if (is_redirect(r.status) && !r.location.empty()) {
    // 1. Bound the chain; 2. resolve the target; 3. offer it to BeforeNavigate2; 4. go on.
    if (m_navigation.hops >= m_limits.max_redirects)
      return fail(INET_E_REDIRECT_FAILED);
    // A copy, because the current address is still needed to resolve the location and begin()
    // overwrites m_navigation.
    Navigation next = m_navigation;
    ++next.hops;
    next.origin = Origin::Redirect;
    if (!m_navigation.url.resolve(r.location, next.url))
      return fail(INET_E_REDIRECT_FAILED);
    // 303 and the older 301/302 turn a POST into a GET, as browsers do.
    if (r.status != 307 && r.status != 308) {
      next.request.post = false;
      next.request.post_data.clear();
    }
    next.request.url = utf8_to_gbk_lossy(next.url.str());
    next.request.referer = m_navigation.request.referer;
    BOOL cancel = FALSE;
    m_events.before_navigate2(
        next.request.url.c_str(), next.request.flags, next.request.frame.c_str(),
        next.request.post ? reinterpret_cast<const BYTE*>(next.request.post_data.data()) : nullptr,
        next.request.post ? DWORD(next.request.post_data.size()) : 0, next.request.headers.c_str(), &cancel);
    if (cancel) {
      m_busy = false;
      return;
    }
    return begin(std::move(next));
  }
  if (r.status >= 400)
    return fail(r.status);
  show_document(m_navigation.url, r.body, r.content_type, false);
}

// Takes either an HRESULT or an HTTP status. The handler may cancel the error page, and then the
// previous document stays.
void PageState::fail(LONG status)
{
  std::string url = shown(m_navigation.url.scheme.empty() ? nullptr : &m_navigation.url, m_navigation.request.url);
  BOOL cancel = FALSE;
  m_events.navigate_error(url.c_str(), m_navigation.request.frame.c_str(), status, &cancel);
  // Cleared here because an error page never reaches complete(), which does it for other pages.
  m_busy = false;
  if (cancel)
    return;
  // Our own plain error page, GBK text made UTF-8 for litehtml; the address is escaped.
  std::string escaped;
  // Going byte by byte cannot split a GBK character: trail bytes start at 0x40, above the four
  // characters tested.
  for (char c : url) {
    if (c == '<')
      escaped += "&lt;";
    else if (c == '>')
      escaped += "&gt;";
    else if (c == '&')
      escaped += "&amp;";
    else if (c == '"')
      escaped += "&quot;";
    else
      escaped += c;
  }
  char code[32];
  // The range tells the two kinds apart: 404 prints as "HTTP 404", while E_ACCESSDENIED is
  // negative as a LONG and prints as "0x80070005".
  if (status >= 100 && status < 1000)
    snprintf(code, sizeof code, "HTTP %ld", long(status));
  else
    snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(static_cast<DWORD>(status)));
  std::string page = "<html><head><title>无法显示网页</title></head><body style=\"font-size:14px\">"
                     "<p><b>无法显示网页</b></p><p>地址：" +
                     escaped + "</p><p>错误：" + code + "</p></body></html>";
  show_document(m_navigation.url, gbk_to_utf8_lenient(page), "text/html; charset=utf-8", true);
}

void PageState::handle_image(Done& done)
{
  if (done.image)
    m_container.set_image(done.key, std::move(done.image));
  // Counted down for failed pictures too, or one broken image would hold back completion for ever.
  if (m_pending_images > 0)
    --m_pending_images;
  // A picture's size can move everything around it, so the unchanged width must not skip the
  // layout.
  m_laid_out_width = -1;
  layout();
  m_events.content_changed();
  // Checked after layout(), so that any image requested there still counts. m_completed keeps the
  // event to once per document.
  if (m_pending_images == 0 && !m_completed && !m_error_page)
    complete();
}

void PageState::request_image(const Url& url)
{
  // Web images may load in any page, local files only in a page that is itself a local file.
  bool allowed = url.is_web() || (url.kind() == Scheme::File && m_document_url.kind() == Scheme::File);
  if (!allowed || m_requested_images >= m_limits.max_images)
    return;
  // Counts requests over the document's whole life and is never lowered, unlike m_pending_images;
  // images past the limit are skipped without an event.
  ++m_requested_images;
  ++m_pending_images;
  Job job{m_generation.load(), JobKind::Image, make_request(url, m_limits.max_image_bytes), url.str_without_fragment()};
  job.request.referer = m_document_url.str_without_fragment();
  queue_job(std::move(job));
}

void PageState::complete()
{
  // Both flags change before the event, so a handler already sees busy() as FALSE.
  m_completed = true;
  m_busy = false;
  std::string url = utf8_to_gbk_lossy(m_document_url.str());
  m_events.document_complete(url.c_str());
}

}  // namespace plat::browser
