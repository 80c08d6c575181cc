// Windows Sockets 1.1 on the host's BSD sockets: WinSock names, types, constants and error
// codes, and WSAAsyncSelect.
//
// How the names coexist with the host's: everything is declared in namespace winsock and
// brought into the global namespace with using-declarations, so code that includes this header
// calls WinSock's socket(), send() and select() unqualified, while other translation units keep
// the host's functions (the symbols differ). A translation unit that includes this header must
// not also include the host's socket headers (<sys/socket.h>, <netinet/in.h>, <arpa/inet.h>,
// <netdb.h>): both would declare socket(int, int, int). The host's <sys/select.h> comes in with
// almost every C++ header; its FD_* macros are replaced here and fd_set names WinSock's array
// form (a count and an array of sockets), through a macro.
//
// A SOCKET is the host's file descriptor as an unsigned number; INVALID_SOCKET is ~0. Sends
// never raise SIGPIPE. WSAGetLastError is GetLastError: one per-thread value, as on Windows.
// WSAStartup is counted but not required.
//
// The module's own sources define VRAK_WINSOCK_IMPLEMENTATION: they see only namespace winsock
// and the constants that do not clash with the host's, and include the host's headers after.
#pragma once

#include <sys/select.h>
#include <sys/time.h>
#include <sys/types.h>

#include "win/base.h"
#include "win/user.h"

namespace winsock {

typedef UINT_PTR SOCKET;
typedef unsigned short u_short_ws;

#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#undef FD_SETSIZE
#undef FD_SET
#undef FD_CLR
#undef FD_ISSET
#undef FD_ZERO
#define FD_SETSIZE 64

struct fd_set {
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
};

inline void fd_set_add(SOCKET s, fd_set* set)
{
  for (u_int i = 0; i < set->fd_count; ++i)
    if (set->fd_array[i] == s)
      return;
  if (set->fd_count < FD_SETSIZE)
    set->fd_array[set->fd_count++] = s;
}
inline void fd_set_remove(SOCKET s, fd_set* set)
{
  for (u_int i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] == s) {
      for (; i + 1 < set->fd_count; ++i)
        set->fd_array[i] = set->fd_array[i + 1];
      --set->fd_count;
      return;
    }
  }
}
int __WSAFDIsSet(SOCKET s, fd_set* set);

struct in_addr {
  union {
    struct {
      UCHAR s_b1, s_b2, s_b3, s_b4;
    } S_un_b;
    struct {
      USHORT s_w1, s_w2;
    } S_un_w;
    ULONG S_addr;
  } S_un;
};

struct sockaddr {
  USHORT sa_family;
  CHAR sa_data[14];
};

struct sockaddr_in {
  SHORT sin_family;
  USHORT sin_port;
  struct in_addr sin_addr;
  CHAR sin_zero[8];
};
static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr) == 16);

struct hostent {
  char* h_name;
  char** h_aliases;
  short h_addrtype;
  short h_length;
  char** h_addr_list;
};

struct linger {
  USHORT l_onoff;
  USHORT l_linger;
};

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
};

int WSAStartup(WORD wVersionRequested, WSAData* lpWSAData);
int WSACleanup();
int WSAGetLastError();
void WSASetLastError(int iError);

SOCKET socket(int af, int type, int protocol);
int closesocket(SOCKET s);
int bind(SOCKET s, const struct sockaddr* name, int namelen);
int connect(SOCKET s, const struct sockaddr* name, int namelen);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, struct sockaddr* addr, int* addrlen);
int send(SOCKET s, const char* buf, int len, int flags);
int recv(SOCKET s, char* buf, int len, int flags);
int sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen);
int recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen);
int shutdown(SOCKET s, int how);
int ioctlsocket(SOCKET s, long cmd, ULONG* argp);
int getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int getpeername(SOCKET s, struct sockaddr* name, int* namelen);
int getsockname(SOCKET s, struct sockaddr* name, int* namelen);
// The array form: the sets keep only the sockets that are ready. timeout NULL waits for ever.
// A socket whose non-blocking connect failed is reported in exceptfds, as WinSock does.
int select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const struct ::timeval* timeout);

// The hostent lives in storage of the calling thread until its next call.
struct hostent* gethostbyname(const char* name);
ULONG inet_addr(const char* cp);
// The text lives in storage of the calling thread until its next call.
char* inet_ntoa(struct in_addr in);
int gethostname(char* name, int namelen);

inline USHORT htons(USHORT v) { return USHORT((v >> 8) | (v << 8)); }
inline USHORT ntohs(USHORT v) { return htons(v); }
inline ULONG htonl(ULONG v) { return __builtin_bswap32(v); }
inline ULONG ntohl(ULONG v) { return __builtin_bswap32(v); }

