/*
 * Runs the client side of the proxy handshakes as a small state machine over an asynchronous
 * socket. m_nOperation says what was asked for and m_nStep which answer is awaited, so each event
 * handler picks up where the last one stopped. Connect or ListenViaProxy records the destination
 * and starts the connect to the proxy, OnConnect sends the first request, and OnReceive hands over
 * to the handler for the configured proxy type. Each path ends in succeed, bind_accepted or fail,
 * which clear the state before calling the owner. The proxy must be configured before Connect or
 * ListenViaProxy.
 */
#include "net/COskProxySocket.h"

#include <cstdlib>
#include <cstring>

#include "afx/afxcoll.h"
#include "net/COskBase64.h"
#include "plat/reader.h"

namespace {

// Room for the longest reply: a SOCKS5 reply with a 255-byte name is 262 bytes.
constexpr int kReceiveBufferSize = 512;

// The whole length of a SOCKS5 reply from its first five bytes; 0 for an unknown address type.
int socks5_reply_length(const BYTE* head)
{
  // The reply is version, code, a reserved byte, the address type, the address and a two-byte
  // port. IPv4 gives 4 + 4 + 2 = 10, IPv6 4 + 16 + 2 = 22, and a name adds its length byte: 4 + 1
  // + n + 2.
  switch (head[3]) {
  case 1:
    return 10;  // IPv4
  case 3:
    return 7 + head[4];  // a name
  case 4:
    return 22;  // IPv6
  default:
    return 0;
  }
}

// Fills *address in network order and leaves it untouched on failure. Dotted text is tried first,
// so a literal address needs no lookup; gethostbyname can hold up the calling thread while it
// resolves.
BOOL resolve_ipv4(const char* host, ULONG* address)
{
  if (!host || !*host)
    return FALSE;
  ULONG dotted = inet_addr(host);
  if (dotted != INADDR_NONE) {
    *address = dotted;
    return TRUE;
  }
  hostent* entry = gethostbyname(host);
  if (!entry || !entry->h_addr_list || !entry->h_addr_list[0] || entry->h_length != 4)
    return FALSE;
  memcpy(address, entry->h_addr_list[0], 4);
  return TRUE;
}

}  // namespace

COskProxySocket::COskProxySocket() = default;

COskProxySocket::~COskProxySocket()
{
  // The receive buffer is a raw heap block that no member destructor would free.
  ClearReceiveState();
  m_settings = ProxySettings();
  m_strDestName.Empty();
}

// Changes the type alone; host, port and logon data stay as they were.
void COskProxySocket::ConfigureProxy(int type) { m_settings.nType = type; }

void COskProxySocket::ConfigureProxy(int type, const char* host, int port)
{
  m_settings.nType = type;
  m_settings.strHost = host ? host : "";
  m_settings.nPort = port;
  // Turns logon off but keeps any stored user and password, which go unused while bLogon is FALSE.
  m_settings.bLogon = FALSE;
}

void COskProxySocket::ConfigureProxy(int type, const char* host, int port, const char* user, const char* password)
{
  // Must come before bLogon is set, because the three-argument form clears it.
  ConfigureProxy(type, host, port);
  m_settings.strUser = user ? user : "";
  m_settings.strPassword = password ? password : "";
  m_settings.bLogon = TRUE;
}

void COskProxySocket::ClearReceiveState()
{
  m_strResponse.Empty();
  free(m_pRecvBuffer);
  // The null pointer makes the next collect allocate a fresh zeroed block and count from 0, so
  // each reply starts at offset 0.
  m_pRecvBuffer = nullptr;
  m_nExpected = 0;
  m_nReceived = 0;
}

void COskProxySocket::ResetOperation()
{
  m_nStep = 0;
  m_nOperation = 0;
}

void COskProxySocket::Close()
{
  ClearReceiveState();
  ResetOperation();
  CAsyncSocket::Close();
}

