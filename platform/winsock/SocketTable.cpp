// The socket table and WSAAsyncSelect's poller.
//
// One poller thread (epoll) serves every selected socket; it never reads data. For each socket
// the table keeps WinSock's re-enabling flags: an event is posted once and then stays quiet
// until the call that re-enables it (recv for FD_READ, accept for FD_ACCEPT, a send that would
// block for FD_WRITE). evaluate() looks at the socket's state now (poll with no wait, FIONREAD),
// posts what is due and leaves in epoll only the conditions that could post something next, so
// a level-triggered condition that nobody will act on never spins the poller.
#define VRAK_WINSOCK_IMPLEMENTATION
#include "win/winsock.h"

#include <atomic>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include "SocketTable.h"
#include "win/kernel.h"

namespace winsock::detail {

namespace {

// What the table remembers about one descriptor. Its fields are read and written with Table::mutex
// held, both by the socket calls and by the poller thread.
struct Info {
  // Separates two sockets that got the same descriptor number one after the other. It travels in
  // epoll's user data, so an event gathered for the earlier socket does not match the later one.
  uint32_t generation = 0;
  bool connecting = false;
  bool connected = false;
  bool listening = false;
  bool shut_send = false;
  bool peer_closed = false;
  int connect_error = 0;  // host errno of a failed non-blocking connect, until SO_ERROR reads it
  int reset_error = 0;    // host errno the poller took from SO_ERROR
  uint64_t connected_at = 0;

