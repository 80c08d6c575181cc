// The WinSock calls on the host's sockets: arguments and options translated, errno turned into
// WinSock's codes, and the re-enabling hooks of WSAAsyncSelect called after each operation.
// WinSock's sockaddr_in and the host's have the same bytes (family, port, address, padding),
// so addresses pass through unchanged.
#define VRAK_WINSOCK_IMPLEMENTATION
#include "win/winsock.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "SocketTable.h"
#include "win/kernel.h"

namespace winsock {

namespace {

// WinSock's values of what the host defines differently.
constexpr int kWsSolSocket = 0xffff;
constexpr int kWsIpprotoTcp = 6;
constexpr int kWsSoDebug = 0x0001;
constexpr int kWsSoAcceptConn = 0x0002;
constexpr int kWsSoReuseAddr = 0x0004;
constexpr int kWsSoKeepAlive = 0x0008;
constexpr int kWsSoDontRoute = 0x0010;
constexpr int kWsSoBroadcast = 0x0020;
constexpr int kWsSoLinger = 0x0080;
constexpr int kWsSoOobInline = 0x0100;
// The complement of the linger option, -129 as an int, and not a bit of its own.
constexpr int kWsSoDontLinger = ~0x0080;
constexpr int kWsSoSndBuf = 0x1001;
constexpr int kWsSoRcvBuf = 0x1002;
constexpr int kWsSoSndTimeo = 0x1005;
constexpr int kWsSoRcvTimeo = 0x1006;
constexpr int kWsSoError = 0x1007;
constexpr int kWsSoType = 0x1008;
constexpr int kWsSoConnectTime = 0x700C;
constexpr int kWsTcpNoDelay = 0x0001;
constexpr long kWsFionRead = 0x4004667FL;
constexpr long kWsFionBio = 0x8004667EL;
constexpr int kWsMsgOob = 0x1, kWsMsgPeek = 0x2, kWsMsgDontRoute = 0x4;

// Successful WSAStartup calls not yet matched by WSACleanup. The socket calls below do not consult
// it.
std::atomic<int> g_startups{0};

// Values above INT32_MAX, INVALID_SOCKET among them, become -1. The host refuses that descriptor
// with EBADF, which is turned into WSAENOTSOCK.
int fd_of(SOCKET s) { return s > SOCKET(INT32_MAX) ? -1 : int(s); }

// Returns SOCKET_ERROR so that a caller can write return fail(...). Functions that answer a SOCKET
// or a pointer drop the result and return their own failure value.
int fail(int wsa_error)
{
  WSASetLastError(wsa_error);
  return SOCKET_ERROR;
}

int fail_errno(int host_errno) { return fail(detail::wsa_error_from_errno(host_errno)); }

// Translates bit by bit. A flag outside the three known ones, such as 0x8, sets ok to false, and
// the caller must then refuse the call instead of using the result.
int host_message_flags(int flags, bool* ok)
{
  *ok = (flags & ~(kWsMsgOob | kWsMsgPeek | kWsMsgDontRoute)) == 0;
  int host = 0;
  if (flags & kWsMsgOob)
    host |= MSG_OOB;
  if (flags & kWsMsgPeek)
    host |= MSG_PEEK;
  if (flags & kWsMsgDontRoute)
    host |= MSG_DONTROUTE;
  return host;
}

// The host's level and name for a plain int option, or false.
bool int_option(int level, int name, int* host_level, int* host_name)
{
  // The one TCP option that is translated. Other names at this level fall through to the level
  // check and are refused.
  if (level == kWsIpprotoTcp && name == kWsTcpNoDelay) {
    *host_level = IPPROTO_TCP;
    *host_name = TCP_NODELAY;
    return true;
  }
  if (level != kWsSolSocket)
    return false;
  *host_level = SOL_SOCKET;
  switch (name) {
  case kWsSoDebug:
    *host_name = SO_DEBUG;
    return true;
  case kWsSoAcceptConn:
    *host_name = SO_ACCEPTCONN;
    return true;
  case kWsSoReuseAddr:
    *host_name = SO_REUSEADDR;
    return true;
  case kWsSoKeepAlive:
    *host_name = SO_KEEPALIVE;
    return true;
  case kWsSoDontRoute:
    *host_name = SO_DONTROUTE;
    return true;
  case kWsSoBroadcast:
    *host_name = SO_BROADCAST;
    return true;
  case kWsSoOobInline:
    *host_name = SO_OOBINLINE;
    return true;
  case kWsSoSndBuf:
    *host_name = SO_SNDBUF;
    return true;
  case kWsSoRcvBuf:
    *host_name = SO_RCVBUF;
    return true;
  case kWsSoType:
    *host_name = SO_TYPE;
    return true;
  // Reached also by linger, timeouts, SO_ERROR and connect time: their values are not plain host
  // ints, so getsockopt and setsockopt deal with them before calling here.
  default:
    return false;
  }
}

uint64_t monotonic_ms()
{
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec) / 1000000;
}

// Asks the host instead of the table: getpeername succeeds when the socket has a peer and fails
// while a connect is still under way.
bool connected(int fd)
{
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  return ::getpeername(fd, reinterpret_cast<::sockaddr*>(&peer), &size) == 0;
}

int copy_out_address(const sockaddr_storage& address, socklen_t size, struct sockaddr* name, int* namelen)
{
  if (!name || !namelen || *namelen < int(sizeof(struct sockaddr)))
    return fail(WSAEFAULT);
  // Copies no more than the caller's buffer holds, while namelen receives the full size. A 16-byte
  // address in a 28-byte buffer copies 16 bytes and sets namelen to 16.
  int n = std::min<int>(*namelen, int(size));
  memcpy(name, &address, size_t(n));
  *namelen = int(size);
  return 0;
}

}  // namespace