int COskProxySocket::Receive(void* lpBuf, int nBufLen, int nFlags)
{
  // Keeps the owner from taking handshake bytes. The handshake code itself calls
  // CAsyncSocket::Receive by its qualified name and so passes this gate.
  if (m_nOperation) {
    WSASetLastError(WSAEWOULDBLOCK);
    return SOCKET_ERROR;
  }
  return CAsyncSocket::Receive(lpBuf, nBufLen, nFlags);
}

int COskProxySocket::Send(const void* lpBuf, int nBufLen, int nFlags)
{
  if (m_nOperation) {
    WSASetLastError(WSAEWOULDBLOCK);
    return SOCKET_ERROR;
  }
  return CAsyncSocket::Send(lpBuf, nBufLen, nFlags);
}

BOOL COskProxySocket::connect_to_proxy()
{
  sockaddr_in proxy = {};
  proxy.sin_family = AF_INET;
  proxy.sin_port = htons(USHORT(m_settings.nPort));
  BOOL ok = resolve_ipv4(m_settings.strHost, &proxy.sin_addr.s_addr) &&
            CAsyncSocket::Connect(reinterpret_cast<SOCKADDR*>(&proxy), sizeof proxy);
  // FALSE with WSAEWOULDBLOCK means the connect is under way, so the operation stays set for
  // OnConnect. Other errors end it here, with the code in m_nLastError and no OnTunnelFailed call.
  if (!ok && WSAGetLastError() != WSAEWOULDBLOCK) {
    m_nLastError = PROXYERROR_NOCONN;
    ResetOperation();
    return FALSE;
  }
  return TRUE;
}

BOOL COskProxySocket::Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen)
{
  if (m_settings.nType == PROXY_TYPE_NONE)
    return CAsyncSocket::Connect(lpSockAddr, nSockAddrLen);
  if (!lpSockAddr || nSockAddrLen < int(sizeof(sockaddr_in))) {
    WSASetLastError(WSAEFAULT);
    return FALSE;
  }
  sockaddr_in destination;
  memcpy(&destination, lpSockAddr, sizeof destination);
  m_nLastError = PROXYERROR_NONE;
  m_nDestAddr = destination.sin_addr.s_addr;
  // sin_port is already in network order and is later copied into the SOCKS requests byte for
  // byte; only the HTTP request converts it.
  m_nDestPort = destination.sin_port;
  m_strDestName.Empty();
  // Set before the connect starts, so that OnConnect finds an operation at step 0 and sends the
  // request.
  m_nOperation = 1;
  m_nStep = 0;
  if (!connect_to_proxy())
    return FALSE;
  // The base connect's answer: FALSE with WSAEWOULDBLOCK while it is under way.
  WSASetLastError(WSAEWOULDBLOCK);
  return FALSE;
}

BOOL COskProxySocket::Connect(LPCTSTR lpszHostAddress, UINT nHostPort)
{
  if (m_settings.nType == PROXY_TYPE_NONE)
    return CAsyncSocket::Connect(lpszHostAddress, nHostPort);
  sockaddr_in destination = {};
  destination.sin_family = AF_INET;
  destination.sin_port = htons(USHORT(nHostPort));
  if (resolve_ipv4(lpszHostAddress, &destination.sin_addr.s_addr)) {
    BOOL result = Connect(reinterpret_cast<SOCKADDR*>(&destination), sizeof destination);
    // Stored after the call, since the address form of Connect empties the name. The SOCKS
    // requests then use the resolved address, as they test m_nDestAddr first, while the HTTP
    // request prefers the name.
    m_strDestName = lpszHostAddress;
    return result;
  }
  if (m_settings.nType == PROXY_TYPE_SOCKS4) {
    // SOCKS4 cannot carry a name.
    m_nLastError = PROXYERROR_NOHOSTNAME;
    WSASetLastError(WSAEINVAL);
    return FALSE;
  }
  m_nLastError = PROXYERROR_NONE;
  // Address 0 marks a destination that goes by name, leaving the lookup to the proxy.
  m_nDestAddr = 0;
  m_nDestPort = destination.sin_port;
  m_strDestName = lpszHostAddress ? lpszHostAddress : "";
  m_nOperation = 1;
  m_nStep = 0;
  return connect_to_proxy();
}