  bool async = false;
  HWND hwnd = nullptr;
  UINT msg = 0;
  long events = 0;
  // True means the event may be posted. evaluate() clears a flag when it posts that event, and
  // accepted(), after_recv() and send_would_block() set the flags again.
  bool read_on = true, write_on = true, accept_on = true, oob_on = true;
  // Once this is set, evaluate() skips its connected branch, so no FD_READ, FD_WRITE, FD_OOB or
  // second FD_CLOSE follows.
  bool close_reported = false;
  // The mask epoll holds for this descriptor now; 0 means it is not registered. set_interest()
  // depends on this to choose between add, modify and delete.
  uint32_t epoll_mask = 0;
};

struct Table {
  std::mutex mutex;
  std::map<int, Info> sockets;
  uint32_t next_generation = 1;
  int epoll_fd = -1;
  bool poller_started = false;
};

Table& table()
{
  static Table* sockets = new Table;  // never destroyed: the poller thread runs to the end
  return *sockets;
}

uint64_t monotonic_ms()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

// Finds or creates the entry; the caller must hold the mutex. References into a std::map survive
// later insertions, which accepted() needs because it holds the listener's entry while it creates
// the new socket's.
Info& info_locked(int fd)
{
  auto& t = table();
  auto it = t.sockets.find(fd);
  if (it == t.sockets.end()) {
    it = t.sockets.emplace(fd, Info{}).first;
    it->second.generation = t.next_generation++;
  }
  return it->second;
}

// The message carries the descriptor in WPARAM, and in LPARAM the event in the low word and the
// WinSock error in the high word.
void post(int fd, const Info& info, int event, int host_errno)
{
  int error = host_errno ? wsa_error_from_errno(host_errno) : 0;
  PostMessageA(info.hwnd, info.msg, WPARAM(fd), LPARAM(WSAMAKESELECTREPLY(event, error)));
}

// Reading SO_ERROR also clears it in the host, so whoever calls this must keep a nonzero result,
// in connect_error or reset_error, or later calls could not report it.
int socket_error(int fd)
{
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
    return 0;
  return error;
}

void set_interest(int fd, Info& info, uint32_t mask)
{
  auto& t = table();
  // Besides saving a system call, this returns early for a socket that was never selected (0
  // against 0), so epoll_fd is not used while it is still -1.
  if (mask == info.epoll_mask)
    return;
  epoll_event event{};
  event.events = mask;
  // Generation in the high half, descriptor in the low half: generation 3 on descriptor 7 gives
  // 0x0000000300000007, which poller() splits again.
  event.data.u64 = (uint64_t(info.generation) << 32) | uint32_t(fd);
  if (mask == 0)
    epoll_ctl(t.epoll_fd, EPOLL_CTL_DEL, fd, nullptr);
  else if (info.epoll_mask == 0)
    epoll_ctl(t.epoll_fd, EPOLL_CTL_ADD, fd, &event);
  else
    epoll_ctl(t.epoll_fd, EPOLL_CTL_MOD, fd, &event);
  info.epoll_mask = mask;
}

// The zero timeout makes this a look at the present state, fit to run under the mutex. POLLERR and
// POLLHUP can come back without being asked for; a failed poll reads as nothing ready.
short poll_now(int fd, short wanted)
{
  pollfd p{fd, wanted, 0};
  if (poll(&p, 1, 0) <= 0)
    return 0;
  return p.revents;
}

// Posts what is due for the socket now and sets what the poller waits for next.
void evaluate(int fd, Info& info)
{
  if (!info.async) {
    set_interest(fd, info, 0);
    return;
  }
  uint32_t mask = 0;
  // The connect is settled first, so that in the same pass the connected branch below can post
  // FD_WRITE right behind FD_CONNECT.
  if (info.connecting) {
    short revents = poll_now(fd, POLLOUT);
    if (revents & (POLLOUT | POLLERR | POLLHUP)) {
      int error = socket_error(fd);
      info.connecting = false;
      if (error) {
        // socket_error() has just emptied the host's SO_ERROR, so the value is kept here for
        // take_connect_error().
        info.connect_error = error;
        info.close_reported = true;  // a failed connect ends with FD_CONNECT alone
      } else {
        info.connected = true;
        info.connected_at = monotonic_ms();
        info.write_on = true;
      }
      if (info.events & FD_CONNECT)
        post(fd, info, FD_CONNECT, error);
    } else {
      // Waited for even without FD_CONNECT in the selection, because the change to connected has
      // to be noticed before other events can be posted.
      mask |= EPOLLOUT;
    }
  }
  if (info.listening) {
    if ((info.events & FD_ACCEPT) && info.accept_on) {
      if (poll_now(fd, POLLIN) & POLLIN) {
        post(fd, info, FD_ACCEPT, 0);
        info.accept_on = false;
      } else {
        // The poller waits for a connection only while none is pending. After a post the condition
        // stays out of the mask until accepted() turns accept_on back on.
        mask |= EPOLLIN;
      }
    }
  } else if (info.connected && !info.close_reported) {
    short revents = poll_now(fd, POLLIN | POLLOUT | POLLRDHUP | POLLPRI);
    if (revents & POLLERR) {
      int error = socket_error(fd);
      if (error)
        info.reset_error = error;
    }
    // A reset outranks all other events. The descriptor leaves epoll here because EPOLLERR and
    // EPOLLHUP are reported whatever the mask says and would wake the poller again and again.
    if (info.reset_error) {
      if (info.events & FD_CLOSE) {
        post(fd, info, FD_CLOSE, info.reset_error);
        info.close_reported = true;
      }
      set_interest(fd, info, 0);
      return;
    }
    int available = 0;
    // POLLIN is raised both for data and for end of stream; the byte count tells the two apart.
    if (ioctl(fd, FIONREAD, &available) != 0)
      available = 0;
    bool hangup = (revents & POLLHUP) != 0;
    // An orderly close counts only once the data before it have been read.
    bool end_of_data = available == 0 && (revents & (POLLRDHUP | POLLHUP));
    if (end_of_data)
      info.peer_closed = true;
    // Suppose the peer sent 100 bytes and closed. available is 100, so FD_READ is posted and
    // end_of_data stays false. After the recv that takes the last byte, after_recv() evaluates
    // again, finds 0 bytes and FD_CLOSE goes out.
    if (available > 0 && (info.events & FD_READ) && info.read_on) {
      post(fd, info, FD_READ, 0);
      info.read_on = false;
    }
    if ((info.events & FD_OOB) && info.oob_on && (revents & POLLPRI)) {
      post(fd, info, FD_OOB, 0);
      info.oob_on = false;
    }
    if ((info.events & FD_WRITE) && info.write_on && (revents & POLLOUT) && !hangup) {
      post(fd, info, FD_WRITE, 0);
      info.write_on = false;
    }
    if (end_of_data && (info.events & FD_CLOSE)) {
      post(fd, info, FD_CLOSE, 0);
      info.close_reported = true;
    }
    // The flags were updated by the posts above, so what was just posted is not waited for again.
    // A hung-up socket gets an empty mask since EPOLLHUP cannot be masked out.
    if (!info.close_reported && !hangup) {
      if ((info.events & FD_READ) && info.read_on && !end_of_data)
        mask |= EPOLLIN;
      // With unread data the peer's close may already be visible and would fire continuously. The
      // recv that drains the data evaluates again and adds this condition then.
      if ((info.events & FD_CLOSE) && !end_of_data && available == 0)
        mask |= EPOLLRDHUP;
      if ((info.events & FD_WRITE) && info.write_on)
        mask |= EPOLLOUT;
      if ((info.events & FD_OOB) && info.oob_on)
        mask |= EPOLLPRI;
    }
  }
  set_interest(fd, info, mask);
}

// Waits without the mutex and takes it for each batch of up to 64 events. The event bits
// themselves are ignored: evaluate() looks at the socket afresh, so a state changed since the
// wakeup does no harm.
void poller(int epoll_fd)
{
  epoll_event events[64];
  for (;;) {
    int n = epoll_wait(epoll_fd, events, 64, -1);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    auto& t = table();
    std::lock_guard lock(t.mutex);
    for (int i = 0; i < n; ++i) {
      int fd = int(uint32_t(events[i].data.u64));
      uint32_t generation = uint32_t(events[i].data.u64 >> 32);
      auto it = t.sockets.find(fd);
      // The socket may have been closed, and its number reused, between epoll_wait and the lock;
      // the generation check drops such an event.
      if (it != t.sockets.end() && it->second.generation == generation)
        evaluate(fd, it->second);
    }
  }
}

// Needs the mutex held, so two first selections cannot start two threads. If epoll_create1 fails,
// poller_started stays false and the next selection tries again.
bool start_poller_locked()
{
  auto& t = table();
  if (t.poller_started)
    return true;
  t.epoll_fd = epoll_create1(EPOLL_CLOEXEC);
  if (t.epoll_fd < 0)
    return false;
  t.poller_started = true;
  std::thread(poller, t.epoll_fd).detach();
  return true;
}

// Runs f on the entry under the lock, creating the entry if needed. f must not call a function
// that locks the table again, since std::mutex is not recursive.
template <class F>
auto with_info(int fd, F f)
{
  std::lock_guard lock(table().mutex);
  return f(info_locked(fd));
}

}  // namespace

void forget(int fd)
{
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.sockets.find(fd);
  if (it == t.sockets.end())
    return;
  // Comes before the erase because epoll_mask in the entry tells whether there is a registration
  // to delete.
  set_interest(fd, it->second, 0);
  t.sockets.erase(it);
}

void connect_done(int fd)
{
  with_info(fd, [fd](Info& info) {
    info.connecting = false;
    info.connected = true;
    info.connected_at = monotonic_ms();
    if (info.async) {
      // Posted by hand, as evaluate() posts FD_CONNECT only for a connect in progress, and before
      // it, so that the window gets FD_CONNECT ahead of FD_WRITE.
      if (info.events & FD_CONNECT)
        post(fd, info, FD_CONNECT, 0);
      info.write_on = true;
      evaluate(fd, info);
    }
    return 0;
  });
}

void connect_started(int fd)
{
  with_info(fd, [fd](Info& info) {
    info.connecting = true;
    info.connect_error = 0;
    evaluate(fd, info);
    return 0;
  });
}

void listening(int fd)
{
  with_info(fd, [fd](Info& info) {
    info.listening = true;
    info.accept_on = true;
    evaluate(fd, info);
    return 0;
  });
}

void accepted(int listen_fd, int new_fd)
{
  std::lock_guard lock(table().mutex);
  Info& listener = info_locked(listen_fd);
  // Re-enabled after a failed accept too. If another connection is already waiting, evaluate()
  // posts the next FD_ACCEPT at once.
  listener.accept_on = true;
  evaluate(listen_fd, listener);
  if (new_fd < 0)
    return;
  Info& info = info_locked(new_fd);
  info.connected = true;
  info.connected_at = monotonic_ms();
  // The accepted socket takes over the listening socket's selection, as in WinSock.
  if (listener.async) {
    // On Linux an accepted socket does not inherit the listener's O_NONBLOCK, and a selected
    // socket has to be non-blocking.
    fcntl(new_fd, F_SETFL, fcntl(new_fd, F_GETFL) | O_NONBLOCK);
    info.async = true;
    info.hwnd = listener.hwnd;
    info.msg = listener.msg;
    info.events = listener.events;
    evaluate(new_fd, info);
  }
}

void after_recv(int fd, int host_errno)
{
  with_info(fd, [fd, host_errno](Info& info) {
    // The host reports such an error once, so it is kept for the calls that follow. No function
    // clears reset_error; it goes away with the entry in forget().
    if (host_errno == ECONNRESET || host_errno == ECONNABORTED || host_errno == ETIMEDOUT)
      info.reset_error = host_errno;
    // Any recv re-enables reading, even one that took part of the data: of 100 bytes with 40 read,
    // FIONREAD still gives 60 and another FD_READ is posted.
    info.read_on = true;
    info.oob_on = true;
    evaluate(fd, info);
    return 0;
  });
}

void send_would_block(int fd)
{
  with_info(fd, [fd](Info& info) {
    info.write_on = true;
    // Looks at the socket at once, so buffer space freed between the failed send and this call
    // still yields an FD_WRITE.
    evaluate(fd, info);
    return 0;
  });
}

void send_shut_down(int fd)
{
  with_info(fd, [](Info& info) {
    info.shut_send = true;
    return 0;
  });
}

bool is_async(int fd)
{
  return with_info(fd, [](Info& info) { return info.async; });
}

int reset_error(int fd)
{
  return with_info(fd, [](Info& info) { return info.reset_error; });
}

bool send_is_shut_down(int fd)
{
  return with_info(fd, [](Info& info) { return info.shut_send; });
}

// Answers -1 also while the connect is still running. The first call that sees it finished clears
// connecting, so the outcome is given once and later calls get -1.
int finish_connect(int fd)
{
  return with_info(fd, [fd](Info& info) {
    if (!info.connecting)
      return -1;
    short revents = poll_now(fd, POLLOUT);
    if (!(revents & (POLLOUT | POLLERR | POLLHUP)))
      return -1;
    int error = socket_error(fd);
    info.connecting = false;
    if (error) {
      info.connect_error = error;
    } else {
      info.connected = true;
      info.connected_at = monotonic_ms();
    }
    evaluate(fd, info);
    return error;
  });
}

// Here -1 stands for no kept error, which tells getsockopt to ask the host's SO_ERROR instead.
int take_connect_error(int fd)
{
  return with_info(fd, [](Info& info) {
    int error = info.connect_error;
    info.connect_error = 0;
    return error ? error : -1;
  });
}

uint64_t connected_at(int fd)
{
  return with_info(fd, [](Info& info) { return info.connected_at; });
}

int async_select(int fd, HWND hwnd, UINT msg, long events)
{
  // Cancelling with events 0 needs no window. Otherwise the window must exist and belong to this
  // process.
  if (events) {
    DWORD process = 0;
    if (!hwnd || !GetWindowThreadProcessId(hwnd, &process) || process != GetCurrentProcessId())
      return WSAEINVAL;
  }
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0)
    return WSAENOTSOCK;
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  auto& t = table();
  std::lock_guard lock(t.mutex);
  if (!start_poller_locked())
    return WSAENOBUFS;
  Info& info = info_locked(fd);
  if (!events) {
    info.async = false;
    evaluate(fd, info);
    return 0;
  }
  info.async = true;
  info.hwnd = hwnd;
  info.msg = msg;
  info.events = events;
  // A new selection starts with all events enabled, so data that is already waiting is announced
  // by the evaluate() below, without any fresh arrival.
  info.read_on = info.write_on = info.accept_on = info.oob_on = true;
  // The table may have no record of the socket's state. The host is then asked, first whether it
  // listens and, failing that, whether it has a peer.
  if (!info.connecting && !info.listening && !info.connected) {
    int accepting = 0;
    socklen_t size = sizeof accepting;
    sockaddr_storage peer{};
    socklen_t peer_size = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &accepting, &size) == 0 && accepting) {
      info.listening = true;
    } else if (::getpeername(fd, reinterpret_cast<::sockaddr*>(&peer), &peer_size) == 0) {
      info.connected = true;
      info.connected_at = monotonic_ms();
    }
  }
  evaluate(fd, info);
  return 0;
}

}  // namespace winsock::detail