// Several errno values may share one WinSock code, so the translation cannot be reversed.
// EWOULDBLOCK needs no case because on Linux it equals EAGAIN, and a value not listed becomes
// WSASYSCALLFAILURE.
int detail::wsa_error_from_errno(int error)
{
  switch (error) {
  case 0:
    return 0;
  case EINTR:
    return WSAEINTR;
  case EBADF:
    return WSAENOTSOCK;
  case EACCES:
  case EPERM:
    return WSAEACCES;
  case EFAULT:
    return WSAEFAULT;
  case EINVAL:
    return WSAEINVAL;
  case EMFILE:
  case ENFILE:
    return WSAEMFILE;
  case EAGAIN:
    return WSAEWOULDBLOCK;
  case EINPROGRESS:
    return WSAEINPROGRESS;
  case EALREADY:
    return WSAEALREADY;
  case ENOTSOCK:
    return WSAENOTSOCK;
  case EDESTADDRREQ:
    return WSAEDESTADDRREQ;
  case EMSGSIZE:
    return WSAEMSGSIZE;
  case EPROTOTYPE:
    return WSAEPROTOTYPE;
  case ENOPROTOOPT:
    return WSAENOPROTOOPT;
  case EPROTONOSUPPORT:
    return WSAEPROTONOSUPPORT;
  case ESOCKTNOSUPPORT:
    return WSAESOCKTNOSUPPORT;
  case EOPNOTSUPP:
    return WSAEOPNOTSUPP;
  case EPFNOSUPPORT:
    return WSAEPFNOSUPPORT;
  case EAFNOSUPPORT:
    return WSAEAFNOSUPPORT;
  case EADDRINUSE:
    return WSAEADDRINUSE;
  case EADDRNOTAVAIL:
    return WSAEADDRNOTAVAIL;
  case ENETDOWN:
    return WSAENETDOWN;
  case ENETUNREACH:
    return WSAENETUNREACH;
  case ENETRESET:
    return WSAENETRESET;
  case ECONNABORTED:
    return WSAECONNABORTED;
  case ECONNRESET:
  // The peer is gone in both cases. send() catches the other meaning of EPIPE, the program's own
  // shutdown, before it gets here.
  case EPIPE:
    return WSAECONNRESET;
  case ENOBUFS:
  case ENOMEM:
    return WSAENOBUFS;
  case EISCONN:
    return WSAEISCONN;
  case ENOTCONN:
    return WSAENOTCONN;
  case ESHUTDOWN:
    return WSAESHUTDOWN;
  case ETOOMANYREFS:
    return WSAETOOMANYREFS;
  case ETIMEDOUT:
    return WSAETIMEDOUT;
  case ECONNREFUSED:
    return WSAECONNREFUSED;
  case ELOOP:
    return WSAELOOP;
  case ENAMETOOLONG:
    return WSAENAMETOOLONG;
  case EHOSTDOWN:
    return WSAEHOSTDOWN;
  case EHOSTUNREACH:
    return WSAEHOSTUNREACH;
  default:
    return WSASYSCALLFAILURE;
  }
}

int WSAStartup(WORD wVersionRequested, WSAData* lpWSAData)
{
  // Errors are returned directly and not through WSASetLastError, unlike in the other calls.
  if (!lpWSAData)
    return WSAEFAULT;
  if (LOBYTE(wVersionRequested) < 1)
    return WSAVERNOTSUPPORTED;
  memset(lpWSAData, 0, sizeof *lpWSAData);
  WORD highest = MAKEWORD(2, 2);
  // The major version is in the low byte and the minor in the high byte. A request for 1.1 or 2.2
  // is granted as it is; 2.3 or 3.0 is answered with 2.2.
  bool above = LOBYTE(wVersionRequested) > 2 || (LOBYTE(wVersionRequested) == 2 && HIBYTE(wVersionRequested) > 2);
  lpWSAData->wVersion = above ? highest : wVersionRequested;
  lpWSAData->wHighVersion = highest;
  lpWSAData->iMaxSockets = 32767;
  lpWSAData->iMaxUdpDg = 65467;
  strcpy(lpWSAData->szDescription, "BSD sockets");
  strcpy(lpWSAData->szSystemStatus, "Running");
  ++g_startups;
  return 0;
}