BOOL COskProxySocket::ListenViaProxy(ULONG address)
{
  m_nLastError = PROXYERROR_NONE;
  m_nDestPort = 0;
  m_nDestAddr = address;
  m_strDestName.Empty();
  // Operation 2 makes OnConnect and send_socks5_request send the BIND command, and makes the
  // receive handlers expect two replies.
  m_nOperation = 2;
  m_nStep = 0;
  return connect_to_proxy();
}

BOOL COskProxySocket::Listen() { return CAsyncSocket::Listen(5); }

BOOL COskProxySocket::Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr, int* lpSockAddrLen)
{
  if (m_settings.nType == PROXY_TYPE_NONE)
    return CAsyncSocket::Accept(rConnectedSocket, lpSockAddr, lpSockAddrLen);
  // After a BIND the proxy's connection itself is the accepted one.
  SOCKET s = Detach();
  // Detach has given up the handle, so from here on rConnectedSocket carries the connection and
  // this object no longer does.
  if (s == INVALID_SOCKET)
    return FALSE;
  return rConnectedSocket.Attach(s, FD_ALL_EVENTS);
}

BOOL COskProxySocket::send_whole(const BYTE* bytes, int length)
{
  // A short or blocked send counts as failure, because no unsent rest is kept for a later OnSend.
  return CAsyncSocket::Send(bytes, length, 0) == length;
}

void COskProxySocket::OnConnect(int nErrorCode)
{
  CAsyncSocket::OnConnect(nErrorCode);
  if (nErrorCode) {
    // The proxy refused or could not be reached: a failure the owner hears of at once.
    if (m_nOperation)
      fail(PROXYERROR_NOCONN);
    return;
  }
  // Goes on only for a fresh operation; at a later step the request has already been sent.
  if ((m_nOperation != 1 && m_nOperation != 2) || m_nStep != 0)
    return;
  ClearReceiveState();
  BYTE command = m_nOperation == 1 ? 1 : 2;
  BOOL sent = FALSE;
  switch (m_settings.nType) {
  case PROXY_TYPE_SOCKS4:
  case PROXY_TYPE_SOCKS4A: {
    // Version, command, two port bytes, four address bytes and the zero that ends an empty user id
    // make 9 bytes. The other 256 hold a name of up to 255 characters and its zero.
    BYTE request[9 + 256] = {4, command};
    memcpy(request + 2, &m_nDestPort, 2);
    int length = 9;
    if (m_nDestAddr) {
      memcpy(request + 4, &m_nDestAddr, 4);
    } else {
      // SOCKS4A: the address 0.0.0.1, an empty user id, then the name.
      int n = m_strDestName.GetLength();
      // Leaving the switch with sent still FALSE ends in fail below.
      if (n > 255)
        break;
      request[7] = 1;
      memcpy(request + 9, static_cast<LPCSTR>(m_strDestName), size_t(n) + 1);
      // For "a.com" n is 5, so the request is 9 + 5 + 1 = 15 bytes, the last being the name's
      // zero.
      length = 9 + n + 1;
    }
    sent = send_whole(request, length);
    break;
  }
  case PROXY_TYPE_SOCKS5: {
    static const BYTE plain[3] = {5, 1, 0};
    // Version 5 and two offered methods: 2 is user and password, 0 is no logon. Without logon data
    // only method 0 is offered.
    static const BYTE both[4] = {5, 2, 2, 0};
    sent = m_settings.bLogon ? send_whole(both, 4) : send_whole(plain, 3);
    break;
  }
  case PROXY_TYPE_HTTP: {
    CString target = m_strDestName;
    if (target.IsEmpty()) {
      in_addr address;
      address.s_addr = m_nDestAddr;
      target = inet_ntoa(address);
    }
    int port = ntohs(m_nDestPort);
    CString request;
    request.Format("CONNECT %s:%d HTTP/1.1\r\nHost: %s:%d\r\n", static_cast<LPCSTR>(target), port,
                   static_cast<LPCSTR>(target), port);
    if (m_settings.bLogon) {
      CString credentials = m_settings.strUser + ":" + m_settings.strPassword;
      CByteArray raw;
      raw.SetSize(credentials.GetLength());
      if (credentials.GetLength())
        memcpy(raw.GetData(), static_cast<LPCSTR>(credentials), size_t(credentials.GetLength()));
      CString encoded;
      COskBase64 base64;
      base64.EncodeToString(raw, encoded);
      request += "Authorization: Basic " + encoded + "\r\n";
      request += "Proxy-Authorization: Basic " + encoded + "\r\n";
    }
    request += "\r\n";
    sent = send_whole(reinterpret_cast<const BYTE*>(static_cast<LPCSTR>(request)), request.GetLength());
    break;
  }
  default:
    break;
  }
  if (!sent) {
    fail(PROXYERROR_GENERAL);
    return;
  }
  // From step 1 on, OnReceive takes incoming bytes as the proxy's answer; at step 0 it treats them
  // as a failure.
  m_nStep = 1;
}

