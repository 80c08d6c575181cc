#include "tools/server/ServerConnection.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

#include "net/COskCipher.h"
#include "net/COskCodec.h"

namespace srv {

ServerConnection::ServerConnection(UniqueFd fd, int id, const uint8_t* key) : m_fd(std::move(fd)), m_nId(id)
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

ServerConnection::Status ServerConnection::OnReadable(const std::function<void(const Request&)>& handler)
{
  BYTE buf[65536];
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
    m_in.insert(m_in.end(), buf, buf + n);
    if (!handle_frames(handler) || m_bFailed)
      return Status::Error;
    if ((size_t)n < sizeof(buf))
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
  // 2. Frames, each judged by its length word before it is waited for.
  while (!m_bFailed) {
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
    OskRoute* pRoute = nullptr;
    OskMessage* pMessage = nullptr;
    if (!DecodeReceivedMessage(m_message.GetData(), m_message.GetSize(), &pRoute, &pMessage, m_key, 128, OSK_CIPHER_AES,
                               0, OSK_MAX_CHUNK))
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
  if (m_out.size() - m_nOutAt + frames.GetSize() > kMaxPendingOutput)
    return fail("client does not read");
  if (m_nOutAt > 0 && m_nOutAt == m_out.size()) {
    m_out.clear();
    m_nOutAt = 0;
  }
  m_out.insert(m_out.end(), frames.GetData(), frames.GetData() + frames.GetSize());
  return true;
}

bool ServerConnection::SendReply(const Request& request, int nResult, const void* pData, int nLength)
{
  // Nobody waits for a reply to a message sent without the reply-expected flag.
  if (!request.bReplyExpected)
    return true;
  return queue_message(OSK_FRAME_REPLY, request.nMessageId, nResult, pData, nLength);
}

bool ServerConnection::SendNotify(int nCode, const void* pData, int nLength)
{
  return queue_message(OSK_FRAME_MESSAGE, ++m_nMessageIds, nCode, pData, nLength);
}

bool ServerConnection::Flush()
{
  while (m_nOutAt < m_out.size()) {
    ssize_t n = send(m_fd.get(), m_out.data() + m_nOutAt, m_out.size() - m_nOutAt, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK)
        return true;
      return fail(strerror(errno));
    }
    m_nOutAt += (size_t)n;
  }
  m_out.clear();
  m_nOutAt = 0;
  return true;
}

}  // namespace srv
