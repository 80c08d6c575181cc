/*
 * Turns WinSock's window messages into calls on socket objects. Each thread that attaches a socket
 * gets one message-only window and a map from handle to object; AsyncSelect directs a socket's
 * events to that window, whose procedure finds the object and calls the matching handler. The
 * thread must therefore pump messages, and a socket has to be attached, used and closed on one
 * thread, since window and map are thread-local. AfxSocketInit has to succeed before any of this.
 * Failures answer FALSE, with the reason left in WSAGetLastError.
 */
#include "afx/CAsyncSocket.h"

#include <cstring>
#include <mutex>

#include "afx/CMap.h"
#include "win/kernel.h"
#include "win/user.h"

IMPLEMENT_DYNAMIC(CAsyncSocket, CObject)

BOOL AfxSocketInit(WSADATA* lpwsaData)
{
  // WSAStartup needs a record to fill even when the caller passes NULL, and the caller's record
  // stays untouched on failure.
  WSADATA data;
  if (WSAStartup(MAKEWORD(1, 1), &data) != 0)
    return FALSE;
  if (lpwsaData)
    *lpwsaData = data;
  return TRUE;
}

namespace {

// The notification message of the per-thread socket windows.
constexpr UINT kSocketNotify = 0x0373;
constexpr const char* kWindowClass = "VrakAsyncSocketWindow";

// One per thread that owns asynchronous sockets: its window and the sockets selected onto it.
// The window stays until the thread ends, when the window layer takes it with the thread.
struct ThreadSockets {
  HWND window = NULL;
  CMap<SOCKET, SOCKET, CAsyncSocket*, CAsyncSocket*> sockets;
};

// Another thread sees its own, different map, so a socket attached here cannot be found or removed
// from there.
thread_local ThreadSockets t_sockets;

LRESULT CALLBACK socket_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  if (msg != kSocketNotify)
    return DefWindowProcA(hwnd, msg, wp, lp);
  // A socket closed or detached since the event was posted is not looked up any more.
  CAsyncSocket* socket = nullptr;
  if (!t_sockets.sockets.Lookup(SOCKET(wp), socket) || !socket)
    return 0;
  // lp carries the event in its low word and the error in its high word. A failed connection thus
  // arrives as FD_CONNECT with a non-zero error, and OnConnect has to check it.
  int error = WSAGETSELECTERROR(lp);
  switch (WSAGETSELECTEVENT(lp)) {
  case FD_READ:
    // The handler may close or even delete the object, so nothing after the switch touches it.
    socket->OnReceive(error);
    break;
  case FD_WRITE:
    socket->OnSend(error);
    break;
  case FD_OOB:
    socket->OnOutOfBandData(error);
    break;
  case FD_ACCEPT:
    socket->OnAccept(error);
    break;
  case FD_CONNECT:
    socket->OnConnect(error);
    break;
  case FD_CLOSE:
    socket->OnClose(error);
    break;
  default:
    break;
  }
  return 0;
}

HWND thread_window()
{
  if (t_sockets.window)
    return t_sockets.window;
  // The window class belongs to the process while the windows belong to threads, so registration
  // runs once, whichever thread comes first.
  static std::once_flag registered;
  std::call_once(registered, [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = socket_window_proc;
    wc.lpszClassName = kWindowClass;
    RegisterClassA(&wc);
  });
  // HWND_MESSAGE makes a window that is never shown and only receives messages. If creation fails,
  // NULL is stored and the next call tries again.
  t_sockets.window = CreateWindowExA(0, kWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE, NULL, NULL, NULL);
  return t_sockets.window;
}

BOOL resolve(LPCTSTR host, UINT port, sockaddr_in* address)
{
  memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  address->sin_port = htons(USHORT(port));
  // No host means every local interface, which is what Bind wants; Connect turns an empty host
  // away before it gets here.
  if (!host || !*host) {
    address->sin_addr.s_addr = htonl(INADDR_ANY);
    return TRUE;
  }
  // A dotted address is tried first, which spares the name lookup.
  ULONG dotted = inet_addr(host);
  if (dotted != INADDR_NONE) {
    address->sin_addr.s_addr = dotted;
    return TRUE;
  }
  // This lookup blocks the calling thread, and its messages, until the answer comes. Only the
  // first address is used, and the length check guards the copy of 4 bytes below.
  hostent* entry = gethostbyname(host);
  if (!entry || !entry->h_addr_list || !entry->h_addr_list[0] || entry->h_length != 4) {
    // Replaces the resolver's own error, so callers see WSAEINVAL whatever made the lookup fail.
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  memcpy(&address->sin_addr, entry->h_addr_list[0], 4);
  return TRUE;
}

}  // namespace

CAsyncSocket::CAsyncSocket() = default;

CAsyncSocket::~CAsyncSocket()
{
  if (m_hSocket != INVALID_SOCKET)
    CAsyncSocket::Close();
}

BOOL CAsyncSocket::Create(UINT nSocketPort, int nSocketType, long lEvent, LPCTSTR lpszSocketAddress)
{
  // Creating over an open socket would lose its handle, so the caller has to Close or Detach
  // first.
  if (m_hSocket != INVALID_SOCKET) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  SOCKET s = socket(AF_INET, nSocketType, 0);
  if (s == INVALID_SOCKET)
    return FALSE;
  // Attach comes before Bind because it sets m_hSocket, which Bind works on.
  if (!Attach(s, lEvent)) {
    // The cleanup calls can change the last error, so it is saved first and put back for the
    // caller.
    int error = WSAGetLastError();
    closesocket(s);
    m_hSocket = INVALID_SOCKET;
    WSASetLastError(error);
    return FALSE;
  }
  if (!Bind(nSocketPort, lpszSocketAddress)) {
    int error = WSAGetLastError();
    Close();
    WSASetLastError(error);
    return FALSE;
  }
  return TRUE;
}