int WSACleanup()
{
  int count = g_startups.load();
  // A failed exchange reloads count, and the loop stops at 0, so cleanups running at the same time
  // cannot push the counter below zero.
  while (count > 0 && !g_startups.compare_exchange_weak(count, count - 1)) {
  }
  if (count <= 0)
    return fail(WSANOTINITIALISED);
  return 0;
}

// WinSock's error and the Win32 last error are one value, so a Win32 call that sets its own error
// replaces the one stored here.
int WSAGetLastError() { return int(GetLastError()); }
void WSASetLastError(int iError) { SetLastError(DWORD(iError)); }

int __WSAFDIsSet(SOCKET s, fd_set* set)
{
  if (!set)
    return 0;
  for (u_int i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s)
      return 1;
  return 0;
}

SOCKET socket(int af, int type, int protocol)
{
  // AF_INET, SOCK_STREAM, SOCK_DGRAM and the IP protocol numbers have the same values here.
  if (type != SOCK_STREAM && type != SOCK_DGRAM) {
    // Raw sockets and other types are refused before the host is asked.
    fail(WSAESOCKTNOSUPPORT);
    return INVALID_SOCKET;
  }
  // SOCK_CLOEXEC keeps the descriptor from being inherited by programs this process executes.
  int fd = ::socket(af, type | SOCK_CLOEXEC, protocol);
  if (fd < 0) {
    fail_errno(errno);
    return INVALID_SOCKET;
  }
  detail::forget(fd);  // a stale entry of an earlier socket with this number
  return SOCKET(fd);
}

int closesocket(SOCKET s)
{
  int fd = fd_of(s);
  if (fd < 0 || fcntl(fd, F_GETFD) < 0)
    return fail(WSAENOTSOCK);
  // Must come before close: afterwards another thread could be given the same number, and this
  // would erase the new socket's entry. The epoll registration is also removed while the
  // descriptor is still open.
  detail::forget(fd);
  // Linux has released the descriptor even when close reports EINTR, so that counts as success and
  // close is not repeated.
  if (::close(fd) != 0 && errno != EINTR)
    return fail_errno(errno);
  return 0;
}

int bind(SOCKET s, const struct sockaddr* name, int namelen)
{
  if (!name || namelen < int(sizeof(struct sockaddr)))
    return fail(WSAEFAULT);
  if (::bind(fd_of(s), reinterpret_cast<const ::sockaddr*>(name), socklen_t(namelen)) != 0)
    return fail_errno(errno);
  return 0;
}

int connect(SOCKET s, const struct sockaddr* name, int namelen)
{
  int fd = fd_of(s);
  if (!name || namelen < int(sizeof(struct sockaddr)))
    return fail(WSAEFAULT);
  int result;
  // An interrupted connect is repeated on a blocking socket. On a non-blocking one EINTR leaves
  // the loop and is treated below as a connect in progress.
  do
    result = ::connect(fd, reinterpret_cast<const ::sockaddr*>(name), socklen_t(namelen));
  while (result != 0 && errno == EINTR && !(fcntl(fd, F_GETFL) & O_NONBLOCK));
  if (result == 0) {
    detail::connect_done(fd);
    return 0;
  }
  // Saved at once, since the calls that follow may change errno.
  int error = errno;
  if (error == EINPROGRESS || error == EINTR) {
    // WinSock's non-blocking connect answers "would block" and finishes in the background.
    detail::connect_started(fd);
    // Set directly because the errno table would turn EINPROGRESS into WSAEINPROGRESS, which is
    // not what WinSock programs test for here.
    return fail(WSAEWOULDBLOCK);
  }
  return fail_errno(error);
}

int listen(SOCKET s, int backlog)
{
  int fd = fd_of(s);
  // A negative backlog is passed on as 0.
  if (::listen(fd, backlog < 0 ? 0 : backlog) != 0)
    return fail_errno(errno);
  detail::listening(fd);
  return 0;
}

SOCKET accept(SOCKET s, struct sockaddr* addr, int* addrlen)
{
  int fd = fd_of(s);
  // Checked before accepting, so that a bad address buffer does not cost a pending connection.
  if (addr && (!addrlen || *addrlen < int(sizeof(struct sockaddr)))) {
    fail(WSAEFAULT);
    return INVALID_SOCKET;
  }
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  int client;
  do
    client = ::accept4(fd, reinterpret_cast<::sockaddr*>(&peer), &size, SOCK_CLOEXEC);
  while (client < 0 && errno == EINTR);
  int error = errno;
  // The host may hand out a number that still has an old entry. It has to go before accepted()
  // makes the new one, or the new socket would inherit old flags and errors.
  if (client >= 0)
    detail::forget(client);
  // Called on failure too, with client below 0, because any accept re-enables FD_ACCEPT on the
  // listening socket.
  detail::accepted(fd, client);
  if (client < 0) {
    fail_errno(error);
    return INVALID_SOCKET;
  }
  if (addr) {
    int n = std::min<int>(*addrlen, int(size));
    memcpy(addr, &peer, size_t(n));
    *addrlen = int(size);
  }
  return SOCKET(client);
}

