#include "tools/server/ServerConnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "net/COskCipher.h"
#include "net/COskCodec.h"

namespace srv {

ServerConnection::ServerConnection(UniqueFd fd, int id, const uint8_t* key, int64_t nNowMs)
    : m_fd(std::move(fd)), m_nId(id), m_nConnectedMs(nNowMs), m_nHeardMs(nNowMs)
{
  memcpy(m_key, key, sizeof(m_key));
  m_message.Clear();
}

ServerConnection::~ServerConnection() { memset(m_key, 0, sizeof(m_key)); }

bool ServerConnection::fail(const char* why)
{
  m_bFailed = true;
  m_error = why;
  return false;
}

bool ServerConnection::TakeChatLine(int64_t nNowMs, int nBurst, int nPerMinute)
{
  if (nBurst <= 0)
    return true;  // no limit
  if (!m_pChat)
    m_pChat = std::make_unique<TokenBucket>(nBurst, nPerMinute / 60.0);
  m_pChat->Refill(nNowMs);
  // A full burst again: the sender calmed down, and is told again when it floods again.
  if (m_pChat->full())
    m_bChatToldOff = false;
  return m_pChat->Take();
}

ServerConnection::Status ServerConnection::OnReadable(const std::function<void(const Request&)>& handler,
                                                      int64_t nNowMs)
{
  // One bounded read per turn: what else the socket holds is read on the next turns, after the
  // other connections had theirs.
  static_assert(kReadPerTurn <= 64 * 1024);
  m_requests.Refill(nNowMs);
  // Requests read before and held back by the rate go first.
  if (!handle_frames(handler) || m_bFailed)
    return Status::Error;
  if (!m_requests.can_take())
    return Status::Open;
  BYTE buf[kReadPerTurn];
  for (;;) {
    ssize_t n = recv(m_fd.get(), buf, sizeof(buf), 0);
    if (n == 0)
      return Status::Closed;
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return Status::Open;
      fail(strerror(errno));
      return Status::Error;
    }
    m_nHeardMs = nNowMs;
    m_in.insert(m_in.end(), buf, buf + n);
    if (!handle_frames(handler) || m_bFailed)
      return Status::Error;
    return Status::Open;
  }
}

bool ServerConnection::handle_frames(const std::function<void(const Request&)>& handler)
{
  size_t at = 0;
  // 1. The greeting: [int32 n][n bytes], the client's fixed text with its zero.
  if (!m_bGreeted) {
    if (m_in.size() < 4)
      return true;
    int32_t n;
    memcpy(&n, m_in.data(), 4);
    if (n <= 0 || n > 256)
      return fail("bad greeting length");
    if (m_in.size() < 4 + (size_t)n)
      return true;
    if (n != OSK_GREETING_LENGTH || memcmp(m_in.data() + 4, OSK_GREETING_TEXT, OSK_GREETING_LENGTH))
      return fail("wrong greeting");
    m_bGreeted = true;
    at = 4 + n;
  }
  // 2. Frames, each judged by its length word before it is waited for; as many as the request
  // rate allows, the rest stay buffered.
  while (!m_bFailed && m_requests.can_take()) {
    UINT frameBytes = 0;
    net::FrameScan scan = net::ScanFrame(m_in.data() + at, UINT(m_in.size() - at), OSK_MAX_CHUNK, &frameBytes);
    if (scan == net::FrameScan::NeedMore)
      break;
    if (scan == net::FrameScan::Error)
      return fail("bad frame length");
    const BYTE* frame = m_in.data() + at;
    at += frameBytes;
    OskFrameHeader h;
    net::FrameCheck check = net::CheckFrame(frame, frameBytes, &h);
    if (check == net::FrameCheck::Skip)
      continue;
    if (check == net::FrameCheck::Error)
      return fail("bad frame");
    // Clients send messages only; a reply frame from a client breaks the protocol.
    if (h.nType != OSK_FRAME_MESSAGE)
      return fail("reply frame from a client");
    switch (net::NextMessageStep(m_nProgressId, m_nLastFragment, h)) {
    case net::MessageStep::Drop:
      continue;
    case net::MessageStep::Abandon:
      m_nProgressId = m_nLastFragment = 0;
      continue;
    case net::MessageStep::Start: {
      // The outer stage of every message is the cipher stage: a client without the key does
      // not get its bytes read as a plain request.
      int32_t nFlags = 0;
      if (frameBytes >= OSK_FRAME_OVERHEAD + 4)
        memcpy(&nFlags, frame + OSK_FRAME_OVERHEAD, 4);
      if (nFlags != OSK_CIPHER_AES)
        return fail("message without the cipher stage");
      break;
    }
    case net::MessageStep::Append:
      break;
    }
    OskRoute route = {};
    route.nSocket = m_fd.get();
    route.nMessageId = h.nMessageId;
    route.nReplyExpected = h.nReplyExpected;
    route.nConnectionId = m_nId;
    if (!net::AppendFragment(m_message, frame, h, route) || m_message.GetSize() > kMaxRequestBytes)
      return fail("request too long");
    m_nProgressId = h.nMessageId;
    m_nLastFragment = h.nFragment;
    if (!h.nLastFragment)
      continue;
    m_nProgressId = m_nLastFragment = 0;
    m_requests.Take();
    OskRoute* pRoute = nullptr;
    OskMessage* pMessage = nullptr;
    // The server's connections do not compress: a compressed request is refused before it is
    // inflated, and no request grows past the request limit.
    if (!DecodeReceivedMessage(m_message.GetData(), m_message.GetSize(), &pRoute, &pMessage, m_key, 128, OSK_CIPHER_AES,
                               0, OSK_MAX_CHUNK, kMaxRequestBytes, FALSE))
      return fail("request does not decode");
    Request r;
    r.nCode = pMessage->nHeader[1];
    r.nMessageId = pRoute->nMessageId;
    r.bReplyExpected = pRoute->nReplyExpected != 0;
    r.pData = pMessage->pData;
    r.nLength = pMessage->nDataLength;
    handler(r);
    FreeMessageData(pMessage);
    delete pMessage;
    delete pRoute;
  }
  m_in.erase(m_in.begin(), m_in.begin() + (ptrdiff_t)std::min(at, m_in.size()));
  return !m_bFailed;
}

