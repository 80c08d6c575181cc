// COskSocket: the reader thread, cutting and checking frames, reassembly and delivery.
#include <cstring>
#include <memory>
#include <new>

#include "net/COskSocket.h"
#include "plat/reader.h"
#include "win/user.h"

// Runs everything that receives: reading, cutting frames, reassembly and decoding all happen
// inside this loop, which is why the receive and message buffers need no lock. A return before the
// loop, when the window or the selection fails, signals the thread handle, and WaitThreadReady
// takes that as a failed start.
DWORD COskSocket::ThreadProc()
{
  // 1. The hidden window and the selection onto it. The window is published before the stop
  //    event is looked at, so that Close either sees it (and posts WM_QUIT) or is seen here.
  HWND window = CreateNotifyWindow();
  if (!window)
    return 1;
  InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_hNotifyWnd), window);
  // The selection also switches the socket to non-blocking, which ReadAll relies on to stop when
  // nothing more has arrived.
  if (WSAAsyncSelect(m_socket, window, WM_OSK_SOCKET, FD_READ | FD_WRITE | FD_CLOSE) != 0 ||
      WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0) {
    // Withdrawn before the window is destroyed, so Close does not pick up a handle that is already
    // gone.
    InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_hNotifyWnd), NULL);
    DestroyWindow(window);
    return 1;
  }

  // 2. The loop.
  MSG msg;
  // GetMessageA gives 0 for WM_QUIT and -1 for an error; testing for more than 0 ends the loop on
  // both.
  while (GetMessageA(&msg, NULL, 0, 0) > 0) {
    // A posted thread message has no window. Answering it from inside the loop proves that the
    // window and the selection succeeded.
    if (msg.message == WM_OSK_READY && msg.hwnd == NULL) {
      SetEvent(m_hReadyEvent);
      continue;
    }
    if (msg.message != WM_OSK_SOCKET || msg.hwnd != window) {
      DispatchMessageA(&msg);
      continue;
    }
    // Events still queued after a stop are passed over without touching the socket, until WM_QUIT
    // arrives.
    if (WaitForSingleObject(m_hStopEvent, 0) == WAIT_OBJECT_0)
      continue;
    if (WSAGETSELECTERROR(msg.lParam) != 0) {
      // The exchange lets one report through per start, whether the loss shows up here, in
      // FD_CLOSE or in a failed recv.
      if (InterlockedExchange(&m_nLostReported, 1) == 0)
        OnError();
      continue;
    }
    switch (WSAGETSELECTEVENT(msg.lParam)) {
    // FALSE from OnRead can mean a failed receive or a bad frame. A bad frame does not set the
    // reported mark, so a later close still gets its own notice.
    case FD_READ:
      if (!OnRead())
        OnError();
      break;
    case FD_WRITE:
      OnWritable();
      break;
    case FD_CLOSE:
      if (InterlockedExchange(&m_nLostReported, 1) == 0)
        OnClose();
      break;
    default:
      break;
    }
  }

  // 3. The window goes with the thread.
  InterlockedExchangePointer(reinterpret_cast<PVOID volatile*>(&m_hNotifyWnd), NULL);
  DestroyWindow(window);
  return 0;
}

// Winsock sends FD_WRITE once after the selection and again when there is room after a send that
// would have blocked, so this event tells a waiting sender to try again.
void COskSocket::OnWritable()
{
  if (m_hWritableEvent)
    SetEvent(m_hWritableEvent);
}

int COskSocket::GetReadChunkSize() { return OSK_READ_CHUNK; }

// FALSE means the bytes were not taken, and ReadAll then stores them in the receive buffer. An
// override that returns TRUE keeps them out of it, yet the peer is still listed as having data.
BOOL COskSocket::OnRawData(OskPeer*, const BYTE*, int) { return FALSE; }

// A TCP stream has a single sender, so no address is reported. ReadAll then looks up the key ":0"
// and, when no peer has it, falls back to FirstPeer.
int COskSocket::Recv(SOCKET socket, BYTE* buffer, int size, CString& host, int& port)
{
  host.Empty();
  port = 0;
  return recv(socket, reinterpret_cast<char*>(buffer), size, 0);
}