BOOL CAsyncSocket::Attach(SOCKET hSocket, long lEvent)
{
  if (hSocket == INVALID_SOCKET || !thread_window()) {
    WSASetLastError(WSAENOTSOCK);
    return FALSE;
  }
  m_hSocket = hSocket;
  // Entered before the events are selected, so that the first notification already finds its
  // object. A failed selection takes the entry out again.
  t_sockets.sockets.SetAt(hSocket, this);
  if (!AsyncSelect(lEvent)) {
    t_sockets.sockets.RemoveKey(hSocket);
    m_hSocket = INVALID_SOCKET;
    return FALSE;
  }
  return TRUE;
}

SOCKET CAsyncSocket::Detach()
{
  SOCKET s = m_hSocket;
  if (s != INVALID_SOCKET) {
    // Stops further notifications and needs m_hSocket still set. Messages already in the queue are
    // dropped by the window procedure, since the key is gone.
    AsyncSelect(0);
    t_sockets.sockets.RemoveKey(s);
  }
  m_hSocket = INVALID_SOCKET;
  return s;
}

BOOL CAsyncSocket::AsyncSelect(long lEvent)
{
  HWND window = thread_window();
  // WSAAsyncSelect also makes the socket non-blocking, and each call replaces the earlier choice
  // of events.
  return window && WSAAsyncSelect(m_hSocket, window, kSocketNotify, lEvent) == 0;
}

BOOL CAsyncSocket::Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress)
{
  sockaddr_in address;
  if (!resolve(lpszSocketAddress, nSocketPort, &address))
    return FALSE;
  return bind(m_hSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

BOOL CAsyncSocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort)
{
  if (!lpszHostAddress || !*lpszHostAddress) {
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  sockaddr_in address;
  if (!resolve(lpszHostAddress, nHostPort, &address))
    return FALSE;
  return Connect(reinterpret_cast<SOCKADDR*>(&address), sizeof address);
}

BOOL CAsyncSocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
  return ConnectHelper(lpSockAddr, nSockAddrLen);
}

BOOL CAsyncSocket::ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
  // On a non-blocking socket this usually answers FALSE with WSAEWOULDBLOCK, which means the
  // attempt is under way; the outcome comes through OnConnect.
  return connect(m_hSocket, lpSockAddr, nSockAddrLen) == 0;
}

BOOL CAsyncSocket::Listen(int nConnectionBacklog) { return listen(m_hSocket, nConnectionBacklog) == 0; }

BOOL CAsyncSocket::GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
  return getpeername(m_hSocket, lpSockAddr, lpSockAddrLen) == 0;
}

BOOL CAsyncSocket::GetPeerName(CString& rPeerAddress, UINT& rPeerPort)
{
  sockaddr_in address = {};
  int size = sizeof address;
  if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&address), &size))
    return FALSE;
  rPeerAddress = inet_ntoa(address.sin_addr);
  rPeerPort = ntohs(address.sin_port);
  return TRUE;
}

BOOL CAsyncSocket::GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
  return getsockname(m_hSocket, lpSockAddr, lpSockAddrLen) == 0;
}

BOOL CAsyncSocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
  SOCKET s = accept(m_hSocket, lpSockAddr, lpSockAddrLen);
  if (s == INVALID_SOCKET)
    return FALSE;
  // Attach overwrites the handle in rConnectedSocket without closing it, so that object must not
  // hold a socket yet.
  if (!rConnectedSocket.Attach(s)) {
    int error = WSAGetLastError();
    closesocket(s);
    WSASetLastError(error);
    return FALSE;
  }
  return TRUE;
}

void CAsyncSocket::Close()
{
  if (m_hSocket == INVALID_SOCKET)
    return;
  SOCKET s = m_hSocket;
  // The entry goes before the handle is closed, because the system may give the same number to a
  // new socket right afterwards.
  t_sockets.sockets.RemoveKey(s);
  m_hSocket = INVALID_SOCKET;
  closesocket(s);
}

int CAsyncSocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
  // Answers the number of bytes, 0 when the peer has closed the stream, or SOCKET_ERROR;
  // WSAEWOULDBLOCK then only means that nothing has arrived yet.
  return recv(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
  // May take fewer bytes than asked; the caller keeps the rest and goes on, typically from OnSend.
  return send(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags);
}

int CAsyncSocket::ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags)
{
  return recvfrom(m_hSocket, static_cast<char*>(lpBuf), nBufLen, nFlags, lpSockAddr, lpSockAddrLen);
}

int CAsyncSocket::SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags)
{
  return sendto(m_hSocket, static_cast<const char*>(lpBuf), nBufLen, nFlags, lpSockAddr, nSockAddrLen);
}

// The default handlers do nothing, so a derived class overrides just the events it needs.
void CAsyncSocket::OnReceive(int) {}
void CAsyncSocket::OnSend(int) {}
void CAsyncSocket::OnOutOfBandData(int) {}
void CAsyncSocket::OnAccept(int) {}
void CAsyncSocket::OnConnect(int) {}
void CAsyncSocket::OnClose(int) {}
