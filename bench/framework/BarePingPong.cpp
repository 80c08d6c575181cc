/*
 * Times round trips of a fixed-size message over loopback TCP with nothing but sockets in the
 * path. bare_ping_pong sets up a listener, starts an echo thread that waits in accept, then
 * connects from the calling thread and keeps one message in flight at a time. TCP keeps no message
 * boundaries, so both ends agree on the size and loop until that many bytes have moved. Once
 * connected, closing the client is what ends the echo loop, so it comes before the join.
 */
#include "BarePingPong.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <thread>

namespace bench {

double now_seconds()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

namespace {

bool read_all(int fd, char* p, size_t n)
{
  while (n) {
    ssize_t got = ::recv(fd, p, n, 0);
    // Zero means the peer closed its end, which is how the echo loop normally stops.
    if (got <= 0)
      return false;
    p += got;
    n -= size_t(got);
  }
  return true;
}

bool write_all(int fd, const char* p, size_t n)
{
  while (n) {
    // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE, which
    // would end the process.
    ssize_t sent = ::send(fd, p, n, MSG_NOSIGNAL);
    if (sent <= 0)
      return false;
    p += sent;
    n -= size_t(sent);
  }
  return true;
}

}  // namespace

std::vector<double> bare_ping_pong(int count, size_t bytes)
{
  std::vector<double> times;
  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port was left 0, so bind picks a free one and getsockname writes it back into address for
  // the connect below.
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0)
      ::close(listener);
    return times;
  }
  std::thread echo([&] {
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0)
      return;
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<char> buffer(bytes);
    while (read_all(fd, buffer.data(), bytes) && write_all(fd, buffer.data(), bytes)) {
    }
    ::close(fd);
  });
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  int one = 1;
  setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    std::vector<char> message(bytes, 7), answer(bytes);
    for (int i = 0; i < count; i++) {
      double start = now_seconds();
      if (!write_all(client, message.data(), bytes) || !read_all(client, answer.data(), bytes))
        break;
      times.push_back(now_seconds() - start);
    }
  }
  ::close(client);
  echo.join();
  ::close(listener);
  return times;
}

}  // namespace bench
