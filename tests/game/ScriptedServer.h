// A scripted game server for the game's tests: the transport tests' fake server on loopback,
// answering each request code with the answers a test gives it, in turn (the last one stays
// for every later request; a code without answers gets result 10 and no data), and the
// connection of the client under test connected to it and disconnected again.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "FakeGameServer.h"
#include "framework/CGameConnection.h"
#include "net/COskSocket.h"
#include "win/user.h"

namespace gametest {

class ScriptedServer {
public:
  struct Answer {
    int result = GR_RESULT_OK;
    std::vector<BYTE> data;
  };

  ScriptedServer() : m_server(kDefaultServerKey)
  {
    m_server.set_handler([this](testutil::FakeGameServer& s, const testutil::ReceivedRequest& r) {
      if (!r.replyExpected)
        return;
      Answer a;
      {
        std::lock_guard lock(m_mutex);
        std::vector<Answer>& queue = m_answers[r.code];
        if (!queue.empty()) {
          a = queue.front();
          if (queue.size() > 1)
            queue.erase(queue.begin());
        }
      }
      s.reply(r.messageId, a.result, a.data);
    });
  }
  ~ScriptedServer() { Disconnect(); }

  // The connection connected on this thread; true once the server has its greeting.
  bool Connect(CGameConnection& connection)
  {
    RegisterSocketWindowClass();
    MSG msg;
    ::PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE);
    connection.InitCodec();
    connection.SetNotifyThreadId(::GetCurrentThreadId());
    int reason = 0;
    if (!connection.Connect("", "127.0.0.1", m_server.port(), &reason) || !m_server.wait_greeting())
      return false;
    m_pConnection = &connection;
    return true;
  }
  // Disconnects, and frees the notifications the connection posted to this thread meanwhile.
  void Disconnect()
  {
    if (!m_pConnection)
      return;
    m_pConnection->Disconnect();
    m_pConnection = nullptr;
    MSG msg;
    while (::PeekMessageA(&msg, NULL, WM_GAME_SERVER_NOTIFY, WM_GAME_SERVER_NOTIFY, PM_REMOVE)) {
      if (msg.hwnd == NULL) {
        auto* m = reinterpret_cast<OskMessage*>(msg.lParam);
        FreeMessageData(m);
        delete m;
        delete reinterpret_cast<OskRoute*>(msg.wParam);
      }
    }
  }
  void answer(int code, std::vector<Answer> answers)
  {
    std::lock_guard lock(m_mutex);
    m_answers[code] = std::move(answers);
  }
  // The requests of one code received so far, in order.
  std::vector<testutil::ReceivedRequest> sent(int code)
  {
    std::vector<testutil::ReceivedRequest> out;
    for (const testutil::ReceivedRequest& r : m_server.requests())
      if (r.code == code)
        out.push_back(r);
    return out;
  }
  testutil::FakeGameServer& server() { return m_server; }

private:
  testutil::FakeGameServer m_server;
  std::mutex m_mutex;
  std::map<int, std::vector<Answer>> m_answers;
  CGameConnection* m_pConnection = nullptr;
};

}  // namespace gametest
