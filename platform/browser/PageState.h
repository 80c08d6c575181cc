// The state behind one HtmlPage: the navigation in progress, the worker thread and its queues,
// and the shown document. Shared so that element handles can tell a live page from a gone one
// and so that a page destroyed from inside one of its own events lives until pump() returns.
//
// Generations: every navigation (and stop) takes a new generation number. Jobs and results
// carry the generation they belong to; the worker skips and aborts jobs of an older one and
// pump() drops their results, so a late answer never lands in a newer page.
#pragma once

#include <litehtml.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "Fetcher.h"
#include "GdiContainer.h"
#include "image/CxImage.h"
#include "plat/browser/HtmlPage.h"
#include "plat/browser/Url.h"

namespace plat::browser {

enum class Origin { Program, User, Redirect };

class PageState : public std::enable_shared_from_this<PageState> {
public:
  PageState(PageEvents& events, OwnerWakeup& wakeup, PageLimits limits);
  ~PageState();
  void start_worker();

  // A navigation with its texts in GBK (the url as the caller gave it).
  struct Request {
    std::string url;
    DWORD flags = 0;
    std::string frame;
    std::string headers;
    bool post = false;
    std::string post_data;
    std::string referer;  // normal form
  };
  BOOL navigate(const Request& request, Origin origin);
  void stop();
  void refresh();
  BOOL busy() const { return m_busy; }
  int pump();
  BOOL wait_for_work(DWORD timeout_ms);

  void set_viewport(int width, int height);
  SIZE content_size();
  void paint(HDC hdc, const RECT& area, POINT scroll);

  std::string location_url() const;
  std::string title() const;
  std::vector<HtmlElement> links();
  HtmlElement element_by_id(const char* id);
  HtmlElement body();
  HtmlElement link_at(POINT page_point);

  // For HtmlElement.
  unsigned document_id() const { return m_document_id; }
  bool resolve(const char* reference, Url& out) const;
  BOOL click(const std::shared_ptr<litehtml::element>& element);

private:
  enum class JobKind { Page, Image };
  struct Job {
    unsigned generation;
    JobKind kind;
    FetchRequest request;
    std::string key;  // an image's URL without fragment
  };
  struct Done {
    unsigned generation;
    JobKind kind;
    std::string key;
    FetchResult result;
    std::unique_ptr<CxImage> image;
  };
  struct Navigation {
    Request request;
    Url url;
    Origin origin = Origin::Program;
    int hops = 0;
  };

  void worker_loop();
  void queue_job(Job job);
  void queue_done(Done done);  // owner-made results (errors without network, about:blank)
  void begin(Navigation navigation);
  void handle_page(Done& done);
  void handle_image(Done& done);
  void fail(LONG status);
  void show_document(const Url& url, const std::string& body, const std::string& content_type, bool error_page);
  void request_image(const Url& url);
  void layout();
  void complete();
  HtmlElement wrap(const std::shared_ptr<litehtml::element>& element);
  FetchRequest make_request(const Url& url, size_t max_bytes) const;

  PageEvents& m_events;
  OwnerWakeup& m_wakeup;
  PageLimits m_limits;

  // Worker side: m_lock guards the two queues and m_stop.
  std::mutex m_lock;
  std::condition_variable m_jobs_ready;
  std::condition_variable m_done_ready;
  std::deque<Job> m_jobs;
  std::deque<Done> m_done;
  bool m_stop = false;
  std::atomic<unsigned> m_generation{0};
  std::thread m_worker;

  // Owner side.
  Navigation m_navigation;
  bool m_busy = false;
  GdiContainer m_container;
  litehtml::context m_context;
  std::shared_ptr<litehtml::document> m_document;
  unsigned m_document_id = 0;
  Url m_document_url;
  bool m_error_page = false;
  bool m_completed = false;
  int m_pending_images = 0;
  int m_requested_images = 0;
  int m_view_width = 800;
  int m_view_height = 600;
  int m_laid_out_width = -1;
};

}  // namespace plat::browser