// Makes the socket non-blocking and posts `wMsg` to `hWnd` (a window of this process) with
// wParam = the socket and lParam = WSAMAKESELECTREPLY(event, error) when an event of lEvent
// happens, re-enabled as WinSock does: FD_READ again after each recv while data remain,
// FD_WRITE once after a connect or accept and then only after a send would block, FD_ACCEPT
// after each accept, FD_CONNECT once, FD_CLOSE once (0 for an orderly close, after the data
// have been read; WSAECONNRESET for a reset). A second call moves the socket to the new window
// and message and posts at once what is due (waiting data, a connected socket's FD_WRITE);
// lEvent 0 stops the messages.
int WSAAsyncSelect(SOCKET s, HWND hWnd, UINT wMsg, long lEvent);

}  // namespace winsock

#ifndef VRAK_WINSOCK_IMPLEMENTATION
#define s_addr S_un.S_addr
#define h_addr h_addr_list[0]

using winsock::SOCKET;
typedef struct winsock::fd_set winsock_fd_set;
#define fd_set winsock_fd_set
typedef winsock_fd_set FD_SET, *PFD_SET, *LPFD_SET;
using winsock::__WSAFDIsSet;
#define FD_SET(fd, set) winsock::fd_set_add((SOCKET)(fd), (set))
#define FD_CLR(fd, set) winsock::fd_set_remove((SOCKET)(fd), (set))
#define FD_ISSET(fd, set) winsock::__WSAFDIsSet((SOCKET)(fd), (set))
#define FD_ZERO(set) (((set)->fd_count) = 0)

using winsock::hostent;
using winsock::in_addr;
using winsock::linger;
using winsock::sockaddr;
using winsock::sockaddr_in;
using winsock::WSAData;
typedef winsock::WSAData WSADATA, *LPWSADATA;
typedef struct winsock::sockaddr SOCKADDR, *PSOCKADDR, *LPSOCKADDR;
typedef struct winsock::sockaddr_in SOCKADDR_IN, *PSOCKADDR_IN, *LPSOCKADDR_IN;
typedef struct winsock::in_addr IN_ADDR, *PIN_ADDR, *LPIN_ADDR;
typedef struct winsock::hostent HOSTENT, *PHOSTENT, *LPHOSTENT;
typedef struct winsock::linger LINGER, *PLINGER, *LPLINGER;
typedef struct ::timeval TIMEVAL, *PTIMEVAL, *LPTIMEVAL;

using winsock::accept;
using winsock::bind;
using winsock::closesocket;
using winsock::connect;
using winsock::gethostbyname;
using winsock::gethostname;
using winsock::getpeername;
using winsock::getsockname;
using winsock::getsockopt;
using winsock::htonl;
using winsock::htons;
using winsock::inet_addr;
using winsock::inet_ntoa;
using winsock::ioctlsocket;
using winsock::listen;
using winsock::ntohl;
using winsock::ntohs;
using winsock::recv;
using winsock::recvfrom;
using winsock::select;
using winsock::send;
using winsock::sendto;
using winsock::setsockopt;
using winsock::shutdown;
using winsock::socket;
using winsock::WSAAsyncSelect;
using winsock::WSACleanup;
using winsock::WSAGetLastError;
using winsock::WSASetLastError;
using winsock::WSAStartup;

// ---- Constants (WinSock's values; the functions translate them) ---------------------------
#define AF_UNSPEC 0
#define AF_INET 2
#define PF_INET AF_INET
#define SOCK_STREAM 1
#define SOCK_DGRAM 2
#define IPPROTO_IP 0
#define IPPROTO_TCP 6
#define IPPROTO_UDP 17
#define INADDR_ANY ((ULONG)0x00000000)
#define INADDR_LOOPBACK ((ULONG)0x7f000001)
#define INADDR_BROADCAST ((ULONG)0xffffffff)
#define INADDR_NONE 0xffffffff
#define SOMAXCONN 0x7fffffff

#define MSG_OOB 0x1
#define MSG_PEEK 0x2
#define MSG_DONTROUTE 0x4

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

#define SOL_SOCKET 0xffff
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
#define SO_DONTLINGER ((int)(~SO_LINGER))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008
// Seconds since the connect, 0xFFFFFFFF while not connected.
#define SO_CONNECT_TIME 0x700C
#define TCP_NODELAY 0x0001

#define FIONREAD 0x4004667FL
#define FIONBIO ((long)0x8004667EL)
#endif  // VRAK_WINSOCK_IMPLEMENTATION

#define FD_READ 0x01
#define FD_WRITE 0x02
#define FD_OOB 0x04
#define FD_ACCEPT 0x08
#define FD_CONNECT 0x10
#define FD_CLOSE 0x20
#define FD_ALL_EVENTS (FD_READ | FD_WRITE | FD_OOB | FD_ACCEPT | FD_CONNECT | FD_CLOSE)

#define WSAMAKESELECTREPLY(event, error) ((LONG)MAKELONG(event, error))
#define WSAGETSELECTEVENT(lParam) LOWORD(lParam)
#define WSAGETSELECTERROR(lParam) HIWORD(lParam)

#define WSABASEERR 10000
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEDISCON 10101
#define WSASYSCALLFAILURE 10107
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004