bool ServerConnection::queue_message(int nType, int nMessageId, int nCode, const void* pData, int nLength)
{
  if (m_bFailed)
    return false;
  OskMessage m = {};
  m.nHeader[1] = nCode;
  m.nDataLength = nLength > 0 ? nLength : 0;
  m.pData = (BYTE*)pData;
  COskByteBuffer encoded, frames;
  encoded.Clear();
  frames.Clear();
  if (!net::EncodeMessage(m, m_key, 128, OSK_CIPHER_AES, 0, encoded))
    return fail("cannot encode");
  if (!net::BuildMessageFrames(frames, encoded, nType, nMessageId, &m_nSequence, 0, OSK_MAX_CHUNK, TRUE))
    return fail("cannot frame");
  if (m_nPending + frames.GetSize() > kMaxPendingOutput)
    return fail("client does not read");
  append_output(frames.GetData(), frames.GetSize());
  return true;
}

void ServerConnection::append_output(const BYTE* p, size_t n)
{
  if (m_out.empty() || m_out.back().capacity() - m_out.back().size() < n) {
    std::vector<BYTE> block;
    block.reserve(std::max(n, kOutputBlock));
    m_nHeld += block.capacity();
    m_out.push_back(std::move(block));
  }
  // Within the block's capacity: the front block's bytes do not move while it is being sent.
  m_out.back().insert(m_out.back().end(), p, p + n);
  m_nPending += n;
}

bool ServerConnection::SendReply(const Request& request, int nResult, const void* pData, int nLength)
{
  // Nobody waits for a reply to a message sent without the reply-expected flag.
  if (!request.bReplyExpected)
    return true;
  if (!queue_message(OSK_FRAME_REPLY, request.nMessageId, nResult, pData, nLength))
    return false;
  if (m_sentHook)
    m_sentHook(*this, true, request.nCode, nResult, pData, nLength);
  return true;
}

bool ServerConnection::SendNotify(int nCode, const void* pData, int nLength)
{
  if (!queue_message(OSK_FRAME_MESSAGE, ++m_nMessageIds, nCode, pData, nLength))
    return false;
  if (m_sentHook)
    m_sentHook(*this, false, nCode, 0, pData, nLength);
  return true;
}

bool ServerConnection::Flush()
{
  while (m_nPending > 0) {
    iovec iov[16];
    size_t k = 0, at = m_nOutAt;
    for (auto it = m_out.begin(); it != m_out.end() && k < 16; ++it, at = 0) {
      if (it->size() > at)
        iov[k++] = {it->data() + at, it->size() - at};
    }
    msghdr msg = {};
    msg.msg_iov = iov;
    msg.msg_iovlen = k;
    ssize_t n = sendmsg(m_fd.get(), &msg, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return true;
      return fail(strerror(errno));
    }
    // Sent blocks are let go at once, so a reader that never quite catches up holds no more
    // than what is pending.
    size_t sent = (size_t)n;
    m_nPending -= sent;
    while (!m_out.empty()) {
      size_t left = m_out.front().size() - m_nOutAt;
      if (sent < left) {
        m_nOutAt += sent;
        break;
      }
      sent -= left;
      m_nHeld -= m_out.front().capacity();
      m_out.pop_front();
      m_nOutAt = 0;
    }
  }
  return true;
}

}  // namespace srv