// Gathers a reply across as many receive events as it takes. total counts from the start of the
// reply, not from the bytes already held, so a repeated call with the same total resumes, or
// returns Complete at once. It never asks for more than total, which leaves later bytes in the
// socket.
COskProxySocket::Collect COskProxySocket::collect(int total)
{
  if (!m_pRecvBuffer) {
    m_pRecvBuffer = static_cast<BYTE*>(calloc(1, kReceiveBufferSize));
    if (!m_pRecvBuffer)
      return Collect::Failed;
    m_nReceived = 0;
  }
  if (total > kReceiveBufferSize)
    return Collect::Failed;
  m_nExpected = total;
  while (m_nReceived < total) {
    int n = CAsyncSocket::Receive(m_pRecvBuffer + m_nReceived, total - m_nReceived, 0);
    if (n > 0) {
      m_nReceived += n;
      continue;
    }
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
      return Collect::Pending;
    return Collect::Failed;  // an error, or the proxy closed
  }
  return Collect::Complete;
}

void COskProxySocket::OnReceive(int nErrorCode)
{
  CAsyncSocket::OnReceive(nErrorCode);
  // With no handshake running, the data belongs to the owner, whose own OnReceive override handles
  // it.
  if (m_nOperation == 0)
    return;
  if (nErrorCode || m_nStep == 0) {
    fail(PROXYERROR_GENERAL);
    return;
  }
  switch (m_settings.nType) {
  case PROXY_TYPE_SOCKS4:
  case PROXY_TYPE_SOCKS4A:
    receive_socks4();
    break;
  case PROXY_TYPE_SOCKS5:
    receive_socks5();
    break;
  case PROXY_TYPE_HTTP:
    receive_http();
    break;
  default:
    fail(PROXYERROR_GENERAL);
    break;
  }
}

void COskProxySocket::bind_accepted()
{
  // The state is cleared before OnAccept so that the owner's handler finds Send and Receive open
  // again.
  ClearReceiveState();
  ResetOperation();
  // The owner's handler: the incoming connection is there to Accept.
  OnAccept(0);
}

