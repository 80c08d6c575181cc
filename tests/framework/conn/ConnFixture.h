// A connection of the test application to a scripted server on loopback. Each reply the server
// gives comes from `answer` (result and data by request code); requests without a wanted reply
// get none.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "ConnTestApp.h"
#include "FakeGameServer.h"
#include "net/COskSocket.h"
#include "win/user.h"

namespace testutil {

// Left as constructed, this is success with no data, which the server handler sends for a code
// without an entry unless silent is on.
struct Answer {
  int result = GR_RESULT_OK;
  std::vector<BYTE> data;
};

template <class T>
std::vector<BYTE> bytes_of(const T& value)
{
  std::vector<BYTE> v(sizeof(T));
  std::memcpy(v.data(), &value, sizeof(T));
  return v;
}

// Packs four bytes a word in the machine's own byte order, so ints({1, 3}) gives 8 bytes. An empty
// list gives an empty vector.
inline std::vector<BYTE> ints(std::initializer_list<int32_t> words)
{
  std::vector<BYTE> v(words.size() * 4);
  size_t i = 0;
  for (int32_t w : words) {
    std::memcpy(&v[i], &w, 4);
    i += 4;
  }
  return v;
}

class ConnFixture : public ::testing::Test {
protected:
  void SetUp() override
  {
    RegisterSocketWindowClass();
    MSG msg;
    // Peeking makes the system create this thread's message queue before the connection is told to
    // notify the thread; a post to a thread without a queue fails.
    PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
    app().Reset();
    server = std::make_unique<FakeGameServer>(kTestKey);
    server->set_handler([this](FakeGameServer& s, const ReceivedRequest& r) {
      if (!r.replyExpected)
        return;
      Answer a;
      {
        std::lock_guard lock(m_mutex);
        auto found = m_answers.find(r.code);
        if (found != m_answers.end())
          a = found->second;
        else if (m_silent)
          return;
      }
      // The lock is released by now: the answer was copied under it, so a slow send does not hold
      // up answer() or silent().
      s.reply(r.messageId, a.result, a.data);
    });
    conn().InitCodec();
    conn().SetNotifyThreadId(GetCurrentThreadId());
    int reason = 0;
    ASSERT_TRUE(conn().Connect("", "127.0.0.1", server->port(), &reason));
    ASSERT_TRUE(server->wait_greeting());
  }
  void TearDown() override
  {
    conn().Disconnect();
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
      // Nothing dispatches these thread messages here, and both parameters carry heap objects, so
      // the drain has to free them.
      if (msg.message == WM_GAME_SERVER_NOTIFY && msg.hwnd == NULL) {
        auto* m = reinterpret_cast<OskMessage*>(msg.lParam);
        FreeMessageData(m);
        delete m;
        delete reinterpret_cast<OskRoute*>(msg.wParam);
      }
    }
    // The handler uses m_mutex and m_answers, which are declared after server and so would be
    // destroyed before it; the server must go first.
    server.reset();
  }

  void answer(int code, int result, std::vector<BYTE> data = {})
  {
    std::lock_guard lock(m_mutex);
    m_answers[code] = Answer{result, std::move(data)};
  }
  // Codes that have a stored answer are still answered while this is on.
  void silent(bool on)
  {
    std::lock_guard lock(m_mutex);
    m_silent = on;
  }
  // The last request the server received.
  ReceivedRequest last_request(size_t expectedCount)
  {
    EXPECT_TRUE(server->wait_requests(expectedCount));
    auto all = server->requests();
    return all.empty() ? ReceivedRequest{} : all.back();
  }

  static ConnTestApp& app() { return test_app(); }
  static CGameConnection& conn() { return test_app().m_connection; }

  std::unique_ptr<FakeGameServer> server;
  std::mutex m_mutex;
  std::map<int, Answer> m_answers;
  bool m_silent = false;
};

}  // namespace testutil