int send(SOCKET s, const char* buf, int len, int flags)
{
  int fd = fd_of(s);
  bool ok;
  int host_flags = host_message_flags(flags, &ok);
  // Unknown flags and a negative length give WSAEINVAL, a missing buffer WSAEFAULT. A null buffer
  // is accepted when the length is 0.
  if (!ok || len < 0 || (len > 0 && !buf))
    return fail(len < 0 || !ok ? WSAEINVAL : WSAEFAULT);
  // The poller may already have taken this error out of the socket, in which case the host would
  // no longer report it on its own.
  if (int reset = detail::reset_error(fd))
    return fail_errno(reset);
  ssize_t n;
  // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE, which ends the
  // process by default, instead of returning EPIPE.
  do
    n = ::send(fd, buf, size_t(len), host_flags | MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  if (n >= 0)
    return int(n);
  int error = errno;
  if (error == EAGAIN || error == EWOULDBLOCK) {
    // Turns write_on back on, so a selected socket gets an FD_WRITE when there is room again.
    detail::send_would_block(fd);
    return fail(WSAEWOULDBLOCK);
  }
  // EPIPE has two causes. If this program shut down sending, the answer is WSAESHUTDOWN; otherwise
  // the table gives WSAECONNRESET.
  if (error == EPIPE && detail::send_is_shut_down(fd))
    return fail(WSAESHUTDOWN);
  return fail_errno(error);
}

int recv(SOCKET s, char* buf, int len, int flags)
{
  int fd = fd_of(s);
  bool ok;
  int host_flags = host_message_flags(flags, &ok);
  if (!ok || len < 0 || (len > 0 && !buf))
    return fail(len < 0 || !ok ? WSAEINVAL : WSAEFAULT);
  ssize_t n;
  do
    n = ::recv(fd, buf, size_t(len), host_flags);
  while (n < 0 && errno == EINTR);
  int error = n < 0 ? errno : 0;
  // Runs whether or not the read worked, since the attempt itself re-enables FD_READ. It also
  // stores a reset, which the check below then reads back.
  detail::after_recv(fd, error);
  // A reset that the poller took from the socket still fails the reads after it.
  if (n <= 0 && len > 0)
    if (int reset = detail::reset_error(fd))
      return fail_errno(reset);
  // Data that arrived is handed over even when a reset is stored. The reset replaces only an error
  // or a 0 that would look like an orderly close.
  if (n >= 0)
    return int(n);
  if (error == EAGAIN || error == EWOULDBLOCK)
    return fail(WSAEWOULDBLOCK);
  return fail_errno(error);
}

int sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen)
{
  // Without a destination this is a plain send, with its handling of resets and of a full buffer.
  if (!to)
    return send(s, buf, len, flags);
  bool ok;
  int host_flags = host_message_flags(flags, &ok);
  if (!ok || len < 0 || tolen < int(sizeof(struct sockaddr)))
    return fail(!ok || len < 0 ? WSAEINVAL : WSAEFAULT);
  ssize_t n = ::sendto(fd_of(s), buf, size_t(len), host_flags | MSG_NOSIGNAL, reinterpret_cast<const ::sockaddr*>(to),
                       socklen_t(tolen));
  if (n < 0)
    return fail_errno(errno);
  return int(n);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen)
{
  if (!from)
    return recv(s, buf, len, flags);
  bool ok;
  int host_flags = host_message_flags(flags, &ok);
  // fromlen is checked before the read, so copy_out_address() cannot fail once the datagram has
  // been taken from the socket.
  if (!ok || len < 0 || !fromlen || *fromlen < int(sizeof(struct sockaddr)))
    return fail(!ok || len < 0 ? WSAEINVAL : WSAEFAULT);
  sockaddr_storage peer{};
  socklen_t size = sizeof peer;
  ssize_t n = ::recvfrom(fd_of(s), buf, size_t(len), host_flags, reinterpret_cast<::sockaddr*>(&peer), &size);
  // Kept before after_recv(), whose system calls may overwrite errno.
  int error = errno;
  detail::after_recv(fd_of(s), n < 0 ? error : 0);
  if (n < 0)
    return fail_errno(error);
  copy_out_address(peer, size, from, fromlen);
  return int(n);
}

int shutdown(SOCKET s, int how)
{
  int fd = fd_of(s);
  // 0, 1 and 2 close receiving, sending and both; the host uses the same numbers.
  if (how < 0 || how > 2)
    return fail(WSAEINVAL);
  if (::shutdown(fd, how) != 0)
    return fail_errno(errno);
  // Remembered for 1 and 2, so that send() can tell the program's own shutdown from a lost peer.
  if (how != 0)
    detail::send_shut_down(fd);
  return 0;
}