int COskSocket::ReadAll(CPtrArray& peersWithData, BOOL* failed)
{
  if (failed)
    *failed = FALSE;
  int chunk = GetReadChunkSize();
  // The scratch buffer of one read; each peer keeps what it received in its own buffer.
  std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[size_t(chunk)]);
  if (!scratch)
    return 0;
  BYTE* buffer = scratch.get();
  int total = 0;
  for (;;) {
    CString host;
    int port = 0;
    int n = Recv(m_socket, buffer, chunk, host, port);
    if (n <= 0) {
      // The would-block error is the normal end; recv 0 is the peer's orderly close, which
      // FD_CLOSE reports.
      if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK && failed)
        *failed = TRUE;
      break;
    }
    CString key;
    OskPeer* peer = FindPeer(host, port, key);
    if (!peer)
      peer = FirstPeer(key);
    if (!peer)
      break;
    total += n;
    if (!OnRawData(peer, buffer, n)) {
      // After a lost stream the bytes are still read, so the socket empties, but they are thrown
      // away and do not list the peer.
      if (peer->bStreamLost)
        continue;
      if (peer->receiveBuffer.Append(buffer, UINT(n)) != UINT(n)) {
        if (failed)
          *failed = TRUE;
        break;
      }
    }
    // Lists a peer once however many reads it took: 10000 bytes read as 4096, 4096 and 1808 give
    // one entry, so OnRead handles its buffer once.
    bool listed = false;
    for (INT_PTR i = 0; i < peersWithData.GetSize(); ++i)
      listed = listed || peersWithData[i] == peer;
    if (!listed)
      peersWithData.Add(peer);
  }
  return total;
}

BOOL COskSocket::OnRead()
{
  // Start sets the counter to 0, so this is true for the first read event of a connection only. If
  // SignalPeer then takes the data as the awaited sign of life, the bytes are cleared and not
  // parsed as frames.
  bool first = ++m_nReadEvents == 1;
  CPtrArray peers;
  BOOL failed = FALSE;
  m_nBytesReceived += ReadAll(peers, &failed);
  BOOL ok = TRUE;
  for (INT_PTR i = 0; i < peers.GetSize(); ++i) {
    auto* peer = static_cast<OskPeer*>(peers[i]);
    if (first && SignalPeer(peer)) {
      peer->receiveBuffer.Clear();
      continue;
    }
    if (ok)
      process_receive_buffer(peer, &ok);
  }
  // A reset seen by recv is reported once, like the FD_CLOSE that follows it.
  if (failed && InterlockedExchange(&m_nLostReported, 1) == 0)
    return FALSE;
  return ok;
}

// Cuts off as many whole frames as the buffer holds and keeps the rest for the next read. With 300
// bytes holding frames of 100 and 150, the offset goes from 0 to 100 to 250, the scan asks for
// more, and 50 bytes remain.
void COskSocket::process_receive_buffer(OskPeer* peer, BOOL* ok)
{
  COskByteBuffer& buffer = peer->receiveBuffer;
  UINT at = 0;
  while (*ok) {
    UINT frameBytes = 0;
    net::FrameScan scan = net::ScanFrame(buffer.GetData(at), buffer.GetSize() - at, m_nMaxChunk, &frameBytes);
    if (scan == net::FrameScan::NeedMore)
      break;
    if (scan == net::FrameScan::Error) {
      // Nothing after a bad length word can be found again: the byte stream is lost.
      peer->bStreamLost = TRUE;
      buffer.Clear();
      *ok = FALSE;
      return;
    }
    // Points into the buffer itself, so the buffer must not change until the frame is handled;
    // that is why the bytes are consumed in one step after the loop.
    const BYTE* frame = buffer.GetData(at);
    // Moved on before the checks, so a rejected frame is consumed as well and does not come up
    // again at the next read.
    at += frameBytes;
    if (!CheckFrame(frame, frameBytes, peer) || !HandleFrame(frame, frameBytes, peer))
      *ok = FALSE;
  }
  buffer.Consume(at);
}

