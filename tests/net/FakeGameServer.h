// A small game server for the transport tests: it listens on a loopback port chosen at run
// time, takes one connection at a time, reads the greeting and the client's frames through the
// shared frame reader, and answers as the test tells it (replies, notifications, raw bytes,
// dripped bytes, an orderly close or a reset). Handlers run on the server's thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "net/OskWire.h"

namespace testutil {

struct ReceivedRequest {
  int code = 0;
  int messageId = 0;
  int replyExpected = 0;
  std::vector<int32_t> header;  // the six header words
  std::vector<BYTE> data;
  std::vector<OskFrameHeader> frames;
};

class FakeGameServer {
public:
  using Handler = std::function<void(FakeGameServer&, const ReceivedRequest&)>;

  explicit FakeGameServer(const BYTE* key, int cipherFlags = OSK_CIPHER_AES, int compressionFlags = 0);
  ~FakeGameServer();
  FakeGameServer(const FakeGameServer&) = delete;
  FakeGameServer& operator=(const FakeGameServer&) = delete;

  int port() const { return m_port; }
  void set_handler(Handler handler);
  // For clients that start in mode 1: they send no greeting, frames come at once.
  void set_expect_no_greeting(bool on) { m_noGreeting = on; }

  // Frames to the connected client; a reply carries the id of the request it answers.
  bool reply(int messageId, int result, const std::vector<BYTE>& data, int maxChunk = OSK_MAX_CHUNK);
  bool notify(int code, const std::vector<BYTE>& data, int maxChunk = OSK_MAX_CHUNK);
  static std::vector<BYTE> frames_of(int type, int messageId, int code, const std::vector<BYTE>& data, const BYTE* key,
                                     int maxChunk = OSK_MAX_CHUNK, bool crc = true);
  std::vector<BYTE> frames(int type, int messageId, int code, const std::vector<BYTE>& data,
                           int maxChunk = OSK_MAX_CHUNK, bool crc = true);
  bool send_raw(const std::vector<BYTE>& bytes);
  void close_connection();
  void reset_connection();

  // Waits (host time) for the greeting or for n requests in all; false on time-out.
  bool wait_connected(int ms = 5000);
  bool wait_greeting(int ms = 5000);
  bool wait_requests(size_t n, int ms = 5000);
  std::vector<BYTE> greeting();
  std::vector<ReceivedRequest> requests();
  int connections();
  bool protocol_error();

private:
  void run();
  void serve(int fd);

  const BYTE* m_key;
  int m_cipherFlags;
  int m_compressionFlags;
  int m_listen = -1;
  int m_port = 0;
  int m_wake[2] = {-1, -1};
  bool m_noGreeting = false;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_stopping = false;
  int m_client = -1;
  int m_connections = 0;
  bool m_protocolError = false;
  int m_nextMessageId = 0;
  int32_t m_sequence = 0;
  std::vector<BYTE> m_greeting;
  bool m_greeted = false;
  std::vector<ReceivedRequest> m_requests;
  Handler m_handler;
};

}  // namespace testutil
