// ServerConnection: the server's side of one client's TCP connection. It expects the greeting,
// then cuts, checks and joins the client's frames into requests, and writes replies (frame type
// 2 under the request's message id) and notifications (type 1) under the connection's key.
// Everything is bounded: the greeting's length, each frame (by the wire checker, before it is
// buffered), each joined request (encoded and plain: compressed requests are refused), the bytes
// read in one turn of the loop, and the bytes held for a slow reader (the output is a queue of
// blocks, and what was sent is let go block by block).
// Owned by the GameServer; used on the event loop's thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/COskByteBuffer.h"
#include "net/OskMessage.h"
#include "net/OskWire.h"
#include "tools/server/TokenBucket.h"
#include "tools/server/UniqueFd.h"

namespace srv {

// A request as the server sees it, valid during the handler.
struct Request {
  int nCode = 0;
  int nMessageId = 0;
  bool bReplyExpected = false;
  const BYTE* pData = nullptr;
  int nLength = 0;
};

class ServerConnection {
public:
  // The largest request the server takes, encoded and plain: the client's largest body is a few
  // hundred bytes.
  static constexpr UINT kMaxRequestBytes = 16 * 1024;
  // A client that does not read its notifications is dropped beyond this much pending output.
  static constexpr size_t kMaxPendingOutput = 8 * 1024 * 1024;
  // The most one connection reads in one turn of the loop, so that a flood waits its turn.
  static constexpr size_t kReadPerTurn = 64 * 1024;
  // Output is queued in blocks of this size.
  static constexpr size_t kOutputBlock = 64 * 1024;
  // Requests one connection may send at once, and then per second; beyond, its reading pauses
  // (the client is not dropped: its bytes wait in its socket).
  static constexpr int kRequestBurst = 200;
  static constexpr int kRequestsPerSecond = 200;
  // Another request rate (the server's option): a burst of n and then n a second; 0, no limit.
  void SetRequestRate(int n) { m_requests = n > 0 ? TokenBucket(n, n) : TokenBucket(1e18, 1e18); }

  // Takes the connected socket (or none, for a connection fed in memory).
  ServerConnection(UniqueFd fd, int id, const uint8_t* key, int64_t nNowMs = 0);
  ~ServerConnection();
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  enum class Status { Open, Closed, Error };
  // Hands each complete request already read to the handler, then reads up to kReadPerTurn
  // bytes of what the socket has and does the same, as far as the request rate allows. Closed:
  // the peer closed; Error: a socket error or bytes that break the protocol (the caller closes).
  Status OnReadable(const std::function<void(const Request&)>& handler, int64_t nNowMs = 0);
  // Writes pending output; false on a socket error.
  bool Flush();
  bool has_pending_output() const { return m_nPending > 0; }
  // Bytes waiting to be written, and the memory the output queue holds for them.
  size_t pending_output() const { return m_nPending; }
  size_t held_output() const { return m_nHeld; }
  // When the request rate allows this connection's next request; 0 when it may send now.
  int64_t throttled_until() const { return m_requests.next_ms(); }
  // Set while the loop does not read from the connection.
  bool m_bReadPaused = false;

  // Queue a reply to a request (only when the client waits for one) or a notification.
  // false when the connection is being dropped (its output overflowed).
  bool SendReply(const Request& request, int nResult, const void* pData = nullptr, int nLength = 0);
  bool SendNotify(int nCode, const void* pData, int nLength);
  // Told of every reply (the request's code and the result) and notification (its code) once
  // it is queued: the server's recording of what each client was sent.
  using SentHook =
      std::function<void(const ServerConnection&, bool bReply, int nCode, int nResult, const void* pData, int nLength)>;
  void SetSentHook(SentHook hook) { m_sentHook = std::move(hook); }

  int fd() const { return m_fd.get(); }
  int id() const { return m_nId; }
  bool greeted() const { return m_bGreeted; }
  int64_t connected_ms() const { return m_nConnectedMs; }
  // When the client last sent bytes.
  int64_t heard_ms() const { return m_nHeardMs; }

  // Chat lines: a burst, then a steady rate per minute (the first call sets both). false: this
  // line is over the rate.
  bool TakeChatLine(int64_t nNowMs, int nBurst, int nPerMinute);
  // Set once the sender has been told that its lines are dropped, until its burst is full again.
  bool m_bChatToldOff = false;
  bool is_failed() const { return m_bFailed; }
  const std::string& last_error() const { return m_error; }

  // The user this connection speaks for, once it entered; 0 before.
  int m_nUserID = 0;
  int m_nNetAverageMs = 0;
  // Set when the server has let the connection go; it is deleted after the current round.
  bool m_bClosed = false;

private:
  bool queue_message(int nType, int nMessageId, int nCode, const void* pData, int nLength);
  bool handle_frames(const std::function<void(const Request&)>& handler);
  bool fail(const char* why);

  UniqueFd m_fd;
  int m_nId;
  uint8_t m_key[16];
  bool m_bGreeted = false;
  bool m_bFailed = false;
  std::string m_error;
  std::vector<BYTE> m_in;
  COskByteBuffer m_message;
  int m_nProgressId = 0;
  int m_nLastFragment = 0;
  void append_output(const BYTE* p, size_t n);
  std::deque<std::vector<BYTE>> m_out;  // blocks; the front one is sent from m_nOutAt
  size_t m_nOutAt = 0;
  size_t m_nPending = 0;
  size_t m_nHeld = 0;
  TokenBucket m_requests{kRequestBurst, kRequestsPerSecond};
  int64_t m_nConnectedMs = 0;
  int64_t m_nHeardMs = 0;
  std::unique_ptr<TokenBucket> m_pChat;  // made by the first chat line
  int32_t m_nSequence = 0;
  int m_nMessageIds = 0;
  SentHook m_sentHook;
};

}  // namespace srv
