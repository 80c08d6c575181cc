// COskSocket: construction, starting and closing, the peer table and the address helpers.
#include "net/COskSocket.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "net/OskUtil.h"
#include "win/user.h"

namespace {

// Every start takes a new number; the first is 1.
LONG g_nConnectionCounter = 0;

// Everything gets default handling. The socket events need no case here, because ThreadProc takes
// WM_OSK_SOCKET out of its message loop before anything is dispatched.
LRESULT CALLBACK socket_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Builds the text under which a peer is stored, such as "example:7000" for host example and port
// 7000. A null host counts as empty, so null and "" with port 0 share the key ":0". Storing and
// finding both go through here, so a change of format has to stay in this one place.
CString peer_key(const char* host, int port)
{
  CString key;
  key.Format("%s:%d", host ? host : "", port);
  return key;
}

}  // namespace

// Has to succeed before a start: without the class CreateNotifyWindow gets no window, ThreadProc
// ends at once and WaitThreadReady reports a failed start.
BOOL RegisterSocketWindowClass()
{
  WNDCLASSA wc = {};
  wc.style = 0;
  wc.lpfnWndProc = socket_window_proc;
  wc.hCursor = LoadCursorA(NULL, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
  wc.lpszClassName = OSK_SOCKET_WINDOW_CLASS;
  return RegisterClassA(&wc) != 0;
}

void UnregisterSocketWindowClass() { UnregisterClassA(OSK_SOCKET_WINDOW_CLASS, NULL); }

BOOL ResolveAddress(const char* host, int port, sockaddr_in* address)
{
  char name[128];
  // Cuts a longer host to 127 characters plus the terminator and turns null into the empty host.
  snprintf(name, sizeof name, "%s", host ? host : "");
  memset(address, 0, sizeof *address);
  address->sin_family = AF_INET;
  address->sin_port = htons(USHORT(port));
  if (name[0] == 0) {
    address->sin_addr.s_addr = htonl(INADDR_ANY);
    return TRUE;
  }
  ULONG dotted = inet_addr(name);
  if (dotted != INADDR_NONE) {
    address->sin_addr.s_addr = dotted;
    return TRUE;
  }
  hostent* entry = gethostbyname(name);
  // The copy below takes exactly four bytes, so an entry with no address or with another address
  // length counts as unresolved.
  if (entry && entry->h_addr_list && entry->h_addr_list[0] && entry->h_length == 4) {
    memcpy(&address->sin_addr, entry->h_addr_list[0], 4);
    return TRUE;
  }
  // Replaces whatever error the lookup left, so callers see one code for every unresolved host.
  WSASetLastError(WSAEINVAL);
  return FALSE;
}

int GetSocketConnectTime(SOCKET socket)
{
  if (socket == INVALID_SOCKET || socket == 0)
    return -1;
  DWORD flags = 0;
  // Systems below this flag value are not asked for the connect time; the answer 1 then makes
  // IsSocketConnected say TRUE for any socket handle that passed the first test.
  if (!GetOsFlags(&flags) || flags < OSF_NT4)
    return 1;
  DWORD seconds = 0;
  int size = sizeof seconds;
  if (getsockopt(socket, SOL_SOCKET, SO_CONNECT_TIME, reinterpret_cast<char*>(&seconds), &size) != 0)
    return -1;
  // Winsock answers 0xFFFFFFFF for a socket that is not connected. A connection made less than a
  // second ago gives 0, which is a valid time and still counts as connected.
  return seconds == 0xFFFFFFFFu ? -1 : int(seconds);
}

BOOL IsSocketConnected(SOCKET socket) { return GetSocketConnectTime(socket) != -1; }

// Keeps the key pointer, not a copy, so the key bytes must stay valid while this object decodes. A
// maxChunk outside 1 to OSK_MAX_CHUNK, for example 0, becomes OSK_MAX_CHUNK. No socket, event or
// thread exists until Start.
COskSocket::COskSocket(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags, BOOL crc, int maxChunk)
    : m_pKey(key), m_nKeyBits(keyBits), m_nCipherFlags(cipherFlags), m_nCompressionFlags(compressionFlags), m_bCrc(crc),
      m_nMaxChunk(maxChunk >= 1 && maxChunk <= OSK_MAX_CHUNK ? maxChunk : OSK_MAX_CHUNK)
{
  InitializeCriticalSection(&m_peerLock);
}

// The lock goes last because FreePeers enters it. Virtual calls made from a destructor reach this
// class's own versions, so a derived class that overrides Close must call it before its own part
// is destroyed.
COskSocket::~COskSocket()
{
  // An owner that forgot Close would leave the reader thread reading freed peers.
  if (m_hReaderThread)
    Close();
  FreePeers();
  DeleteCriticalSection(&m_peerLock);
}

SOCKET COskSocket::GetSocket() { return m_socket; }

// Exchanging 0 for 0 changes nothing and serves as an atomic read: the reader thread puts the id
// into routes while another thread may set it.
LONG COskSocket::GetId() { return InterlockedCompareExchange(&m_nConnectionId, 0, 0); }

void COskSocket::SetId(LONG id) { InterlockedExchange(&m_nConnectionId, id); }

BOOL COskSocket::IsConnected() { return IsSocketConnected(m_socket); }

// OnMessage and OnReply pass these fields on at each decode, so new settings apply from the next
// completed message. The key is again held by pointer, and the CRC choice and chunk limit stay as
// constructed.
BOOL COskSocket::SetCodec(const BYTE* key, int keyBits, int cipherFlags, int compressionFlags)
{
  m_pKey = key;
  m_nKeyBits = keyBits;
  m_nCipherFlags = cipherFlags;
  m_nCompressionFlags = compressionFlags;
  return TRUE;
}

SOCKET COskSocket::CreateSocket(int) { return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

// Start owns the new socket from the call on and closes it if any later step fails.
BOOL COskSocket::Connect(const char* host, int port, int connectTimeout, HWND ownerWnd, DWORD ownerThread,
                         int startMode, const BYTE* greeting, int greetingLength, DWORD waitMs, int reserved)
{
  SOCKET s = CreateSocket(reserved);
  if (s == INVALID_SOCKET)
    return FALSE;
  return Start(s, ownerWnd, ownerThread, startMode, greeting, greetingLength, waitMs, host, port, connectTimeout,
               FALSE);
}

// Takes over the socket: a failed start closes it too, so the caller must not close it again. Host
// and port make no connection here but still name the peer in the table.
BOOL COskSocket::Attach(SOCKET socket, HWND ownerWnd, DWORD ownerThread, int startMode, const BYTE* greeting,
                        int greetingLength, DWORD waitMs, const char* host, int port, int connectTimeout)
{
  return Start(socket, ownerWnd, ownerThread, startMode, greeting, greetingLength, waitMs, host, port, connectTimeout,
               TRUE);
}

// Chains its steps through ok, so the first failure skips the rest and Close undoes whatever was
// made. It expects a new or closed object, because the handles and the socket are overwritten
// without being closed first.
BOOL COskSocket::Start(SOCKET socket, HWND ownerWnd, DWORD ownerThread, int startMode, const BYTE* greeting,
                       int greetingLength, DWORD waitMs, const char* host, int port, int connectTimeout,
                       BOOL alreadyConnected)
{
  // 1. Owner, mode, events, socket and a new connection id.
  m_hOwnerWnd = ownerWnd;
  m_dwOwnerThread = ownerThread;
  m_nStartMode = startMode;
  // Manual-reset, so once Close sets it, it stays set for everyone who looks. The writable event
  // below resets itself instead, so one signal satisfies one wait.
  m_hStopEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  m_hWritableEvent = CreateEventA(NULL, FALSE, FALSE, NULL);
  m_hReadyEvent = CreateEventA(NULL, TRUE, FALSE, NULL);
  m_socket = socket;
  m_nBytesReceived = 0;
  m_nReadEvents = 0;
  // Rearms the report: each start may tell the owner once that its connection was lost.
  InterlockedExchange(&m_nLostReported, 0);
  // The first start gets 1, the next 2, and a start that fails later has still used up its number.
  // Close puts the id back to 0.
  SetId(InterlockedIncrement(&g_nConnectionCounter));
  bool ok = m_hStopEvent && m_hWritableEvent && m_hReadyEvent;

  // 2. The connection and its peer.
  ok = ok && ConnectTimeout(host, port, connectTimeout, alreadyConnected) && NewPeer(host, port);

  // 3. The greeting.
  if (ok && startMode == OSK_START_GREET)
    ok = SendRaw(greeting, greetingLength, host, port) != FALSE;

  // 4. The reader thread, which must answer before the start counts.
  if (ok) {
    // The events, the peer and the greeting come before this line because the new thread selects
    // the socket at once, which makes it non-blocking and starts the reading.
    m_hReaderThread = CreateThread(NULL, 0, reader_entry, this, 0, &m_dwReaderThreadId);
    ok = m_hReaderThread && WaitThreadReady(m_dwReaderThreadId);
  }

  // 5. Mode 1 waits for the peer's first bytes.
  if (ok && startMode == OSK_START_WAIT_PEER)
    ok = WaitPeerSignal(waitMs, host, port) != FALSE;
  if (ok)
    return TRUE;

  // 6. A failed start ends closed.
  Close();
  return FALSE;
}

// The thread holds a bare pointer to the object, so the object has to outlive it; Close joins the
// thread for that reason.
DWORD WINAPI COskSocket::reader_entry(LPVOID self) { return static_cast<COskSocket*>(self)->ThreadProc(); }

BOOL COskSocket::ConnectTimeout(const char* host, int port, int connectTimeout, BOOL alreadyConnected)
{
  // An attached socket keeps its blocking mode and is not checked here.
  if (alreadyConnected)
    return TRUE;
  sockaddr_in address;
  if (m_socket == INVALID_SOCKET || !ResolveAddress(host, port, &address))
    return FALSE;
  // The connect itself is non-blocking, so the time-out bounds all of it.
  ULONG nonBlocking = 1;
  if (ioctlsocket(m_socket, FIONBIO, &nonBlocking) != 0)
    return FALSE;
  BOOL ok = FALSE;
  // A non-blocking connect normally fails with WSAEWOULDBLOCK, meaning it is under way; any other
  // error leaves ok FALSE.
  if (connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    ok = TRUE;
  } else if (WSAGetLastError() == WSAEWOULDBLOCK) {
    fd_set writable, failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(m_socket, &writable);
    // Winsock reports a finished connect in the write set and a refused one in the except set, so
    // both have to be watched or a refusal would last the full time-out.
    FD_SET(m_socket, &failed);
    // Whole seconds: 15 waits at most 15 seconds, while 0 or a negative value makes select look
    // once and return.
    TIMEVAL wait = {connectTimeout > 0 ? connectTimeout : 0, 0};
    if (select(0, NULL, &writable, &failed, &wait) > 0 && FD_ISSET(m_socket, &writable) &&
        !FD_ISSET(m_socket, &failed)) {
      int error = 0;
      int size = sizeof error;
      ok = getsockopt(m_socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) == 0 && error == 0;
    }
  }
  // The greeting goes out before the reader selects the socket: back to blocking for it.
  ULONG blocking = 0;
  ioctlsocket(m_socket, FIONBIO, &blocking);
  return ok;
}

BOOL COskSocket::Bind(const char* host, int port)
{
  sockaddr_in address;
  if (!ResolveAddress(host, port, &address))
    return FALSE;
  return bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// Must run on the reader thread, since Windows queues a window's messages to the thread that
// created it. Without WS_VISIBLE and with no size it never appears.
HWND COskSocket::CreateNotifyWindow()
{
  return CreateWindowExA(0, OSK_SOCKET_WINDOW_CLASS, "", WS_POPUP, 0, 0, 0, 0, NULL, NULL, NULL, NULL);
}

BOOL COskSocket::WaitThreadReady(DWORD threadId)
{
  // The post fails until the thread has its queue; about 5 seconds of failures give up. A
  // successful post still needs the thread's answer: a thread that ends without it, for
  // instance because it could not make its window, is a failed start.
  HANDLE handles[3] = {m_hStopEvent, m_hReaderThread, m_hReadyEvent};
  // Each round waits up to 100 ms before it posts, so the 51st failed post, after about 5.1
  // seconds, gives up.
  for (int failures = 0;;) {
    // With several handles signalled the lowest index is returned, so a stop or an ended thread
    // wins over the ready event.
    DWORD w = WaitForMultipleObjects(3, handles, FALSE, 100);
    if (w == WAIT_OBJECT_0 + 2)
      return TRUE;
    if (w != WAIT_TIMEOUT)
      return FALSE;
    if (PostThreadMessageA(threadId, WM_OSK_READY, 0, 0))
      return WaitForMultipleObjects(3, handles, FALSE, 5000) == WAIT_OBJECT_0 + 2;
    if (++failures > 50)
      return FALSE;
  }
}

// Tests each handle before using it and clears it afterwards, so it can tidy up a start that
// failed halfway, and a second call finds nothing left to release.
BOOL COskSocket::Close()
{
  // 1. Stop the reader thread and wait for it to end: it reads the peers freed below.
  if (m_hStopEvent)
    SetEvent(m_hStopEvent);
  HWND notify = static_cast<HWND>(
      InterlockedCompareExchangePointer(reinterpret_cast<PVOID volatile*>(&m_hNotifyWnd), NULL, NULL));
  // The stop event alone would not wake GetMessageA; WM_QUIT does, and ends the loop.
  if (notify)
    PostMessageA(notify, WM_QUIT, 0, 0);
  if (m_hReaderThread) {
    // Called on the reader thread itself, this wait would never end.
    if (GetCurrentThreadId() != m_dwReaderThreadId)
      WaitForSingleObject(m_hReaderThread, INFINITE);
    CloseHandle(m_hReaderThread);
    m_hReaderThread = NULL;
    m_dwReaderThreadId = 0;
  }

  // 2. Requests of other threads see the closed mark and the stop event; let them leave
  //    before the socket and the events they wait on go away.
  MarkPeersClosed();
  // Looks up to 30 times, 100 ms apart, so running requests hold up the closing for about 3
  // seconds at most.
  for (int i = 0; i < 30 && InterlockedCompareExchange(&m_nRequestsInFlight, 0, 0) > 0; ++i)
    Sleep(100);

  // 3. The socket, the id and the events.
  if (m_socket != INVALID_SOCKET && m_socket != 0)
    closesocket(m_socket);
  // With this value IsConnected answers FALSE without a query, and a repeated Close does not close
  // the handle twice.
  m_socket = INVALID_SOCKET;
  SetId(0);
  for (HANDLE* h : {&m_hWritableEvent, &m_hStopEvent, &m_hReadyEvent}) {
    if (*h)
      CloseHandle(*h);
    *h = NULL;
  }
  m_nBytesReceived = 0;
  m_nReadEvents = 0;

  // 4. The peers.
  FreePeers();
  InterlockedExchange(&m_nRequestsInFlight, 0);
  return TRUE;
}

// Only raises each peer's counter; the peers stay in the table, because requests still on their
// way out use them until FreePeers runs.
void COskSocket::MarkPeersClosed()
{
  EnterCriticalSection(&m_peerLock);
  POSITION pos = m_peers.GetStartPosition();
  while (pos) {
    CString key;
    void* value = nullptr;
    m_peers.GetNextAssoc(pos, key, value);
    InterlockedIncrement(&static_cast<OskPeer*>(value)->nClosed);
  }
  LeaveCriticalSection(&m_peerLock);
}

// Frees the stored reply's data as well as the peer. No thread may hold or wait for either of the
// two locks, as both are deleted here, and the caller has to drop the table entry itself.
void COskSocket::free_peer(OskPeer* peer)
{
  if (!peer)
    return;
  if (peer->hReplyEvent)
    CloseHandle(peer->hReplyEvent);
  FreeMessageData(&peer->reply);
  DeleteCriticalSection(&peer->replyLock);
  DeleteCriticalSection(&peer->replyBufferLock);
  delete peer;
}

// The map holds bare pointers, so RemoveAll alone would delete no peer. Freeing and emptying
// happen under one hold of the lock, so no lookup can return a peer already freed.
void COskSocket::FreePeers()
{
  EnterCriticalSection(&m_peerLock);
  POSITION pos = m_peers.GetStartPosition();
  while (pos) {
    CString key;
    void* value = nullptr;
    m_peers.GetNextAssoc(pos, key, value);
    free_peer(static_cast<OskPeer*>(value));
  }
  m_peers.RemoveAll();
  LeaveCriticalSection(&m_peerLock);
}

BOOL COskSocket::NewPeer(const char* host, int port)
{
  // Made first, so that a failure up to the allocation has only this one handle to give back.
  HANDLE event = CreateEventA(NULL, TRUE, FALSE, NULL);
  if (!event)
    return FALSE;
  auto* peer = new (std::nothrow) OskPeer;
  if (!peer) {
    CloseHandle(event);
    return FALSE;
  }
  peer->nClosed = 0;
  peer->hReplyEvent = event;
  // OnReply and free_peer hand this record to FreeMessageData even when no reply was ever stored,
  // so it must not hold stray pointers.
  memset(&peer->reply, 0, sizeof peer->reply);
  InitializeCriticalSection(&peer->replyLock);
  peer->receiveBuffer.Clear();
  peer->messageBuffer.Clear();
  peer->nMessageId = 0;
  peer->nLastFragment = 0;
  InitializeCriticalSection(&peer->replyBufferLock);
  peer->replyBuffer.Clear();
  peer->nAwaitedId = 0;
  peer->nReplyFragments = 0;
  peer->nNextMessageId = 0;
  peer->nNextSequence = 0;
  peer->nReplyId = 0;
  peer->bStreamLost = FALSE;

  CString key = peer_key(host, port);
  EnterCriticalSection(&m_peerLock);
  void* old = nullptr;
  // A second peer for the same host and port replaces the first. The old one is freed here because
  // SetAt would only overwrite its pointer.
  if (m_peers.Lookup(key, old))
    free_peer(static_cast<OskPeer*>(old));
  m_peers.SetAt(key, peer);
  LeaveCriticalSection(&m_peerLock);
  return TRUE;
}

// The lock covers the lookup, not the peer returned, which stays valid until FreePeers runs or
// NewPeer replaces it. The key is filled in even when nothing is found.
OskPeer* COskSocket::FindPeer(const char* host, int port, CString& key)
{
  key = peer_key(host, port);
  void* value = nullptr;
  EnterCriticalSection(&m_peerLock);
  BOOL found = m_peers.Lookup(key, value);
  LeaveCriticalSection(&m_peerLock);
  return found ? static_cast<OskPeer*>(value) : nullptr;
}

// First means first in the map's own order, not the oldest. An empty table gives null and leaves
// the key as it was.
OskPeer* COskSocket::FirstPeer(CString& key)
{
  void* value = nullptr;
  EnterCriticalSection(&m_peerLock);
  POSITION pos = m_peers.GetStartPosition();
  if (pos)
    m_peers.GetNextAssoc(pos, key, value);
  LeaveCriticalSection(&m_peerLock);
  return static_cast<OskPeer*>(value);
}

// From here on the table owns the peer, and FreePeers will delete it, so it has to come from new
// with its locks initialised.
void COskSocket::SetPeer(const char* host, int port, OskPeer* peer)
{
  EnterCriticalSection(&m_peerLock);
  m_peers.SetAt(peer_key(host, port), peer);
  LeaveCriticalSection(&m_peerLock);
}
