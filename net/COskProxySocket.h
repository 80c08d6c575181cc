// COskProxySocket: an asynchronous socket that reaches its destination through a SOCKS4,
// SOCKS4A, SOCKS5 or HTTP/1.1 CONNECT proxy. Connect goes to the proxy; the handshake runs from
// the socket's event handlers on the creating thread; once it succeeds the socket is a plain
// connection to the destination (OnSend(0) signals it). It can also ask a SOCKS proxy to listen
// (BIND). While a handshake runs, Send and Receive refuse with WSAEWOULDBLOCK.
#pragma once

#include "afx/CAsyncSocket.h"
#include "afx/CString.h"

#define PROXY_TYPE_NONE 0
#define PROXY_TYPE_SOCKS4 1
#define PROXY_TYPE_SOCKS4A 2
#define PROXY_TYPE_SOCKS5 3
#define PROXY_TYPE_HTTP 4

// Codes of the last error.
#define PROXYERROR_NONE 0
#define PROXYERROR_NOCONN 1      // the connect to the proxy failed at once
#define PROXYERROR_GENERAL 2     // send or receive error, short send, refused or malformed reply
#define PROXYERROR_VERSION 3     // SOCKS5: not version 5, or no offered method accepted
#define PROXYERROR_METHOD 4      // SOCKS5: a method other than none and user and password
#define PROXYERROR_AUTH 5        // SOCKS5: the user and password were refused
#define PROXYERROR_NEEDLOGON 6   // SOCKS5: user and password wanted, logon off
#define PROXYERROR_NOHOSTNAME 7  // SOCKS4: the destination name does not resolve

// The largest HTTP proxy answer header read before the tunnel counts as failed.
#define PROXY_HTTP_MAX_RESPONSE 8192

struct ProxySettings {
  int nType = PROXY_TYPE_NONE;
  CString strHost;
  int nPort = 0;
  CString strUser;
  CString strPassword;
  BOOL bLogon = FALSE;
};

class COskProxySocket : public CAsyncSocket {
public:
  COskProxySocket();
  ~COskProxySocket() override;

  void ConfigureProxy(int type);
  void ConfigureProxy(int type, const char* host, int port);
  void ConfigureProxy(int type, const char* host, int port, const char* user, const char* password);

  void Close() override;
  int Receive(void* lpBuf, int nBufLen, int nFlags = 0) override;
  int Send(const void* lpBuf, int nBufLen, int nFlags = 0) override;
  void OnReceive(int nErrorCode) override;
  void OnConnect(int nErrorCode) override;
  BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = NULL, int* lpSockAddrLen = NULL) override;

  virtual BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
  virtual BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
  // Asks the SOCKS proxy to accept a connection from the given IPv4 address (network order).
  virtual BOOL ListenViaProxy(ULONG address);
  virtual BOOL Listen();
  virtual void OnTunnelFailed(int operation) = 0;
  virtual void OnTunnelListening(ULONG address, USHORT port) = 0;

  int GetProxyError() const { return m_nLastError; }
  const ProxySettings& GetProxySettings() const { return m_settings; }

  void ClearReceiveState();
  void ResetOperation();

protected:
  CString m_strDestName;
  BYTE* m_pRecvBuffer = nullptr;
  int m_nExpected = 0;
  int m_nReceived = 0;
  CString m_strResponse;
  int m_nStep = 0;
  int m_nOperation = 0;    // 0 none, 1 connect, 2 bind
  USHORT m_nDestPort = 0;  // network order
  ULONG m_nDestAddr = 0;   // network order; 0 when the destination goes by name
  int m_nLastError = PROXYERROR_NONE;
  ProxySettings m_settings;

private:
  enum class Collect { Complete, Pending, Failed };
  Collect collect(int total);
  BOOL connect_to_proxy();
  BOOL send_whole(const BYTE* bytes, int length);
  BOOL send_socks5_request();
  void receive_socks4();
  void receive_socks5();
  void receive_http();
  void bind_accepted();
  void succeed();
  void fail(int code);
};
