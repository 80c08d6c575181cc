/*
 * One background thread accepts clients and serves each until it disconnects, while test threads
 * send, wait and read results through the public methods. What both sides touch, such as the
 * current client, the greeting and the request list, is kept under m_mutex, and m_changed is
 * signalled after updates so that the wait methods look again. Incoming bytes pass through the
 * greeting check, the frame reader and the decoder before they become requests. Each of these is
 * stored first and then given to the handler.
 */
#include "FakeGameServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Loopback.h"

#include <cstring>

#include "net/COskCodec.h"

namespace testutil {

// The key is kept as a pointer, so its bytes must outlive the server. The port is known before the
// thread starts, so port() can be used as soon as construction ends.
FakeGameServer::FakeGameServer(const BYTE* key, int cipherFlags, int compressionFlags)
    : m_key(key), m_cipherFlags(cipherFlags), m_compressionFlags(compressionFlags)
{
  m_listen = testutil::listen_loopback(&m_port);
  if (pipe(m_wake) != 0)
    m_wake[0] = m_wake[1] = -1;
  m_thread = std::thread([this] { run(); });
}

FakeGameServer::~FakeGameServer()
{
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The flag is set before the wake byte is written, so that when serve() returns because of
    // that byte, run() finds the flag set and ends.
    m_stopping = true;
  }
  // The byte is never read, so the pipe stays readable for whichever poll the thread reaches next.
  char c = 0;
  (void)!write(m_wake[1], &c, 1);
  // The thread polls these descriptors, so they are closed only after it has ended.
  m_thread.join();
  ::close(m_listen);
  ::close(m_wake[0]);
  ::close(m_wake[1]);
}

void FakeGameServer::set_handler(Handler handler)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handler = std::move(handler);
}

void FakeGameServer::run()
{
  for (;;) {
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0)
      continue;
    if (fds[1].revents)
      return;
    int fd = ::accept(m_listen, nullptr, nullptr);
    if (fd < 0)
      continue;
    int one = 1;
    // Small frames go out at once instead of waiting to be merged with later ones, which keeps
    // split sends split.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_client = fd;
      ++m_connections;
      // Greeting, frame sequence and message ids start afresh for each connection. The request
      // list and the protocol error flag are left alone and carry over.
      m_greeted = false;
      m_greeting.clear();
      m_sequence = 0;
      m_nextMessageId = 0;
    }
    m_changed.notify_all();
    serve(fd);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Closing and clearing m_client under one lock keeps send_raw() from writing to a descriptor
    // number that the system may already have given to something else.
    if (m_client == fd) {
      ::close(fd);
      m_client = -1;
    }
    if (m_stopping)
      return;
  }
}

void FakeGameServer::serve(int fd)
{
  net::FrameReader reader(OSK_MAX_CHUNK);
  std::vector<BYTE> pending;
  std::vector<BYTE> raw;
  std::vector<OskFrameHeader> headers;
  // The setting is read once per connection, so set_expect_no_greeting() must be called before the
  // client connects.
  bool greeted = m_noGreeting;
  BYTE buffer[8192];
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0)
      continue;
    if (fds[1].revents)
      return;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0)
      return;
    const BYTE* at = buffer;
    size_t left = size_t(n);
    // The greeting is a 4-byte length and that many bytes, and may arrive in pieces. With a length
    // of 10 and 20 bytes received, the first 14 are stored as the greeting and the other 6 go on
    // as frame data.
    if (!greeted) {
      pending.insert(pending.end(), at, at + left);
      left = 0;
      if (pending.size() >= 4) {
        int32_t length;
        memcpy(&length, pending.data(), 4);
        if (length >= 0 && pending.size() >= size_t(length) + 4) {
          std::vector<BYTE> rest(pending.begin() + 4 + length, pending.end());
          {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_greeting.assign(pending.begin(), pending.begin() + 4 + length);
            m_greeted = true;
          }
          m_changed.notify_all();
          greeted = true;
          pending = rest;
          at = pending.data();
          left = pending.size();
        }
      }
    }
    if (!greeted || left == 0)
      continue;
    // The frame headers, for the tests that look at sequence numbers, CRC words and fragments.
    raw.insert(raw.end(), at, at + left);
    size_t cut = 0;
    // Whole frames are cut off the front and a partial one waits for the next recv. With 150 bytes
    // and a first length of 96, cut moves to 100; a next length of 60 needs 64 bytes, so the last
    // 50 stay.
    while (raw.size() - cut >= 4) {
      int32_t l;
      memcpy(&l, raw.data() + cut, 4);
      if (l < 57 || raw.size() - cut < 4 + size_t(l))
        break;
      OskFrameHeader h;
      memcpy(&h, raw.data() + cut + 4, sizeof h);
      // The list lasts as long as the connection, because the fragments of one message can arrive
      // in several recv calls.
      headers.push_back(h);
      cut += 4 + size_t(l);
    }
    raw.erase(raw.begin(), raw.begin() + long(cut));
    std::vector<ReceivedRequest> done;
    // A message that fails to decode adds no request. The protocol error flag follows the result
    // of Feed alone.
    BOOL ok = reader.Feed(at, UINT(left), [&](int, const BYTE* bytes, UINT length) {
      OskRoute* route = nullptr;
      OskMessage* message = nullptr;
      if (!DecodeReceivedMessage(bytes, length, &route, &message, m_key, 128, m_cipherFlags, m_compressionFlags,
                                 OSK_MAX_CHUNK))
        return;
      ReceivedRequest r;
      r.code = message->nHeader[1];
      r.header.assign(message->nHeader, message->nHeader + 6);
      r.messageId = route->nMessageId;
      r.replyExpected = route->nReplyExpected;
      if (message->nDataLength > 0)
        r.data.assign(message->pData, message->pData + message->nDataLength);
      // Headers are matched by message id, so a request that reuses an id on the same connection
      // also gets the earlier frames.
      for (auto& h : headers)
        if (h.nMessageId == r.messageId)
          r.frames.push_back(h);
      done.push_back(std::move(r));
      FreeMessageData(message);
      delete message;
      delete route;
    });
    // The handler is copied under the lock but called without it, since reply(), notify() and
    // send_raw() take the same non-recursive mutex and would deadlock.
    Handler handler;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (!ok)
        m_protocolError = true;
      for (auto& r : done)
        m_requests.push_back(r);
      handler = m_handler;
    }
    // Waiters are woken before the handler runs, so wait_requests() can return before an answer
    // has been sent.
    m_changed.notify_all();
    if (handler)
      for (auto& r : done)
        handler(*this, r);
  }
}

