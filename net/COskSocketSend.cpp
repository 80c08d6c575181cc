// COskSocket: requests, frames on the way out, and the waits of a start in mode 1.
#include <cstring>

#include "net/COskCodec.h"
#include "net/COskSocket.h"
#include "plat/clock.h"

namespace {

// Decrements the requests in flight on every way out of Request.
class InFlight {
public:
  explicit InFlight(LONG* counter) : m_counter(counter) { InterlockedIncrement(m_counter); }
  ~InFlight() { InterlockedDecrement(m_counter); }
  InFlight(const InFlight&) = delete;
  InFlight& operator=(const InFlight&) = delete;

private:
  LONG* m_counter;
};

// Holds a critical section for the enclosing block. Request relies on this to release replyLock on
// its return as well as at the end of each loop turn, before it waits again.
class Lock {
public:
  explicit Lock(CRITICAL_SECTION* cs) : m_cs(cs) { EnterCriticalSection(m_cs); }
  ~Lock() { LeaveCriticalSection(m_cs); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

private:
  CRITICAL_SECTION* m_cs;
};

}  // namespace

// Answers the number of pieces written; 0 means an empty source, a bad chunk size or a failed
// append, and Request gives up on it.
int COskSocket::Chunk(const COskByteBuffer& source, COskByteBuffer& destination)
{
  return ChunkCompose(source, destination, m_nMaxChunk);
}

int COskSocket::Dechunk(const COskByteBuffer& source, COskByteBuffer& destination)
{
  return ChunkDecompose(source, destination, m_nMaxChunk);
}

// Encodes, cuts and sends one message, then waits on the peer's reply event if the route asks for
// a reply. timedOut turns 1 when the wait ends without the reply, also when the stop event ended
// it; failures before the wait leave it 0.
BOOL COskSocket::Request(OskRoute* route, OskMessage* request, OskMessage* reply, int* timedOut, DWORD waitMs,
                         int cipherFlags, int compressionFlags, BOOL crc, const char* host, int port)
{
  // 1. Counted while it runs, so that Close waits before freeing the peer.
  InFlight inFlight(&m_nRequestsInFlight);
  if (timedOut)
    *timedOut = 0;
  if (!route || !request)
    return FALSE;

  // 2. A usable peer.
  CString key;
  OskPeer* peer = FindPeer(host, port, key);
  if (!peer)
    peer = FirstPeer(key);
  // Comparing and exchanging 0 with 0 is an atomic read that changes nothing. SendFrame raises
  // nClosed after a partial write, and from then on requests to this peer are refused.
  if (!peer || InterlockedCompareExchange(&peer->nClosed, 0, 0) > 0)
    return FALSE;

  // 3. Encode with the call's flags where given, else the socket's.
  COskByteBuffer encoded, chunked;
  chunked.Clear();
  if (!net::EncodeMessage(*request, m_pKey, m_nKeyBits, cipherFlags ? cipherFlags : m_nCipherFlags,
                          compressionFlags ? compressionFlags : m_nCompressionFlags, encoded))
    return FALSE;

  // 4. Cut and send; the awaited id is recorded before the first frame leaves.
  if (Chunk(encoded, chunked) <= 0)
    return FALSE;
  BOOL wantReply = route->nReplyExpected != 0;
  LONG id = 0;
  if (!SendFragments(chunked, wantReply ? 1 : 0, crc, host, port, &id))
    return FALSE;

  // 5. No reply wanted.
  if (!wantReply)
    return TRUE;

  // 6. Wait for this request's reply: a stored reply of an earlier, timed-out request is not it.
  plat::Ticks deadline = plat::deadline_after(waitMs);
  HANDLE handles[2] = {m_hStopEvent, peer->hReplyEvent};
  for (;;) {
    plat::Ticks now = plat::clock_ticks();
    // The time left is worked out anew on each turn, so replies to other requests cannot stretch
    // the wait: with 5000 ms allowed and a stale reply after 3000, the next wait gets 2000. A
    // deadline already passed gives 0, which still picks up an event that is set.
    DWORD left = deadline == plat::kNoDeadline ? INFINITE : DWORD(deadline > now ? deadline - now : 0);
    // When both events are set, the lowest index is reported, so a stop at index 0 wins over a
    // reply.
    if (WaitForMultipleObjects(2, handles, FALSE, left) != WAIT_OBJECT_0 + 1) {
      if (timedOut)
        *timedOut = 1;
      return FALSE;
    }
    // 7. Take the reply; the caller owns the copy's data.
    Lock lock(&peer->replyLock);
    if (peer->nReplyId == int(id)) {
      if (reply)
        CopyMessage(reply, &peer->reply);
      // The copy has its own block, so the peer's block is freed here, and the zeroed id keeps the
      // same reply from being taken twice.
      FreeMessageData(&peer->reply);
      peer->nReplyId = 0;
      return TRUE;
    }
    // The stored reply has another id. Without this reset the event would stay set and the loop
    // would spin instead of waiting.
    ResetEvent(peer->hReplyEvent);
  }
}

// Walks the [int32 length][bytes] pieces that Chunk made and sends the bytes of each as one frame,
// without the length. All frames share one message id and are numbered from 1: 9000 bytes cut at
// 4000 leave as fragments 1, 2 and 3, the last holding 1000 bytes.
BOOL COskSocket::SendFragments(const COskByteBuffer& chunked, int replyExpected, BOOL crc, const char* host, int port,
                               LONG* messageId)
{
  if (m_socket == INVALID_SOCKET || m_socket == 0 || !IsConnected())
    return FALSE;
  CString key;
  OskPeer* peer = FindPeer(host, port, key);
  if (!peer)
    peer = FirstPeer(key);
  if (!peer || InterlockedCompareExchange(&peer->nClosed, 0, 0) > 0)
    return FALSE;

  LONG id = InterlockedIncrement(&peer->nNextMessageId);
  if (messageId)
    *messageId = id;
  if (replyExpected)
    ResetReply(int(id), peer);

  const BYTE* at = chunked.GetData();
  UINT left = chunked.GetSize();
  int fragment = 0;
  while (left >= 4) {
    int32_t n;
    memcpy(&n, at, 4);
    // left is at least 4 here, so the subtraction cannot wrap; a piece that is empty or claims
    // more than remains stops the sending.
    if (n < 1 || UINT(n) > left - 4)
      return FALSE;
    OskFrameHeader header = {};
    header.nType = OSK_FRAME_MESSAGE;
    header.nMessageId = int32_t(id);
    header.nFragment = ++fragment;
    // The piece that ends exactly at the end of the buffer is the last one.
    header.nLastFragment = UINT(n) + 4 == left ? 1 : 0;
    header.nReplyExpected = replyExpected ? 1 : 0;
    if (!SendFrame(at + 4, n, &header, crc || m_bCrc, host, port))
      return FALSE;
    at += 4 + n;
    left -= 4 + UINT(n);
  }
  return fragment > 0;
}

BOOL COskSocket::SendFrame(const BYTE* payload, int length, OskFrameHeader* header, BOOL crc, const char* host,
                           int port)
{
  if (m_socket == INVALID_SOCKET || m_socket == 0 || !IsConnected() || length < 1 || length > m_nMaxChunk)
    return FALSE;
  CString key;
  OskPeer* peer = FindPeer(host, port, key);
  if (!peer)
    peer = FirstPeer(key);
  if (!peer)
    return FALSE;
  // The sequence number advances with each frame, while the message id stays the same across the
  // fragments of a message.
  header->nSequence = InterlockedIncrement(&peer->nNextSequence);
  COskByteBuffer frame;
  frame.Clear();
  if (!net::BuildFrame(frame, *header, payload, UINT(length), crc))
    return FALSE;
  // Taken before WriteAll, which consumes the buffer as it sends.
  UINT total = frame.GetSize();
  int sent = WriteAll(frame, host, port);
  if (sent == int(total))
    return TRUE;
  if (sent > 0) {
    // Part of a frame went out: the server can no longer find the next frame's start, so the
    // connection is broken for sending and the owner hears of it.
    InterlockedIncrement(&peer->nClosed);
    // The exchange lets only the first of several failing threads call OnError. If no byte went
    // out, the stream is still whole and the peer stays open.
    if (InterlockedExchange(&m_nLostReported, 1) == 0)
      OnError();
  }
  return FALSE;
}

// Sends bytes wrapped by BuildGreeting rather than as a frame: no peer is looked up and no
// sequence number is used.
BOOL COskSocket::SendRaw(const BYTE* bytes, int length, const char* host, int port)
{
  if (m_socket == INVALID_SOCKET || m_socket == 0 || !IsConnected())
    return FALSE;
  COskByteBuffer out;
  out.Clear();
  if (!net::BuildGreeting(out, bytes, length))
    return FALSE;
  UINT total = out.GetSize();
  return WriteAll(out, host, port) == int(total);
}

int COskSocket::Send(SOCKET socket, const BYTE* bytes, int length, const char*, int)
{
  return send(socket, reinterpret_cast<const char*>(bytes), length, 0);
}

// Sends until the buffer is empty or progress stops, and answers the bytes that went out. Callers
// compare this with the full size, since a short count means part of the data was sent.
int COskSocket::WriteAll(COskByteBuffer& buffer, const char* host, int port)
{
  int total = 0;
  while (buffer.GetSize() > 0) {
    int n = Send(m_socket, buffer.GetData(), int(buffer.GetSize()), host, port);
    if (n > 0) {
      buffer.Consume(UINT(n));
      total += n;
      continue;
    }
    if (n < 0 && WSAGetLastError() == WSAEWOULDBLOCK && m_hStopEvent && m_hWritableEvent) {
      HANDLE handles[2] = {m_hStopEvent, m_hWritableEvent};
      // Each time the socket would block, this waits up to 1000 ms for the writable event. The
      // limit applies to one stall, not to the whole buffer; a timeout or the stop event ends the
      // loop with the count so far.
      if (WaitForMultipleObjects(2, handles, FALSE, 1000) == WAIT_OBJECT_0 + 1)
        continue;
    }
    break;
  }
  return total;
}

// Waits for the event that SignalPeer sets. Unlike the sending methods it does not fall back to
// the first peer.
BOOL COskSocket::WaitPeerSignal(DWORD waitMs, const char* host, int port)
{
  CString key;
  OskPeer* peer = FindPeer(host, port, key);
  if (!peer)
    return FALSE;
  if (WaitForSingleObject(peer->hReplyEvent, waitMs) != WAIT_OBJECT_0)
    return FALSE;
  // Uses up the signal, so that the next wait needs a new one.
  ResetEvent(peer->hReplyEvent);
  return TRUE;
}

BOOL COskSocket::SignalPeer(OskPeer* peer)
{
  if (m_nStartMode != OSK_START_WAIT_PEER)
    return FALSE;
  SetEvent(peer->hReplyEvent);
  return TRUE;
}