int ioctlsocket(SOCKET s, long cmd, ULONG* argp)
{
  int fd = fd_of(s);
  if (!argp)
    return fail(WSAEFAULT);
  if (fcntl(fd, F_GETFD) < 0)
    return fail(WSAENOTSOCK);
  // With a 64-bit long the command can arrive as 0x8004667E or sign-extended as -2147195266,
  // depending on how the caller stored it. The host's own FIONBIO is taken as well.
  if (cmd == kWsFionBio || cmd == long(int32_t(kWsFionBio)) || cmd == long(FIONBIO)) {
    int flags = fcntl(fd, F_GETFL);
    if (*argp == 0) {
      // A selected socket stays non-blocking, as WinSock insists.
      if (detail::is_async(fd))
        return fail(WSAEINVAL);
      flags &= ~O_NONBLOCK;
    } else {
      flags |= O_NONBLOCK;
    }
    if (fcntl(fd, F_SETFL, flags) != 0)
      return fail_errno(errno);
    return 0;
  }
  // Answers the bytes that can be read now, the same count evaluate() uses to decide on FD_READ.
  if (cmd == kWsFionRead || cmd == long(FIONREAD)) {
    int available = 0;
    if (ioctl(fd, FIONREAD, &available) != 0)
      return fail_errno(errno);
    *argp = ULONG(available < 0 ? 0 : available);
    return 0;
  }
  return fail(WSAEINVAL);
}

int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
{
  int fd = fd_of(s);
  if (!optval || !optlen)
    return fail(WSAEFAULT);
  if (fcntl(fd, F_GETFD) < 0)
    return fail(WSAENOTSOCK);
  // Shared ending for int-sized answers: refuses a buffer under four bytes, otherwise copies the
  // value and sets optlen to 4. memcpy is used because optval need not be aligned.
  auto put_int = [&](int value) {
    if (*optlen < int(sizeof(int)))
      return fail(WSAEFAULT);
    memcpy(optval, &value, sizeof value);
    *optlen = sizeof(int);
    return 0;
  };
  if (level == kWsSolSocket) {
    switch (optname) {
    case kWsSoError: {
      // The kept connect error comes first, because the host's SO_ERROR was emptied when the
      // failure was noticed. Either way the program gets a WinSock code, and reading clears the
      // error.
      int error = detail::take_connect_error(fd);
      if (error < 0) {
        error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
      }
      return put_int(detail::wsa_error_from_errno(error));
    }
    case kWsSoLinger:
    case kWsSoDontLinger: {
      ::linger host{};
      socklen_t size = sizeof host;
      if (::getsockopt(fd, SOL_SOCKET, SO_LINGER, &host, &size) != 0)
        return fail_errno(errno);
      // The two options are opposites on one host setting: with linger on, this one reads 0, and
      // with linger off it reads 1.
      if (optname == kWsSoDontLinger)
        return put_int(host.l_onoff ? 0 : 1);
      if (*optlen < int(sizeof(struct linger)))
        return fail(WSAEFAULT);
      // WinSock's linger has two 16-bit fields where the host's has two ints, so the values are
      // converted one by one instead of copying the struct.
      struct linger value {
        USHORT(host.l_onoff ? 1 : 0), USHORT(host.l_linger)
      };
      memcpy(optval, &value, sizeof value);
      *optlen = sizeof value;
      return 0;
    }
    case kWsSoRcvTimeo:
    case kWsSoSndTimeo: {
      ::timeval host{};
      socklen_t size = sizeof host;
      if (::getsockopt(fd, SOL_SOCKET, optname == kWsSoRcvTimeo ? SO_RCVTIMEO : SO_SNDTIMEO, &host, &size) != 0)
        return fail_errno(errno);
      // The host keeps seconds and microseconds, WinSock milliseconds: 1 s and 500000 µs give
      // 1500.
      return put_int(int(host.tv_sec * 1000 + host.tv_usec / 1000));
    }
    case kWsSoConnectTime: {
      // Seconds since the connect; 0xFFFFFFFF for a socket that is not connected.
      DWORD seconds = 0xFFFFFFFF;
      if (connected(fd)) {
        uint64_t since = detail::connected_at(fd);
        // A connected socket whose connect time the table does not know reads as 0 seconds.
        seconds = since ? DWORD((monotonic_ms() - since) / 1000) : 0;
      }
      return put_int(int(seconds));
    }
    default:
      break;
    }
  }
  int host_level, host_name;
  // An unknown option at a known level gives WSAENOPROTOOPT, an unknown level WSAEINVAL.
  if (!int_option(level, optname, &host_level, &host_name))
    return fail(level == kWsSolSocket || level == kWsIpprotoTcp ? WSAENOPROTOOPT : WSAEINVAL);
  int value = 0;
  socklen_t size = sizeof value;
  if (::getsockopt(fd, host_level, host_name, &value, &size) != 0)
    return fail_errno(errno);
  if (host_level == SOL_SOCKET && host_name == SO_TYPE)
    value = value == SOCK_DGRAM ? 2 : 1;
  return put_int(value);
}