BOOL COskSocket::CheckFrame(const BYTE* frame, UINT frameBytes, OskPeer*)
{
  OskFrameHeader header;
  return net::CheckFrame(frame, frameBytes, &header) != net::FrameCheck::Error;
}

// The route joins the id and reply flag from the frame with this side's own socket and connection
// id, so those two do not depend on what the server sent.
BOOL COskSocket::AppendFragment(COskByteBuffer& buffer, const BYTE* frame, const OskFrameHeader& header)
{
  OskRoute route = {};
  route.nSocket = int32_t(m_socket);
  route.nMessageId = header.nMessageId;
  route.nReplyExpected = header.nReplyExpected;
  route.nConnectionId = GetId();
  return net::AppendFragment(buffer, frame, header, route);
}

// Takes a frame that has passed CheckFrame and adds it either to the message in progress or to the
// awaited reply. FALSE stops the cutting of further frames for this read and ends as an error
// notice to the owner; frames that are merely dropped return TRUE.
BOOL COskSocket::HandleFrame(const BYTE* frame, UINT frameBytes, OskPeer* peer)
{
  if (frameBytes < OSK_FRAME_OVERHEAD + 1)
    return TRUE;  // a frame of length 24 is passed over unread
  OskFrameHeader h;
  plat::Reader(frame, size_t(frameBytes)).record_at(4, h);

  if (h.nType == OSK_FRAME_MESSAGE) {
    switch (net::NextMessageStep(peer->nMessageId, peer->nLastFragment, h)) {
    case net::MessageStep::Drop:
      return TRUE;
    case net::MessageStep::Abandon:
      // 0 and 0 mean that no message is in progress.
      peer->nMessageId = peer->nLastFragment = 0;
      return TRUE;
    case net::MessageStep::Start:
    case net::MessageStep::Append:
      break;
    }
    if (!AppendFragment(peer->messageBuffer, frame, h)) {
      peer->nMessageId = peer->nLastFragment = 0;
      return FALSE;
    }
    // Recorded only after the append succeeded. After fragment 2 of message 7 the peer holds 7 and
    // 2; the last fragment sets both back to 0 before the message is decoded.
    peer->nMessageId = h.nMessageId;
    peer->nLastFragment = h.nFragment;
    if (h.nLastFragment) {
      peer->nMessageId = peer->nLastFragment = 0;
      OnMessage(peer->messageBuffer.GetData(), peer->messageBuffer.GetSize(), peer);
    }
    return TRUE;
  }

  // A reply: the requester sets the awaited id under the same lock.
  COskByteBuffer complete;
  BOOL ok = TRUE;
  EnterCriticalSection(&peer->replyBufferLock);
  switch (net::NextReplyStep(peer->nAwaitedId, peer->nReplyFragments, h)) {
  case net::ReplyStep::Error:
    ok = FALSE;
    break;
  case net::ReplyStep::Drop:
    break;
  case net::ReplyStep::Abandon:
    // Clearing the awaited id ends the reassembly, so later fragments are no longer measured
    // against this request.
    peer->nAwaitedId = 0;
    peer->nReplyFragments = 0;
    ok = FALSE;
    break;
  case net::ReplyStep::Append:
    if (!AppendFragment(peer->replyBuffer, frame, h)) {
      peer->nAwaitedId = 0;
      peer->nReplyFragments = 0;
      ok = FALSE;
      break;
    }
    peer->nReplyFragments = h.nFragment;
    if (h.nLastFragment) {
      // The completed reply leaves the lock's care before it is decoded: a new request may
      // set a new awaited id meanwhile.
      complete.Clear();
      if (complete.Append(peer->replyBuffer.GetData(), peer->replyBuffer.GetSize()) != peer->replyBuffer.GetSize())
        ok = FALSE;
      peer->nAwaitedId = 0;
      peer->nReplyFragments = 0;
    }
    break;
  }
  LeaveCriticalSection(&peer->replyBufferLock);
  // An empty buffer means the reply is still incomplete. OnReply takes replyLock, and since
  // replyBufferLock is already released, the two locks are not nested.
  if (ok && complete.GetSize())
    OnReply(complete.GetData(), complete.GetSize(), peer);
  return ok;
}

