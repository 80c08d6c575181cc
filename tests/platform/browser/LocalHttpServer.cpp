/*
 * Runs a blocking accept loop on a thread of its own, while the test's thread fills the answer
 * table and reads the request log. One mutex guards both the table and the log. The constructor
 * binds and listens before it starts the thread, so an address from url() can be used at once. The
 * destructor sets the stop flag, joins the thread and closes the socket, in that order.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testutil {

namespace {

// Port 0 lets the system choose a free port, and getsockname reads back which one it was. The
// socket is bound but not yet listening; the constructor does that.
int listen_loopback(int* port)
{
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  *port = ntohs(addr.sin_port);
  return fd;
}

const char* reason(int status)
{
  switch (status) {
  case 200:
    return "OK";
  case 301:
    return "Moved Permanently";
  case 302:
    return "Found";
  case 307:
    return "Temporary Redirect";
  case 404:
    return "Not Found";
  default:
    return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer()
{
  m_listen = listen_loopback(&m_port);
  listen(m_listen, 16);
  m_thread = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer()
{
  // The flag must be set before the join or the loop would not end. The socket is closed after it,
  // as the thread polls it until then.
  m_stop = true;
  m_thread.join();
  close(m_listen);
}

std::string LocalHttpServer::url(const std::string& path) const
{
  return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

void LocalHttpServer::set(const std::string& path, HttpAnswer answer)
{
  std::lock_guard<std::mutex> g(m_lock);
  // Replaces an earlier answer for the same path, also while the server is running.
  m_answers[path] = std::move(answer);
}

void LocalHttpServer::set_redirect(const std::string& path, int status, const std::string& location)
{
  set(path, HttpAnswer{status, "text/html", "moved", "Location: " + location + "\r\n"});
}

std::vector<HttpRequestSeen> LocalHttpServer::requests() const
{
  // Returns a copy made under the lock, which the caller can walk through while new requests come
  // in.
  std::lock_guard<std::mutex> g(m_lock);
  return m_requests;
}

bool LocalHttpServer::was_asked_for(const std::string& path) const
{
  // Goes through requests() for the locking, so it must not be called with the mutex already held.
  for (const auto& r : requests())
    if (r.path == path)
      return true;
  return false;
}

int LocalHttpServer::closed_port()
{
  int port = 0;
  int fd = listen_loopback(&port);
  // The port was bound for a moment, so its number is a real one, and a connection to it is
  // refused.
  close(fd);
  return port;
}

void LocalHttpServer::serve()
{
  while (!m_stop) {
    pollfd p{m_listen, POLLIN, 0};
    // The 50 ms limit is what lets an idle server notice the stop flag.
    if (poll(&p, 1, 50) <= 0)
      continue;
    int fd = accept(m_listen, nullptr, nullptr);
    if (fd < 0)
      continue;
    answer(fd);
    close(fd);
  }
}

void LocalHttpServer::answer(int fd)
{
  std::string data;
  char buffer[4096];
  size_t head_end = std::string::npos;
  size_t want = 0;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    // A client that stays silent for two seconds is dropped without an answer or an entry in the
    // log.
    if (poll(&p, 1, 2000) <= 0)
      return;
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      return;
    data.append(buffer, size_t(n));
    if (head_end == std::string::npos) {
      // Searches all the data so far, so an end mark split over two reads is still found.
      head_end = data.find("\r\n\r\n");
      if (head_end == std::string::npos)
        continue;
      const char* cl = strcasestr(data.c_str(), "\r\ncontent-length:");
      // 17 is the length of the searched text, line break included. The match must lie before the
      // end of the headers, so the same words in a body don't count. With headers ending at 100
      // and a length of 7, 111 bytes are wanted; without the header the body counts as empty.
      want = head_end + 4 + (cl && size_t(cl - data.c_str()) < head_end ? std::strtoul(cl + 17, nullptr, 10) : 0);
    }
    if (data.size() >= want)
      break;
  }
  HttpRequestSeen seen;
  size_t sp1 = data.find(' ');
  size_t sp2 = data.find(' ', sp1 + 1);
  seen.method = data.substr(0, sp1);
  seen.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
  seen.headers = data.substr(0, head_end);
  seen.body = data.substr(head_end + 4);
  HttpAnswer a{404, "text/html", "<html><body>not here</body></html>", {}};
  {
    std::lock_guard<std::mutex> g(m_lock);
    // Logged before the reply goes out, so a client that has its answer is sure to be in the log.
    // The answer is copied here too, so the lock is not held while sending.
    m_requests.push_back(seen);
    auto it = m_answers.find(seen.path);
    if (it != m_answers.end())
      a = it->second;
  }
  std::string reply = "HTTP/1.0 " + std::to_string(a.status) + " " + reason(a.status) +
                      "\r\nContent-Type: " + a.content_type + "\r\nContent-Length: " + std::to_string(a.body.size()) +
                      "\r\n" + a.extra_headers + "Connection: close\r\n\r\n" + a.body;
  size_t sent = 0;
  while (sent < reply.size()) {
    // MSG_NOSIGNAL turns a client that has hung up into an error return and not a SIGPIPE that
    // ends the test program. A send may take part of the data, hence the loop.
    ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return;
    sent += size_t(n);
  }
}

}  // namespace testutil