// Builds frames with a key of the caller's choice, AES and no compression. The sequence starts at
// a local 0, so the connection's own counter is not disturbed.
std::vector<BYTE> FakeGameServer::frames_of(int type, int messageId, int code, const std::vector<BYTE>& data,
                                            const BYTE* key, int maxChunk, bool crc)
{
  OskMessage m = {};
  m.nHeader[1] = code;
  m.nDataLength = int32_t(data.size());
  m.pData = data.empty() ? nullptr : const_cast<BYTE*>(data.data());
  COskByteBuffer encoded, out;
  out.Clear();
  net::EncodeMessage(m, key, 128, OSK_CIPHER_AES, 0, encoded);
  int32_t sequence = 0;
  net::BuildMessageFrames(out, encoded, type, messageId, &sequence, 0, maxChunk, crc);
  return std::vector<BYTE>(out.GetData(), out.GetData() + out.GetSize());
}

// Uses the server's own key and flags. Only the framing needs the lock, because run() resets
// m_sequence for a new client; it is released on return, before send_raw() locks again.
std::vector<BYTE> FakeGameServer::frames(int type, int messageId, int code, const std::vector<BYTE>& data, int maxChunk,
                                         bool crc)
{
  OskMessage m = {};
  m.nHeader[1] = code;
  m.nDataLength = int32_t(data.size());
  m.pData = data.empty() ? nullptr : const_cast<BYTE*>(data.data());
  COskByteBuffer encoded, out;
  out.Clear();
  net::EncodeMessage(m, m_key, 128, m_cipherFlags, m_compressionFlags, encoded);
  std::lock_guard<std::mutex> lock(m_mutex);
  net::BuildMessageFrames(out, encoded, type, messageId, &m_sequence, 0, maxChunk, crc);
  return std::vector<BYTE>(out.GetData(), out.GetData() + out.GetSize());
}

// The result travels in header word 1, the same word that holds the code of a request.
bool FakeGameServer::reply(int messageId, int result, const std::vector<BYTE>& data, int maxChunk)
{
  return send_raw(frames(OSK_FRAME_REPLY, messageId, result, data, maxChunk));
}

bool FakeGameServer::notify(int code, const std::vector<BYTE>& data, int maxChunk)
{
  int id;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ids count from 1 on each connection. The lock ends here because frames() and send_raw() each
    // take it themselves.
    id = ++m_nextMessageId;
  }
  return send_raw(frames(OSK_FRAME_MESSAGE, id, code, data, maxChunk));
}

// Holds the lock for the whole loop, so bytes from two senders cannot mix. An empty vector
// succeeds if a client is connected.
bool FakeGameServer::send_raw(const std::vector<BYTE>& bytes)
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_client < 0)
    return false;
  size_t at = 0;
  while (at < bytes.size()) {
    // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a closed peer
    // into an error return instead of a signal that would end the test process.
    ssize_t n = ::send(m_client, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
    if (n <= 0)
      return false;
    at += size_t(n);
  }
  return true;
}

// Only shuts the socket down. The serving thread then sees the end of the stream, and run() closes
// the descriptor and clears m_client.
void FakeGameServer::close_connection()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_client >= 0)
    ::shutdown(m_client, SHUT_RDWR);
}

void FakeGameServer::reset_connection()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_client < 0)
    return;
  // The serving loop wakes from the read shutdown and closes; with no linger time that close
  // sends a reset.
  struct linger hard = {1, 0};
  setsockopt(m_client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  ::shutdown(m_client, SHUT_RD);
}

// The condition tests current state, so a connection made before the call counts, but one that has
// already ended does not.
bool FakeGameServer::wait_connected(int ms)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_client >= 0; });
}

bool FakeGameServer::wait_greeting(int ms)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_greeted; });
}

// n is the total since the server was built, over all connections, not the number of new requests.
bool FakeGameServer::wait_requests(size_t n, int ms)
{
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_requests.size() >= n; });
}

std::vector<BYTE> FakeGameServer::greeting()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_greeting;
}

std::vector<ReceivedRequest> FakeGameServer::requests()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

int FakeGameServer::connections()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_connections;
}

bool FakeGameServer::protocol_error()
{
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_protocolError;
}

}  // namespace testutil
