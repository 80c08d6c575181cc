#include "net/COskBlockingProxySocket.h"

#include "win/user.h"

COskBlockingProxySocket::COskBlockingProxySocket() : m_hEvent(CreateEventA(NULL, FALSE, FALSE, NULL)) {}

COskBlockingProxySocket::~COskBlockingProxySocket()
{
  if (m_hEvent)
    CloseHandle(m_hEvent);
}

void COskBlockingProxySocket::OnSend(int nErrorCode)
{
  COskProxySocket::OnSend(nErrorCode);
  // The first call is the writability after the connect to the proxy; the second the tunnel.
  if (++m_nSendCount == 2)
    SetEvent(m_hEvent);
}

void COskBlockingProxySocket::OnTunnelFailed(int)
{
  m_bFailed = TRUE;
  SetEvent(m_hEvent);
}

void COskBlockingProxySocket::OnTunnelListening(ULONG, USHORT) {}

BOOL COskBlockingProxySocket::ConnectAndWait(const char* host, int port, int proxyType, const char* proxyHost,
                                             int proxyPort, const char* user, const char* password, int timeoutSeconds,
                                             int)
{
  // 1. Settings.
  if (proxyType == PROXY_TYPE_NONE)
    ConfigureProxy(PROXY_TYPE_NONE);
  else if ((proxyType == PROXY_TYPE_SOCKS5 || proxyType == PROXY_TYPE_HTTP) && user)
    ConfigureProxy(proxyType, proxyHost, proxyPort, user, password ? password : "");
  else if (proxyType >= PROXY_TYPE_SOCKS4 && proxyType <= PROXY_TYPE_HTTP)
    ConfigureProxy(proxyType, proxyHost, proxyPort);
  else
    return FALSE;

  // 2. The socket.
  if (m_hSocket != INVALID_SOCKET)
    Close();
  if (!m_hEvent || !Create(0, SOCK_STREAM, FD_ALL_EVENTS))
    return FALSE;

  // 3. Connect; a failure at once is the answer at once.
  ResetEvent(m_hEvent);
  m_nSendCount = 0;
  m_bFailed = FALSE;
  if (!Connect(host, UINT(port)) && (m_nLastError != PROXYERROR_NONE || WSAGetLastError() != WSAEWOULDBLOCK)) {
    Close();
    return FALSE;
  }

  // 4. Pump this thread's messages until the tunnel is up, it failed, or all is quiet too long.
  DWORD wait = timeoutSeconds > 0 ? DWORD(timeoutSeconds) * 1000u : 0;
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        Close();
        return FALSE;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    DWORD w = MsgWaitForMultipleObjects(1, &m_hEvent, FALSE, wait, QS_ALLINPUT);
    if (w == WAIT_OBJECT_0) {
      if (m_bFailed)
        return FALSE;
      return TRUE;
    }
    if (w != WAIT_OBJECT_0 + 1) {
      Close();
      return FALSE;
    }
  }
}