void COskProxySocket::receive_socks4()
{
  Collect state = collect(8);
  if (state == Collect::Pending)
    return;
  const BYTE* reply = m_pRecvBuffer;
  // Failed is tested first because reply may be null when the buffer could not be allocated. Code
  // 90 means the request was granted.
  if (state == Collect::Failed || reply[0] != 0 || reply[1] != 90) {
    fail(PROXYERROR_GENERAL);
    return;
  }
  // Step 2 is reached only by a bind: this second reply says that the awaited peer has connected.
  if (m_nStep == 2) {
    bind_accepted();
    return;
  }
  if (m_nOperation == 1) {
    succeed();
    return;
  }
  // A bind: the proxy's listening address, its own when the reply says 0.
  // Both fields stay in network order.
  plat::Reader fields(reply, size_t(m_nReceived));
  ULONG address;
  USHORT port;
  fields.record_at(4, address);
  fields.record_at(2, port);
  if (address == 0) {
    sockaddr_in peer = {};
    int size = sizeof peer;
    if (!GetPeerName(reinterpret_cast<SOCKADDR*>(&peer), &size)) {
      fail(PROXYERROR_GENERAL);
      return;
    }
    address = peer.sin_addr.s_addr;
  }
  // Step and buffer are made ready before the owner is called, so the second reply starts from an
  // empty buffer.
  m_nStep = 2;
  ClearReceiveState();
  OnTunnelListening(address, port);
}

BOOL COskProxySocket::send_socks5_request()
{
  // The largest request is 4 + 1 + 255 + 2 = 262 bytes. The name "a.com" gives length 5 + 5 = 10,
  // and the port brings it to 12.
  BYTE request[4 + 1 + 255 + 2] = {5, BYTE(m_nOperation == 1 ? 1 : 2), 0};
  int length;
  if (m_nDestAddr) {
    request[3] = 1;
    memcpy(request + 4, &m_nDestAddr, 4);
    length = 8;
  } else {
    int n = m_strDestName.GetLength();
    if (n < 1 || n > 255)
      return FALSE;
    request[3] = 3;
    request[4] = BYTE(n);
    memcpy(request + 5, static_cast<LPCSTR>(m_strDestName), size_t(n));
    length = 5 + n;
  }
  memcpy(request + length, &m_nDestPort, 2);
  return send_whole(request, length + 2);
}

void COskProxySocket::receive_socks5()
{
  // Step 1 awaits the method choice, step 2 the logon answer, step 3 the reply to the request, and
  // step 4 a bind's second reply. Steps 1 and 2 share the two-byte read, and both lead to the
  // request unless they fail or a logon must be sent first.
  if (m_nStep == 1 || m_nStep == 2) {
    Collect state = collect(2);
    if (state == Collect::Pending)
      return;
    // Copied out because ClearReceiveState frees the buffer; the null test covers a failed
    // allocation.
    BYTE reply[2] = {m_pRecvBuffer ? m_pRecvBuffer[0] : BYTE(0), m_pRecvBuffer ? m_pRecvBuffer[1] : BYTE(0)};
    ClearReceiveState();
    if (m_nStep == 2) {
      // The answer to user and password.
      if (state == Collect::Failed || reply[1] != 0) {
        fail(PROXYERROR_AUTH);
        return;
      }
    } else {
      if (state == Collect::Failed) {
        fail(PROXYERROR_GENERAL);
        return;
      }
      if (reply[0] != 5 || reply[1] == 0xFF) {
        fail(PROXYERROR_VERSION);
        return;
      }
      if (reply[1] == 2) {
        if (!m_settings.bLogon) {
          fail(PROXYERROR_NEEDLOGON);
          return;
        }
        int u = m_settings.strUser.GetLength();
        int p = m_settings.strPassword.GetLength();
        // Each length travels in one byte, so 255 is the most either field can have.
        if (u > 255 || p > 255) {
          fail(PROXYERROR_AUTH);
          return;
        }
        // Holds 1, the user's length, the user, the password's length and the password. User "bob"
        // and password "pw" put the second length at index 5 and make 3 + 3 + 2 = 8 bytes.
        BYTE message[3 + 255 + 255];
        message[0] = 1;
        message[1] = BYTE(u);
        memcpy(message + 2, static_cast<LPCSTR>(m_settings.strUser), size_t(u));
        message[2 + u] = BYTE(p);
        memcpy(message + 3 + u, static_cast<LPCSTR>(m_settings.strPassword), size_t(p));
        if (!send_whole(message, 3 + u + p)) {
          fail(PROXYERROR_GENERAL);
          return;
        }
        m_nStep = 2;
        return;
      }
      if (reply[1] != 0) {
        fail(PROXYERROR_METHOD);
        return;
      }
    }
    if (!send_socks5_request()) {
      fail(PROXYERROR_GENERAL);
      return;
    }
    m_nStep = 3;
    return;
  }

  // Steps 3 and 4: a reply whose length follows from its address type.
  Collect state = collect(5);
  if (state == Collect::Pending)
    return;
  if (state == Collect::Failed || m_pRecvBuffer[0] != 5 || m_pRecvBuffer[1] != 0) {
    fail(PROXYERROR_GENERAL);
    return;
  }
  int total = socks5_reply_length(m_pRecvBuffer);
  if (total == 0) {
    fail(PROXYERROR_GENERAL);
    return;
  }
  // The five bytes already read stay in place and only the rest is fetched: a nine-character name
  // gives a total of 16, so 11 more. If this is Pending, the next event passes collect(5) at once
  // and arrives here again.
  state = collect(total);
  if (state == Collect::Pending)
    return;
  if (state == Collect::Failed) {
    fail(PROXYERROR_GENERAL);
    return;
  }
  if (m_nStep == 4) {
    bind_accepted();
    return;
  }
  if (m_nOperation == 1) {
    succeed();
    return;
  }
  // Both values stay 0 when the proxy answers with a name or an IPv6 address.
  ULONG address = 0;
  USHORT port = 0;
  if (m_pRecvBuffer[3] == 1) {
    plat::Reader fields(m_pRecvBuffer, size_t(m_nReceived));
    fields.record_at(4, address);
    fields.record_at(8, port);
  }
  m_nStep = 4;
  ClearReceiveState();
  OnTunnelListening(address, port);
}

