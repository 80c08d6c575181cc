/*
 * Drives one TCP connection to a server on the loopback address and turns the bytes that come back
 * into decoded messages. Outgoing bodies are encoded, framed and written through send_message;
 * received bytes pass through read_some, which feeds the frame reader and sorts each decoded
 * message into the single reply slot or the notification queue. The waiting calls fix a deadline,
 * test their condition and call read_some with the time left, so notifications that arrive while a
 * reply is awaited are queued for later.
 */
#include "TestClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include "net/COskCipher.h"

namespace testutil {

namespace {
// Milliseconds on the monotonic clock, so a change of the wall clock cannot stretch or cut a
// deadline.
int64_t Now()
{
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (int64_t)ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}
}  // namespace

TestClient::~TestClient() { Close(); }

bool TestClient::Connect(int nPort, bool bGreet)
{
  if (!m_bKeySet)
    memcpy(m_key, kDefaultServerKey, 16);
  m_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // programs the test starts do not hold it open
      sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons((uint16_t)nPort);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(m_fd, (sockaddr*)&a, sizeof(a)) < 0)
    return false;
  int one = 1;
  // Small requests leave at once instead of waiting for earlier data to be acknowledged.
  setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
  m_bClosed = false;
  if (!bGreet)
    return true;
  COskByteBuffer g;
  g.Clear();
  net::BuildGreeting(g, OSK_GREETING_TEXT, OSK_GREETING_LENGTH);
  return SendRaw(g.GetData(), g.GetSize());
}

void TestClient::ShrinkReceiveBuffer(int nBytes) { setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &nBytes, sizeof(nBytes)); }

void TestClient::Close()
{
  if (m_fd >= 0)
    close(m_fd);
  m_fd = -1;
  m_bClosed = true;
}

bool TestClient::SendRaw(const void* pBytes, size_t n)
{
  const uint8_t* p = (const uint8_t*)pBytes;
  while (n > 0) {
    // MSG_NOSIGNAL makes a write to a closed peer fail here instead of killing the test process
    // with SIGPIPE. A short write is normal, so the loop goes on with the rest.
    ssize_t k = send(m_fd, p, n, MSG_NOSIGNAL);
    if (k <= 0)
      return false;
    p += k;
    n -= (size_t)k;
  }
  return true;
}

bool TestClient::send_message(int nCode, const void* pBody, int nLength, bool bWantReply, int* pMessageId)
{
  OskMessage m = {};
  m.nHeader[1] = nCode;
  m.nDataLength = nLength;
  m.pData = (BYTE*)pBody;
  COskByteBuffer encoded, frames;
  encoded.Clear();
  frames.Clear();
  if (!net::EncodeMessage(m, m_key, 128, OSK_CIPHER_AES, 0, encoded))
    return false;
  int nId = ++m_nMessageIds;
  // The id is registered before anything is sent. Clearing the flag drops a reply that was read
  // after an earlier request had timed out; otherwise Request would return it without reading.
  if (bWantReply) {
    m_reader.AwaitReply(nId);
    m_bReplyReady = false;
  }
  if (!net::BuildMessageFrames(frames, encoded, OSK_FRAME_MESSAGE, nId, &m_nSequence, bWantReply ? 1 : 0, OSK_MAX_CHUNK,
                               TRUE))
    return false;
  if (pMessageId)
    *pMessageId = nId;
  return SendRaw(frames.GetData(), frames.GetSize());
}

bool TestClient::Post(int nCode, const void* pBody, int nLength)
{
  return send_message(nCode, pBody, nLength, false, nullptr);
}

bool TestClient::Request(int nCode, const void* pBody, int nLength, Message* pReply, int nTimeoutMs)
{
  if (!send_message(nCode, pBody, nLength, true, nullptr))
    return false;
  // The deadline starts after the send, so time spent blocked in the write does not count.
  int64_t end = Now() + nTimeoutMs;
  while (!m_bReplyReady) {
    int64_t left = end - Now();
    if (left <= 0 || m_bClosed)
      return false;
    read_some((int)left);
  }
  m_bReplyReady = false;
  if (pReply)
    *pReply = m_reply;
  return true;
}

// True means bytes were fed to the reader, not that a whole message came out of them, so callers
// test their own condition again.
bool TestClient::read_some(int nTimeoutMs)
{
  if (m_bClosed)
    return false;
  pollfd p = {m_fd, POLLIN, 0};
  if (poll(&p, 1, nTimeoutMs) <= 0)
    return false;
  uint8_t buf[65536];
  ssize_t n = recv(m_fd, buf, sizeof(buf), 0);
  if (n <= 0) {
    m_bClosed = true;
    return false;
  }
  m_reader.Feed(buf, (UINT)n, [&](int nType, const BYTE* bytes, UINT length) {
    OskRoute* r = nullptr;
    OskMessage* m = nullptr;
    if (!DecodeReceivedMessage(bytes, length, &r, &m, m_key, 128, OSK_CIPHER_AES, 0, OSK_MAX_CHUNK))
      return;
    Message out;
    out.nCode = m->nHeader[1];
    if (m->nDataLength > 0)
      out.data.assign(m->pData, m->pData + m->nDataLength);
    if (nType == OSK_FRAME_REPLY) {
      m_reply = out;
      m_bReplyReady = true;
    } else {
      m_notifications.push_back(out);
    }
    // The body has been copied into out by now, so the decoded message can be released.
    FreeMessageData(m);
    delete m;
    delete r;
  });
  return true;
}

void TestClient::Pump(int nTimeoutMs)
{
  int64_t end = Now() + nTimeoutMs;
  do {
    // The clamp matters because poll takes a negative time as no limit.
    read_some((int)std::max<int64_t>(0, end - Now()));
  } while (Now() < end && !m_bClosed);
}

bool TestClient::WaitNotify(int nCode, Message* pOut, int nTimeoutMs)
{
  int64_t end = Now() + nTimeoutMs;
  for (;;) {
    // The queue is searched before the time is checked, so a queued notification is found even
    // with a time-out of 0 or after the connection closed.
    for (auto it = m_notifications.begin(); it != m_notifications.end(); ++it) {
      if (it->nCode == nCode) {
        if (pOut)
          *pOut = *it;
        m_notifications.erase(it);
        return true;
      }
    }
    int64_t left = end - Now();
    if (left <= 0 || m_bClosed)
      return false;
    read_some((int)left);
  }
}

bool TestClient::Next(Message* pOut, int nTimeoutMs)
{
  int64_t end = Now() + nTimeoutMs;
  while (m_notifications.empty()) {
    int64_t left = end - Now();
    if (left <= 0 || m_bClosed)
      return false;
    read_some((int)left);
  }
  *pOut = m_notifications.front();
  m_notifications.pop_front();
  return true;
}

bool TestClient::WaitClosed(int nTimeoutMs)
{
  int64_t end = Now() + nTimeoutMs;
  while (!m_bClosed) {
    int64_t left = end - Now();
    if (left <= 0)
      return false;
    read_some((int)left);
  }
  return true;
}

}  // namespace testutil