int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
{
  int fd = fd_of(s);
  if (!optval || optlen <= 0)
    return fail(WSAEFAULT);
  if (fcntl(fd, F_GETFD) < 0)
    return fail(WSAENOTSOCK);
  // Flags may come as one byte or as a BOOL.
  auto get_int = [&]() {
    int value = 0;
    // A length of one to three bytes uses just the first byte; from four bytes on, a whole int is
    // read. optlen is at least 1 here, so that byte exists.
    if (optlen >= int(sizeof(int)))
      memcpy(&value, optval, sizeof value);
    else
      value = static_cast<unsigned char>(optval[0]);
    return value;
  };
  if (level == kWsSolSocket) {
    switch (optname) {
    case kWsSoLinger: {
      if (optlen < int(sizeof(struct linger)))
        return fail(WSAEFAULT);
      struct linger value;
      memcpy(&value, optval, sizeof value);
      ::linger host{value.l_onoff ? 1 : 0, value.l_linger};
      if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &host, sizeof host) != 0)
        return fail_errno(errno);
      return 0;
    }
    case kWsSoDontLinger: {
      ::linger host{get_int() ? 0 : 1, 0};
      // A nonzero value switches lingering off. Zero changes nothing, because it does not say how
      // long to linger.
      if (!host.l_onoff) {
        if (::setsockopt(fd, SOL_SOCKET, SO_LINGER, &host, sizeof host) != 0)
          return fail_errno(errno);
      }
      return 0;
    }
    case kWsSoRcvTimeo:
    case kWsSoSndTimeo: {
      // Milliseconds are split for the host: 2500 becomes 2 s and 500000 µs. 0 gives a zero
      // timeval, which the host takes as no timeout.
      int ms = get_int();
      ::timeval host{ms / 1000, (ms % 1000) * 1000};
      if (::setsockopt(fd, SOL_SOCKET, optname == kWsSoRcvTimeo ? SO_RCVTIMEO : SO_SNDTIMEO, &host, sizeof host) != 0)
        return fail_errno(errno);
      return 0;
    }
    // These can be read but not set. int_option() would accept two of them, so they are stopped
    // here.
    case kWsSoError:
    case kWsSoType:
    case kWsSoAcceptConn:
    case kWsSoConnectTime:
      return fail(WSAENOPROTOOPT);
    default:
      break;
    }
  }
  int host_level, host_name;
  if (!int_option(level, optname, &host_level, &host_name))
    return fail(level == kWsSolSocket || level == kWsIpprotoTcp ? WSAENOPROTOOPT : WSAEINVAL);
  int value = get_int();
  if (::setsockopt(fd, host_level, host_name, &value, sizeof value) != 0)
    return fail_errno(errno);
  return 0;
}

int getpeername(SOCKET s, struct sockaddr* name, int* namelen)
{
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  // The host is asked first, so an unconnected socket reports that error even when the caller's
  // buffer is unusable too.
  if (::getpeername(fd_of(s), reinterpret_cast<::sockaddr*>(&address), &size) != 0)
    return fail_errno(errno);
  return copy_out_address(address, size, name, namelen);
}

int getsockname(SOCKET s, struct sockaddr* name, int* namelen)
{
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  if (::getsockname(fd_of(s), reinterpret_cast<::sockaddr*>(&address), &size) != 0)
    return fail_errno(errno);
  return copy_out_address(address, size, name, namelen);
}