void COskProxySocket::receive_http()
{
  for (;;) {
    char c;
    // Reads one byte at a time so that nothing past the blank line is taken: those bytes already
    // belong to the tunnel and must be left for the owner's Receive.
    int n = CAsyncSocket::Receive(&c, 1, 0);
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK)
      return;
    if (n <= 0) {
      fail(PROXYERROR_GENERAL);
      return;
    }
    // True only for the byte that completes the first line end, so the status line is checked
    // once.
    bool lineComplete = m_strResponse.Find("\r\n") < 0;
    m_strResponse += c;
    lineComplete = lineComplete && m_strResponse.Find("\r\n") >= 0;
    int length = m_strResponse.GetLength();
    // Compares as much of the prefix as has arrived, so an answer that is not HTTP fails at its
    // first wrong byte.
    if (length > PROXY_HTTP_MAX_RESPONSE || strncmp(m_strResponse, "HTTP/", size_t(length < 5 ? length : 5)) != 0) {
      fail(PROXYERROR_GENERAL);
      return;
    }
    if (lineComplete) {
      // The status line: its first blank before the line end, followed by a 2xx code.
      int end = m_strResponse.Find("\r\n");
      int blank = m_strResponse.Find(' ');
      // In "HTTP/1.1 200 OK" the blank is at index 8 and the '2' at index 9. Only the first digit
      // of the code is tested.
      if (blank < 0 || blank > end || blank + 1 >= length || m_strResponse[blank + 1] != '2') {
        fail(PROXYERROR_GENERAL);
        return;
      }
    }
    if (length >= 4 && strcmp(static_cast<LPCSTR>(m_strResponse) + length - 4, "\r\n\r\n") == 0) {
      succeed();
      return;
    }
  }
}

void COskProxySocket::succeed()
{
  ClearReceiveState();
  // Must precede OnSend: with m_nOperation still set, a Send from the owner's handler would be
  // refused.
  ResetOperation();
  OnSend(0);
}

void COskProxySocket::fail(int code)
{
  // Saved first because Close resets m_nOperation, and the owner is told which operation failed.
  // m_nLastError survives Close, so GetProxyError can be read in OnTunnelFailed.
  int operation = m_nOperation;
  m_nLastError = code;
  Close();
  OnTunnelFailed(operation);
}
