// COskSocket: the TCP client of the game-server protocol. It connects (or takes over a socket the
// proxy tunnel connected), sends the greeting, runs one reader thread whose hidden window of class
// "Osk Socket Window" receives the socket's asynchronous-select messages, delivers server
// notifications to an owner thread or window as WM_GAME_SERVER_NOTIFY, and offers Request, which
// sends a message and, when asked, blocks the caller until the reply or a time-out.
//
// Threads: the owner calls Connect/Attach, Request and Close (the UI thread in the client); the
// reader thread reads, reassembles and posts, and never waits on the caller. The peer table has
// its lock; per peer, the stored reply and the awaited reply's reassembly have theirs; the message
// in progress and the receive buffer belong to the reader thread. Close joins the reader thread
// and waits for running requests before it frees the peers they use.
#pragma once

#include "afx/CString.h"
#include "afx/afxcoll.h"
#include "net/COskByteBuffer.h"
#include "net/OskMessage.h"
#include "net/OskWire.h"
#include "win/kernel.h"
#include "win/winsock.h"

#define OSK_START_GREET 0      // send the greeting after connecting
#define OSK_START_WAIT_PEER 1  // wait for the peer's first bytes instead
#define OSK_READ_CHUNK 4096

#define WM_OSK_SOCKET 0x2B11  // the asynchronous-select message of the hidden windows
#define WM_OSK_READY 0x2B12   // thread message: is the reader thread running?

#define OSK_SOCKET_WINDOW_CLASS "Osk Socket Window"

// One connection's state; owned by the socket's peer table.
struct OskPeer {
  LONG nClosed;        // MarkPeersClosed increments it; sends need it at 0 or below
  HANDLE hReplyEvent;  // manual-reset: the awaited reply is stored (mode 1: first data came)
  OskMessage reply;    // the last reply received
  CRITICAL_SECTION replyLock;
  COskByteBuffer receiveBuffer;  // bytes not yet cut into frames (reader thread)
  COskByteBuffer messageBuffer;  // the message in progress (reader thread)
  int nMessageId;
  int nLastFragment;
  CRITICAL_SECTION replyBufferLock;  // guards the three members below
  COskByteBuffer replyBuffer;
  int nAwaitedId;  // 0 = no reply awaited
  int nReplyFragments;
  LONG nNextMessageId;
  LONG nNextSequence;
  // Beside the above: the message id of the stored reply, so that a request takes only its own
  // answer, and whether a length error lost the byte stream (later bytes are then discarded).
  int nReplyId;
  BOOL bStreamLost;
};

class COskSocket {
public:
  COskSocket(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags, BOOL crc, int maxChunk);
  // Frees the peer table. Owners call Close first; a socket still started is closed here.
  virtual ~COskSocket();
  COskSocket(const COskSocket&) = delete;
  COskSocket& operator=(const COskSocket&) = delete;

