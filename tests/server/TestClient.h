// A scripted game client for the server's tests: a blocking socket that sends the greeting and
// requests built by the transport's own codec and frame code, waits for replies by message id
// and keeps every notification in arrival order. It also sends raw bytes for the hostile-input
// tests. One thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "framework/protocol/GameCodes.h"
#include "net/OskWire.h"

namespace testutil {

struct Message {
  int nCode = 0;
  std::vector<uint8_t> data;
  int size() const { return (int)data.size(); }
  template <class T>
  T as() const
  {
    T t{};
    memcpy(&t, data.data(), std::min(sizeof(T), data.size()));
    return t;
  }
  int32_t int_at(int nOffset) const
  {
    int32_t v = 0;
    if (nOffset >= 0 && nOffset + 4 <= (int)data.size())
      memcpy(&v, data.data() + nOffset, 4);
    return v;
  }
};

class TestClient {
public:
  TestClient() = default;
  ~TestClient();
  TestClient(const TestClient&) = delete;
  TestClient& operator=(const TestClient&) = delete;

  // Connects to 127.0.0.1:port and, unless told otherwise, sends the greeting.
  bool Connect(int nPort, bool bGreet = true);
  void Close();
  void set_key(const uint8_t* key) { memcpy(m_key, key, 16); }

  // Sends a request and waits for its reply (false on a time-out or a closed connection).
  bool Request(int nCode, const void* pBody, int nLength, Message* pReply, int nTimeoutMs = 5000);
  template <class T>
  bool Request(int nCode, const T& body, Message* pReply, int nTimeoutMs = 5000)
  {
    return Request(nCode, &body, (int)sizeof(T), pReply, nTimeoutMs);
  }
  // Sends a request without waiting (reply-expected 0).
  bool Post(int nCode, const void* pBody, int nLength);
  bool SendRaw(const void* pBytes, size_t n);

  // Reads whatever arrives within the time (at least one wait).
  void Pump(int nTimeoutMs);
  // One read of at most 64 KiB, waiting up to the time for it.
  bool ReadOnce(int nTimeoutMs) { return read_some(nTimeoutMs); }
  // A small receive buffer, so that the server's writes wait on this reader.
  void ShrinkReceiveBuffer(int nBytes);
  // Waits for the first notification of the code (others stay queued, in order); removes it.
  bool WaitNotify(int nCode, Message* pOut, int nTimeoutMs = 5000);
  // Takes the oldest notification, waiting for one up to the time.
  bool Next(Message* pOut, int nTimeoutMs = 5000);
  bool is_closed() const { return m_bClosed; }
  // Waits until the server closes the connection.
  bool WaitClosed(int nTimeoutMs = 5000);

  std::deque<Message> m_notifications;

private:
  bool read_some(int nTimeoutMs);
  bool send_message(int nCode, const void* pBody, int nLength, bool bWantReply, int* pMessageId);

  int m_fd = -1;
  bool m_bClosed = true;
  uint8_t m_key[16] = {};
  bool m_bKeySet = false;
  net::FrameReader m_reader;
  int32_t m_nSequence = 0;
  int m_nMessageIds = 0;
  bool m_bReplyReady = false;
  Message m_reply;
};

}  // namespace testutil
