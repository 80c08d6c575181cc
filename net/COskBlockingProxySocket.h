// COskBlockingProxySocket: the proxy socket with one blocking call, ConnectAndWait, which pumps
// the calling thread's messages until the tunnel is up, the handshake failed or a time-out ran
// out. The game connection owns one and hands the connected socket (Detach) to COskSocket.
#pragma once

#include "net/COskProxySocket.h"
#include "win/kernel.h"

class COskBlockingProxySocket : public COskProxySocket {
public:
  COskBlockingProxySocket();
  ~COskBlockingProxySocket() override;

  void OnSend(int nErrorCode) override;
  void OnTunnelFailed(int operation) override;
  void OnTunnelListening(ULONG address, USHORT port) override;

  // TRUE once the tunnel to host:port is up. A failure of the proxy, of its handshake or of the
  // connect to it answers FALSE at once; silence answers FALSE after the time-out (seconds).
  virtual BOOL ConnectAndWait(const char* host, int port, int proxyType, const char* proxyHost, int proxyPort,
                              const char* user, const char* password, int timeoutSeconds, int unused);

protected:
  HANDLE m_hEvent;
  int m_nSendCount = 0;
  // Beside the above: the handshake failed, so the wait ends at once.
  BOOL m_bFailed = FALSE;
};
