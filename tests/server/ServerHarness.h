// The server in-process for tests: started on a port the system chooses, served by its own
// thread, stopped and joined when the harness goes. Scripted seats that enter, start and play
// whole games with the robot's choices, checking every record they receive on the way.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TestClient.h"
#include "logic/GameRecords.h"
#include "tools/server/GameServer.h"

namespace testutil {

class ServerHarness {
public:
  explicit ServerHarness(srv::ServerOptions options);
  ~ServerHarness();
  int port() const { return m_nPort; }
  // Stops the loop and joins it; the stats can be read afterwards.
  void Stop();
  const srv::ServerStats& stats() const { return m_server->stats(); }
  size_t CountUsers() const { return m_server->CountUsers(); }
  bool started() const { return m_nPort > 0; }

private:
  std::unique_ptr<srv::GameServer> m_server;
  std::thread m_thread;
  int m_nPort = 0;
  bool m_bStopped = false;
};

srv::ServerOptions TestOptions();

// The enter request of a user for a chair (108 bytes).
std::vector<uint8_t> EnterBody(int nUserID, int nTable, int nChair, bool bLookOn = false);

// One scripted seat: its connection and what it has learnt from its notifications.
struct ScriptedSeat {
  TestClient client;
  int nUserID = 0;
  int nTable = 0;
  int nChair = 0;
  bool bPlays = true;     // plays its turns (false: only watches and checks)
  std::vector<int> hand;  // own cards
  int nTurn = -1;
  bool bLeads = false;
  std::vector<int> toBeat;
  std::set<int> thrown;  // every card thrown this game
  int nCardsLeft[4] = {27, 27, 27, 27};
  bool bStarted = false;  // GN_GAME_START seen
  bool bEnded = false;    // GN_GAME_END seen
  GameEndInfo end{};
  GameStartInfo start{};
  std::vector<std::string> errors;
  int nOwnThrows = 0;
  int nOwnPending = 0;   // own plays whose notification has not come yet
  int nPlayedForMe = 0;  // own chair's plays the server made

  bool Enter(int nPort, int nUser, int nTableNo, int nChairNo, Message* pReply = nullptr);
  bool StartGame();
  // Handles queued notifications and plays a turn when it is the seat's. Answers false on a
  // broken expectation (recorded in errors).
  void Step(int nWaitMs);
  void ResetForGame();
  void Check(bool ok, const std::string& what)
  {
    if (!ok)
      errors.push_back(what);
  }
  void Handle(const Message& m);
  void PlayTurn();
};

// Steps the seats until each has seen the end of the game (or the time runs out).
bool PlayUntilEnd(std::vector<ScriptedSeat*> seats, int nTimeoutMs = 60000);

}  // namespace testutil
