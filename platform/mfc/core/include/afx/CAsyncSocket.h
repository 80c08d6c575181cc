// The class library's asynchronous socket: a WinSock socket whose network events arrive as
// calls of its On* handlers on the thread that created (or attached) it. Each such thread has
// one hidden message-only window onto which its sockets are selected; the handlers run when that
// thread pumps its messages. A socket belongs to one thread; Detach hands its handle to another
// owner without closing it.
#pragma once

#include "afx/CObject.h"
#include "afx/CString.h"
#include "win/winsock.h"

// Starts the socket layer for the process (WinSock 1.1); FALSE when it cannot start.
BOOL AfxSocketInit(WSADATA* lpwsaData = NULL);

class CAsyncSocket : public CObject {
  DECLARE_DYNAMIC(CAsyncSocket)

public:
  CAsyncSocket();
  // Closes the socket if it is still attached.
  ~CAsyncSocket() override;
  CAsyncSocket(const CAsyncSocket&) = delete;
  CAsyncSocket& operator=(const CAsyncSocket&) = delete;

  // A new socket of the type, selected for lEvent (so non-blocking) and bound to the port and
  // address (any when 0 or NULL).
  BOOL Create(UINT nSocketPort = 0, int nSocketType = SOCK_STREAM, long lEvent = FD_ALL_EVENTS,
              LPCTSTR lpszSocketAddress = NULL);
  BOOL Attach(SOCKET hSocket, long lEvent = FD_ALL_EVENTS);
  // Stops the events and gives the handle up without closing it.
  SOCKET Detach();
  BOOL AsyncSelect(long lEvent = FD_ALL_EVENTS);
  BOOL Bind(UINT nSocketPort, LPCTSTR lpszSocketAddress = NULL);
  // FALSE with WSAEWOULDBLOCK while a non-blocking connect is under way; OnConnect follows.
  BOOL Connect(LPCTSTR lpszHostAddress, UINT nHostPort);
  BOOL Connect(const SOCKADDR* lpSockAddr, int nSockAddrLen);
  BOOL Listen(int nConnectionBacklog = 5);
  BOOL GetPeerName(CString& rPeerAddress, UINT& rPeerPort);
  BOOL GetPeerName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
  BOOL GetSockName(SOCKADDR* lpSockAddr, int* lpSockAddrLen);
  static int PASCAL GetLastError() { return WSAGetLastError(); }
  operator SOCKET() const { return m_hSocket; }

  virtual BOOL Accept(CAsyncSocket& rConnectedSocket, SOCKADDR* lpSockAddr = NULL, int* lpSockAddrLen = NULL);
  virtual void Close();
  virtual int Receive(void* lpBuf, int nBufLen, int nFlags = 0);
  virtual int Send(const void* lpBuf, int nBufLen, int nFlags = 0);
  virtual void OnReceive(int nErrorCode);
  virtual void OnSend(int nErrorCode);
  virtual void OnOutOfBandData(int nErrorCode);
  virtual void OnAccept(int nErrorCode);
  virtual void OnConnect(int nErrorCode);
  virtual void OnClose(int nErrorCode);

  SOCKET m_hSocket = INVALID_SOCKET;

protected:
  virtual BOOL ConnectHelper(const SOCKADDR* lpSockAddr, int nSockAddrLen);
  virtual int ReceiveFromHelper(void* lpBuf, int nBufLen, SOCKADDR* lpSockAddr, int* lpSockAddrLen, int nFlags);
  virtual int SendToHelper(const void* lpBuf, int nBufLen, const SOCKADDR* lpSockAddr, int nSockAddrLen, int nFlags);
};