int select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const struct ::timeval* timeout)
{
  // One pollfd per descriptor, with the events of the three sets merged: a socket in both readfds
  // and writefds waits for POLLIN | POLLOUT. The first parameter is ignored.
  std::vector<pollfd> polls;
  auto add = [&](fd_set* set, short events) {
    if (!set)
      return;
    for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
      int fd = fd_of(set->fd_array[i]);
      auto it = std::find_if(polls.begin(), polls.end(), [fd](const pollfd& p) { return p.fd == fd; });
      if (it == polls.end())
        polls.push_back({fd, events, 0});
      else
        it->events |= events;
    }
  };
  add(readfds, POLLIN);
  add(writefds, POLLOUT);
  add(exceptfds, POLLPRI);
  // With no socket in any set the call fails at once, even with a timeout, so it cannot serve as a
  // sleep.
  if (polls.empty())
    return fail(WSAEINVAL);
  // poll skips negative descriptors and flags closed ones in revents, so bad sockets are sorted
  // out here to make the whole call fail.
  for (auto& p : polls)
    if (p.fd < 0 || fcntl(p.fd, F_GETFD) < 0)
      return fail(WSAENOTSOCK);
  int wait_ms = -1;
  if (timeout) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0)
      return fail(WSAEINVAL);
    // Rounds microseconds up, so a short wait does not turn into none: 1 µs becomes 1 ms, 1500 µs
    // become 2 ms, and 0 stays 0. The line below caps the result at INT32_MAX.
    long long ms = (long long)timeout->tv_sec * 1000 + (timeout->tv_usec + 999) / 1000;
    wait_ms = ms > INT32_MAX ? INT32_MAX : int(ms);
  }
  // A fixed end time keeps the total wait right when the loop goes round again after EINTR or
  // after readiness that does not count. It is not used when wait_ms is -1.
  uint64_t deadline = monotonic_ms() + uint64_t(wait_ms < 0 ? 0 : wait_ms);
  std::vector<short> readable(polls.size()), writable(polls.size()), failed(polls.size());
  for (;;) {
    for (auto& p : polls)
      p.revents = 0;
    int left = wait_ms < 0 ? -1 : int(std::max<int64_t>(0, int64_t(deadline) - int64_t(monotonic_ms())));
    int n = poll(polls.data(), polls.size(), left);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return fail_errno(errno);
    int count = 0;
    for (size_t i = 0; i < polls.size(); ++i) {
      short r = polls[i].revents;
      // A hangup or error counts as readable because recv would return at once instead of
      // blocking.
      readable[i] = (polls[i].events & POLLIN) && (r & (POLLIN | POLLHUP | POLLERR));
      writable[i] = false;
      failed[i] = (polls[i].events & POLLPRI) && (r & POLLPRI);
      // POLLERR and POLLHUP arrive unasked, so a finished connect is noticed even for a socket
      // that is in readfds alone.
      if (r & (POLLOUT | POLLERR | POLLHUP)) {
        // WinSock: a finished connect makes the socket writable, a failed one an exception.
        int outcome = detail::finish_connect(polls[i].fd);
        // A positive outcome is a failed connect, shown in exceptfds if the socket was listed
        // there. Both 0 and -1 go on to the writable test, which also requires a peer.
        if (outcome > 0)
          failed[i] = failed[i] || (polls[i].events & POLLPRI);
        else if ((polls[i].events & POLLOUT) && (r & POLLOUT) && connected(polls[i].fd))
          writable[i] = true;
      }
      // Counts per set: a socket that is both readable and writable adds 2.
      count += readable[i] + writable[i] + failed[i];
    }
    // The caller's sets are rewritten only past this point, so an error return leaves them as they
    // were. On a timeout count is 0 and the sets come back empty.
    if (count > 0 || (wait_ms >= 0 && monotonic_ms() >= deadline)) {
      auto keep = [&](fd_set* set, std::vector<short>& ready) {
        if (!set)
          return;
        fd_set kept{};
        for (u_int i = 0; i < set->fd_count && i < FD_SETSIZE; ++i) {
          int fd = fd_of(set->fd_array[i]);
          for (size_t j = 0; j < polls.size(); ++j)
            if (polls[j].fd == fd && ready[j])
              fd_set_add(set->fd_array[i], &kept);
        }
        *set = kept;
      };
      keep(readfds, readable);
      keep(writefds, writable);
      keep(exceptfds, failed);
      return count;
    }
    // Only conditions WinSock does not count (an unconnected socket's POLLOUT): wait a little.
    if (n > 0)
      usleep(1000);
  }
}

struct hostent* gethostbyname(const char* name)
{
  // Holds the hostent and all it points to, one per thread. A result stays valid until the same
  // thread's next lookup gets as far as filling it, and the caller must not free it.
  struct Storage {
    struct hostent entry;
    char name[256];
    char* aliases[1];
    // One more than the 16 addresses, so the list still ends in a null pointer when it is full.
    char* addresses[17];
    struct in_addr values[16];
  };
  thread_local Storage storage;
  char local[256];
  if (!name) {
    if (::gethostname(local, sizeof local) != 0) {
      fail(WSANO_RECOVERY);
      return nullptr;
    }
    // A host name cut to the buffer size may come back without its terminator.
    local[sizeof local - 1] = 0;
    name = local;
  }
  // 255 characters plus the terminator is what the name field holds.
  if (strlen(name) > 255) {
    fail(WSAEFAULT);
    return nullptr;
  }
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing each address once per type.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* found = nullptr;
  int result = getaddrinfo(name, nullptr, &hints, &found);
  if (result != 0) {
    switch (result) {
    case EAI_AGAIN:
      fail(WSATRY_AGAIN);
      break;
    case EAI_FAIL:
      fail(WSANO_RECOVERY);
      break;
#ifdef EAI_NODATA
    case EAI_NODATA:
      fail(WSANO_DATA);
      break;
#endif
    default:
      fail(WSAHOST_NOT_FOUND);
      break;
    }
    return nullptr;
  }
  Storage& s = storage;
  // The clearing supplies the null pointers that end both lists; the alias list stays empty.
  memset(&s, 0, sizeof s);
  const char* canonical = found->ai_canonname ? found->ai_canonname : name;
  snprintf(s.name, sizeof s.name, "%s", canonical);
  int count = 0;
  for (addrinfo* a = found; a && count < 16; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(::sockaddr_in))
      continue;
    ::sockaddr_in address;
    memcpy(&address, a->ai_addr, sizeof address);
    // An address that is already stored is skipped, so repeated entries do not use up the 16
    // places.
    bool seen = false;
    for (int i = 0; i < count; ++i)
      seen = seen || s.values[i].S_un.S_addr == address.sin_addr.s_addr;
    if (seen)
      continue;
    // Stays in network byte order, which is how a hostent carries its addresses.
    s.values[count].S_un.S_addr = address.sin_addr.s_addr;
    s.addresses[count] = reinterpret_cast<char*>(&s.values[count]);
    ++count;
  }
  freeaddrinfo(found);
  if (count == 0) {
    fail(WSANO_DATA);
    return nullptr;
  }
  s.entry.h_name = s.name;
  s.entry.h_aliases = s.aliases;
  s.entry.h_addrtype = AF_INET;
  s.entry.h_length = 4;
  s.entry.h_addr_list = s.addresses;
  return &s.entry;
}