// Takes ownership of both records. After a successful post the receiver has to free them; with no
// owner, or when the post fails, they are freed here. A window takes precedence over a thread.
void COskSocket::post_to_owner(OskRoute* route, OskMessage* message)
{
  // One receiver only: each would free the same records.
  BOOL posted = FALSE;
  if (m_hOwnerWnd)
    posted = PostMessageA(m_hOwnerWnd, WM_GAME_SERVER_NOTIFY, WPARAM(route), LPARAM(message));
  else if (m_dwOwnerThread)
    posted = PostThreadMessageA(m_dwOwnerThread, WM_GAME_SERVER_NOTIFY, WPARAM(route), LPARAM(message));
  if (!posted) {
    FreeMessageData(message);
    delete message;
    delete route;
  }
}

// A message that cannot be decoded is dropped without a notice, and the connection goes on.
void COskSocket::OnMessage(const BYTE* bytes, UINT length, OskPeer*)
{
  OskRoute* route = nullptr;
  OskMessage* message = nullptr;
  if (!DecodeReceivedMessage(bytes, length, &route, &message, m_pKey, m_nKeyBits, m_nCipherFlags, m_nCompressionFlags,
                             m_nMaxChunk))
    return;
  post_to_owner(route, message);
}

void COskSocket::OnReply(const BYTE* bytes, UINT length, OskPeer* peer)
{
  OskRoute* route = nullptr;
  OskMessage* message = nullptr;
  if (!DecodeReceivedMessage(bytes, length, &route, &message, m_pKey, m_nKeyBits, m_nCipherFlags, m_nCompressionFlags,
                             m_nMaxChunk))
    return;
  // Read before the route is deleted; it becomes nReplyId, by which a request recognises its own
  // answer.
  int id = route->nMessageId;
  delete route;
  EnterCriticalSection(&peer->replyLock);
  // Releases an earlier reply that is still stored, whose data pointer the assignment below would
  // overwrite.
  FreeMessageData(&peer->reply);
  peer->reply = *message;
  peer->nReplyId = id;
  // Set only after the reply and its id are in place, and still under the lock, so a woken waiter
  // that takes the lock finds both.
  SetEvent(peer->hReplyEvent);
  LeaveCriticalSection(&peer->replyLock);
  delete message;  // its data block now belongs to the stored reply
}

// Reports an event of this side in the same form as a server message, with the code in nHeader[1],
// so the owner handles both through WM_GAME_SERVER_NOTIFY. Without an owner nothing is allocated.
void COskSocket::post_library_code(int code)
{
  if (!m_hOwnerWnd && !m_dwOwnerThread)
    return;
  auto* route = new (std::nothrow) OskRoute();
  auto* message = new (std::nothrow) OskMessage();
  if (!route || !message) {
    delete route;
    delete message;
    return;
  }
  route->nSocket = int32_t(m_socket);
  route->nConnectionId = GetId();
  message->nHeader[1] = code;
  post_to_owner(route, message);
}

// Only tells the owner; the socket stays open and the reader thread goes on until Close is called.
void COskSocket::OnError() { post_library_code(GN_CONNECTION_ERROR); }

void COskSocket::OnClose() { post_library_code(GN_CONNECTION_CLOSED); }

// Empties the old fragments and sets the new id under one hold of the lock, so HandleFrame cannot
// add to a new reply what was left of the last one. An id of 0 means that no reply is awaited.
void COskSocket::ResetReply(int awaitedId, OskPeer* peer)
{
  EnterCriticalSection(&peer->replyBufferLock);
  peer->replyBuffer.Clear();
  peer->nAwaitedId = awaitedId;
  peer->nReplyFragments = 0;
  LeaveCriticalSection(&peer->replyBufferLock);
}

// Both values are read under one hold, so they belong to the same moment. Either pointer may be
// null when its value is not wanted.
void COskSocket::GetReplyState(int* awaitedId, int* fragments, OskPeer* peer)
{
  EnterCriticalSection(&peer->replyBufferLock);
  if (awaitedId)
    *awaitedId = peer->nAwaitedId;
  if (fragments)
    *fragments = peer->nReplyFragments;
  LeaveCriticalSection(&peer->replyBufferLock);
}
