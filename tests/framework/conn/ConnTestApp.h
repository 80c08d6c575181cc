// The application the connection tests run under: a CGameApp whose connection is a member,
// whose command line names user 1001 at table 5, chair 2 of room 7 in game 1, with a seat record
// of its own, and which records what the requests hand back to it. One per process.
#pragma once

#include <string>
#include <vector>

#include "FakeGameServer.h"
#include "framework/CGameApp.h"
#include "framework/CGameConnection.h"

namespace testutil {

class ConnTestApp : public CGameApp {
public:
  ConnTestApp();
  CGameConnection* GetConnection() override { return &m_connection; }
  BYTE* GetGameStateBuffer() override { return m_state; }
  BOOL IsSafeBoxAllowed() override { return m_bSafeBox; }
  void PromptTooLittleSilver(const void* pReply, int nLength) override;
  void PromptTooMuchSilver(const void* pReply, int nLength) override;
  void OnEnterGameData(const void* pData, int nLength) override;

  // Lists a signature request as GetHallSign does, so that the hall's answer finds it.
  void ListSignRequest(HallSignRequest* request)
  {
    std::lock_guard lock(m_signLock);
    m_signRequests.Add(request);
  }
  void UnlistSignRequest(HallSignRequest* request)
  {
    std::lock_guard lock(m_signLock);
    for (int i = 0; i < m_signRequests.GetSize(); i++) {
      if (m_signRequests[i] == request)
        m_signRequests.RemoveAt(i--);
    }
  }

  // The command line with the given room flags 2 and options; the own seat record filled.
  void Reset(int roomFlags2 = 0, int roomOptions = 0, int lookOn = 0);

  CGameConnection m_connection{nullptr, 0, 0, 0};
  BYTE m_state[GAME_STATE_BUFFER_SIZE] = {};
  BOOL m_bSafeBox = TRUE;
  std::vector<std::string> m_calls;  // "little 16", "much 16", "enter 80"
};

ConnTestApp& test_app();

// The connection key the scripted server and the connection share (the built-in default).
extern const BYTE* const kTestKey;
// The machine id the request bodies carry in these tests.
std::string test_machine_id();

}  // namespace testutil