ULONG inet_addr(const char* cp)
{
  // a.b.c.d, a.b.c, a.b or a; each part decimal, octal (leading 0) or hex (0x); the last part
  // fills the bytes that remain. Anything else is INADDR_NONE.
  if (!cp || !*cp)
    return INADDR_NONE;
  uint64_t parts[4];
  int count = 0;
  const char* p = cp;
  for (;;) {
    // Each part must begin with a digit. This refuses a leading space, an empty part as in 1..2, a
    // dot at the end, and a fifth part.
    if (count == 4 || !((*p >= '0' && *p <= '9')))
      return INADDR_NONE;
    uint64_t value = 0;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
      base = 16;
      p += 2;
      if (!isxdigit(static_cast<unsigned char>(*p)))
        return INADDR_NONE;
    } else if (p[0] == '0') {
      // A lone 0 is octal too and gives 0. In 08 the digit 8 fails the base check below, so the
      // whole text is refused.
      base = 8;
    }
    while (*p) {
      int digit;
      if (*p >= '0' && *p <= '9')
        digit = *p - '0';
      else if (base == 16 && isxdigit(static_cast<unsigned char>(*p)))
        digit = (*p | 0x20) - 'a' + 10;
      else
        break;
      if (digit >= base)
        return INADDR_NONE;
      value = value * base + digit;
      // Tested after each digit, so value stays small enough that the next multiplication by 16 at
      // most cannot overflow 64 bits.
      if (value > 0xFFFFFFFFull)
        return INADDR_NONE;
      ++p;
    }
    parts[count++] = value;
    if (*p == '.') {
      ++p;
      continue;
    }
    if (*p)
      return INADDR_NONE;
    break;
  }
  uint64_t address = 0;
  // Parts before the last fill one byte each from the top: the first is shifted by 24, the second
  // by 16, the third by 8.
  for (int i = 0; i < count - 1; ++i) {
    if (parts[i] > 0xFF)
      return INADDR_NONE;
    address |= parts[i] << (24 - 8 * i);
  }
  // The last part may fill what is left: with two parts 8 * 3 = 24 bits, up to 0xFFFFFF; with four
  // parts 8 bits, up to 0xFF. So 10.258 is 10.0.1.2.
  uint64_t last_limit = count == 1 ? 0xFFFFFFFFull : (1ull << (8 * (5 - count))) - 1;
  if (parts[count - 1] > last_limit)
    return INADDR_NONE;
  address |= parts[count - 1];
  return htonl(ULONG(address));
}

char* inet_ntoa(struct in_addr in)
{
  thread_local char text[16];
  const auto& b = in.S_un.S_un_b;
  snprintf(text, sizeof text, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
  return text;
}

int gethostname(char* name, int namelen)
{
  if (!name || namelen <= 0)
    return fail(WSAEFAULT);
  char local[256];
  if (::gethostname(local, sizeof local) != 0)
    return fail_errno(errno);
  local[sizeof local - 1] = 0;
  // The terminator needs room as well: a name of 10 characters needs namelen 11. A name that does
  // not fit is refused, not cut short.
  if (int(strlen(local)) >= namelen)
    return fail(WSAEFAULT);
  strcpy(name, local);
  return 0;
}

int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent)
{
  int fd = fd_of(s);
  if (fd < 0)
    return fail(WSAENOTSOCK);
  // async_select() returns its error without setting it, so it is stored as the last error here.
  int error = detail::async_select(fd, hWnd, wMsg, lEvent);
  if (error)
    return fail(error);
  return 0;
}

}  // namespace winsock
