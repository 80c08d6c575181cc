// A small HTTP/1.0 server on a loopback port chosen at run time, for the browser tests: it
// answers from a table of paths and records every request it received. One connection at a
// time, closed after each answer. Stopped and joined by its destructor.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testutil {

struct HttpAnswer {
  int status = 200;
  std::string content_type = "text/html";
  std::string body;
  std::string extra_headers;  // "Name: value\r\n" lines
};

struct HttpRequestSeen {
  std::string method;
  std::string path;
  std::string headers;  // the header block as received
  std::string body;
};

class LocalHttpServer {
public:
  LocalHttpServer();
  ~LocalHttpServer();

  int port() const { return m_port; }
  std::string url(const std::string& path) const;
  void set(const std::string& path, HttpAnswer answer);
  void set_page(const std::string& path, const std::string& html) { set(path, HttpAnswer{200, "text/html", html, {}}); }
  void set_redirect(const std::string& path, int status, const std::string& location);
  std::vector<HttpRequestSeen> requests() const;
  bool was_asked_for(const std::string& path) const;

  // A loopback port that nothing listens on (bound, then closed).
  static int closed_port();

private:
  void serve();
  void answer(int fd);

  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  mutable std::mutex m_lock;
  std::map<std::string, HttpAnswer> m_answers;
  std::vector<HttpRequestSeen> m_requests;
  std::thread m_thread;
};

}  // namespace testutil