  virtual BOOL Connect(const char* host, int port, int connectTimeout, HWND ownerWnd, DWORD ownerThread, int startMode,
                       const BYTE* greeting, int greetingLength, DWORD waitMs, int reserved);
  virtual BOOL Close();
  virtual BOOL Attach(SOCKET socket, HWND ownerWnd, DWORD ownerThread, int startMode, const BYTE* greeting,
                      int greetingLength, DWORD waitMs, const char* host, int port, int connectTimeout);
  // Sends the request; with route->nReplyExpected waits up to waitMs for its reply, which the
  // caller then owns (FreeMessageData). *timedOut is 1 only when the wait ended without it.
  virtual BOOL Request(OskRoute* route, OskMessage* request, OskMessage* reply, int* timedOut, DWORD waitMs,
                       int cipherFlags, int compressionFlags, BOOL crc, const char* host, int port);
  virtual SOCKET GetSocket();
  virtual LONG GetId();
  virtual void SetId(LONG id);
  virtual BOOL IsConnected();
  virtual BOOL SetCodec(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags);
  virtual BOOL Start(SOCKET socket, HWND ownerWnd, DWORD ownerThread, int startMode, const BYTE* greeting,
                     int greetingLength, DWORD waitMs, const char* host, int port, int connectTimeout,
                     BOOL alreadyConnected);
  virtual void MarkPeersClosed();
  virtual void FreePeers();
  virtual BOOL NewPeer(const char* host, int port);
  virtual OskPeer* FindPeer(const char* host, int port, CString& key);
  virtual OskPeer* FirstPeer(CString& key);
  virtual void SetPeer(const char* host, int port, OskPeer* peer);
  virtual SOCKET CreateSocket(int unused);
  virtual BOOL ConnectTimeout(const char* host, int port, int connectTimeout, BOOL alreadyConnected);
  virtual BOOL Bind(const char* host, int port);
  virtual HWND CreateNotifyWindow();
  virtual BOOL WaitThreadReady(DWORD threadId);
  virtual DWORD ThreadProc();
  virtual BOOL CheckFrame(const BYTE* frame, UINT frameBytes, OskPeer* peer);
  virtual BOOL HandleFrame(const BYTE* frame, UINT frameBytes, OskPeer* peer);
  virtual void OnMessage(const BYTE* bytes, UINT length, OskPeer* peer);
  virtual void OnReply(const BYTE* bytes, UINT length, OskPeer* peer);
  virtual void OnError();
  virtual void OnClose();
  virtual BOOL OnRead();
  virtual void OnWritable();
  // *messageId (when given) receives the id the message went out with.
  virtual BOOL SendFragments(const COskByteBuffer& chunked, int replyExpected, BOOL crc, const char* host, int port,
                             LONG* messageId = nullptr);
  virtual BOOL SendFrame(const BYTE* payload, int length, OskFrameHeader* header, BOOL crc, const char* host, int port);
  virtual BOOL SendRaw(const BYTE* bytes, int length, const char* host, int port);
  virtual int Recv(SOCKET socket, BYTE* buffer, int size, CString& host, int& port);
  virtual int Send(SOCKET socket, const BYTE* bytes, int length, const char* host, int port);
  // Reads until the socket has nothing more; *failed is set on a receive error.
  virtual int ReadAll(CPtrArray& peersWithData, BOOL* failed = nullptr);
  virtual int WriteAll(COskByteBuffer& buffer, const char* host, int port);
  virtual int GetReadChunkSize();
  virtual BOOL OnRawData(OskPeer* peer, const BYTE* bytes, int length);
  virtual void ResetReply(int awaitedId, OskPeer* peer);
  virtual void GetReplyState(int* awaitedId, int* fragments, OskPeer* peer);
  virtual BOOL AppendFragment(COskByteBuffer& buffer, const BYTE* frame, const OskFrameHeader& header);
  virtual BOOL WaitPeerSignal(DWORD waitMs, const char* host, int port);
  virtual BOOL SignalPeer(OskPeer* peer);
  virtual int Chunk(const COskByteBuffer& source, COskByteBuffer& destination);
  virtual int Dechunk(const COskByteBuffer& source, COskByteBuffer& destination);

protected:
  SOCKET m_socket = INVALID_SOCKET;
  LONG m_nConnectionId = 0;
  const BYTE* m_pKey;
  int m_nKeyBits;
  int m_nCipherFlags;
  int m_nCompressionFlags;
  BOOL m_bCrc;
  int m_nMaxChunk;
  int m_nStartMode = OSK_START_GREET;
  HWND m_hOwnerWnd = NULL;
  DWORD m_dwOwnerThread = 0;
  HANDLE m_hReaderThread = NULL;
  HANDLE m_hStopEvent = NULL;
  HANDLE m_hWritableEvent = NULL;
  HWND m_hNotifyWnd = NULL;
  HANDLE m_hReadyEvent = NULL;
  int m_nBytesReceived = 0;
  int m_nReadEvents = 0;
  CRITICAL_SECTION m_peerLock;
  CMapStringToPtr m_peers{10};
  LONG m_nRequestsInFlight = 0;
  // Our own: the reader thread's id, and whether this start's close or reset was reported.
  DWORD m_dwReaderThreadId = 0;
  LONG m_nLostReported = 0;

private:
  static DWORD WINAPI reader_entry(LPVOID self);
  void post_to_owner(OskRoute* route, OskMessage* message);
  void post_library_code(int code);
  void process_receive_buffer(OskPeer* peer, BOOL* ok);
  static void free_peer(OskPeer* peer);
};

BOOL RegisterSocketWindowClass();
void UnregisterSocketWindowClass();
// An empty host gives the any-address, else a dotted address, else the first address of a name
// lookup; nothing resolved: FALSE with WSAEINVAL. Hosts are at most 127 characters.
BOOL ResolveAddress(const char* host, int port, sockaddr_in* address);
// -1 for an invalid socket, a failed query or a socket that is not connected; else the seconds
// since the connect (1 where the system cannot tell).
int GetSocketConnectTime(SOCKET socket);
BOOL IsSocketConnected(SOCKET socket);
