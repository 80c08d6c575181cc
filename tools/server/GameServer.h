// GameServer: the stand-in game server. One thread runs its event loop (epoll): it accepts
// connections, reads requests, answers them and pushes notifications, and runs the tables'
// turn clocks, the robots and the trusteeship of players whose connection dropped. Requests are
// judged against the server's own state (who the connection speaks for, where that user sits,
// whose turn it is), never against what a body claims, so that one client cannot change
// another's state.
//
// Start() binds and listens; Run() serves until Stop() is called from any thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "logic/CRulesSettings.h"
#include "tools/server/ServerConnection.h"
#include "tools/server/ServerOptions.h"
#include "tools/server/ServerTable.h"
#include "tools/server/TokenBucket.h"
#include "tools/server/UniqueFd.h"
#include "tools/server/UserStore.h"

namespace srv {

struct ServerStats {
  int64_t nGamesFinished = 0;
  int64_t nConnections = 0;
  int64_t nProtocolErrors = 0;
  int64_t nRefusedRequests = 0;
  int64_t nShedConnections = 0;  // accepted and closed at once: no descriptor to serve them
  int64_t nTimedOut = 0;         // closed without a greeting or after the idle time
  int64_t nChatDropped = 0;      // chat lines over a connection's rate
  size_t nPeakHeldOutput = 0;    // the most output memory one connection held
};

class GameServer {
public:
  explicit GameServer(const ServerOptions& options);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds, listens and seats the robot tables. false with a message in *error.
  bool Start(std::string* error);
  int port() const { return m_nPort; }
  // Serves until Stop(); answers the process's exit code.
  int Run();
  // Safe from any thread and from a signal handler.
  void Stop();

  // Read only after Run() has returned, or from the loop's thread.
  const ServerStats& stats() const { return m_stats; }
  int CountRunningGames() const;
  size_t CountUsers() const { return m_users.size(); }

private:
  friend class RequestHandlers;

  // ---- The loop ----
  void Accept();
  // Out of descriptors: the spare one makes room to accept a waiting connection and close it, so
  // that the listener is not ready for ever; without a spare, accepting pauses for a second.
  void ShedConnection();
  // The listener is not watched until the time; then accepting goes on.
  void PauseAccept(int64_t until);
  void ResumeAccept(int64_t now);
  // A connection over its request rate is not read until the rate allows; then what it sent
  // is taken up again.
  void PauseReading(ServerConnection* c, int64_t until);
  void ResumeReading(int64_t now);
  // The new connections served per second at most (after a burst): connecting again and again
  // costs the loop the first message each time.
  static constexpr int kAcceptBurst = 64;
  static constexpr int kAcceptsPerSecond = 200;
  // Once a second: connections without a greeting or silent too long are closed; a paused
  // listener is taken up again.
  void Sweep(int64_t now);
  void OnConnectionEvent(int fd, uint32_t events);
  void CloseConnection(ServerConnection* c, const char* why);
  void ReapClosed();
  // Sets the events the loop waits for on the connection; false when epoll refuses.
  bool UpdateWriteInterest(ServerConnection* c);
  void RunTimers(int64_t now);
  int64_t NextDeadline() const;
  void SetDeadline(ServerTable& t, int64_t at);

  // ---- Requests ----
  void HandleRequest(ServerConnection& c, const Request& r);
  void Refuse(ServerConnection& c, const Request& r, int nResult);
  // The most silver a player may hold at a table: the room's maximum, and never more than four
  // players can settle within the record.
  int MaxSilver() const;
  // A connection heard from within this time is alive: its user cannot be entered elsewhere.
  // Clients report every 60 s.
  static constexpr int64_t kActiveMs = 90 * 1000;
  ServerUser* RequestUser(ServerConnection& c);
  void OnCheckVersion(ServerConnection& c, const Request& r);
  void OnActivityConfig(ServerConnection& c, const Request& r);
  void OnEnterGame(ServerConnection& c, const Request& r);
  void OnLeave(ServerConnection& c, const Request& r);
  void OnQueryInGame(ServerConnection& c, const Request& r);
  void OnGetTableInfo(ServerConnection& c, const Request& r);
  void OnStart(ServerConnection& c, const Request& r);
  void OnChat(ServerConnection& c, const Request& r, bool bRoom);
  void OnCallPlayer(ServerConnection& c, const Request& r);
  void OnNetStats(ServerConnection& c, const Request& r);
  void OnChangeTable(ServerConnection& c, const Request& r);
  void OnSafeBox(ServerConnection& c, const Request& r);
  void OnSafeBoxMove(ServerConnection& c, const Request& r);
  void OnAllowance(ServerConnection& c, const Request& r);
  void OnSilverReward(ServerConnection& c, const Request& r);
  void OnThrow(ServerConnection& c, const Request& r);
  void OnPass(ServerConnection& c, const Request& r);
  void OnUserOnline(ServerConnection& c, const Request& r);
  void OnAskLookCards(ServerConnection& c, const Request& r);
  void OnAllowLookCards(ServerConnection& c, const Request& r);
  void OnQuerySeatStates(ServerConnection& c, const Request& r);

  // ---- Tables and games ----
  ServerTable* TableOf(const ServerUser* u);
  void Notify(ServerUser* u, int nCode, const void* pData, int nLength);
  // To every connected player and looker-on of the table, except one user id.
  void Broadcast(ServerTable& t, int nCode, const void* pData, int nLength, int nExceptUserID = 0);
  void SeatUser(ServerTable& t, int nChair, ServerUser* u, int nExceptUserID);
  void UnseatUser(ServerTable& t, int nChair);
  void RemoveLookOn(ServerTable& t, ServerUser* u);
  void FillRobots(ServerTable& t, int nExceptUserID);
  void DropRobotsIfAlone(ServerTable& t);
  void MarkStarted(ServerTable& t, int nChair, int nExceptUserID);
  void TryStartGame(ServerTable& t);
  void SendShowCards(ServerTable& t, int nChair, ServerUser* pWatcher);
  // The play of a chair, after every check. The requester (when a client played) gets its
  // reply before the table's notifications.
  void ApplyThrow(ServerTable& t, int nChair, const int* pCards64, int nType, ServerConnection* pReplyTo,
                  const Request* pRequest);
  void ApplyPass(ServerTable& t, int nChair, ServerConnection* pReplyTo, const Request* pRequest);
  // A chair that does not play itself (robot, trustee, dropped, timed out) plays now.
  void PlayForChair(ServerTable& t, bool bTimedOut);
  void ArmTurnClock(ServerTable& t);
  void EndGame(ServerTable& t);
  void OnUserGone(ServerUser* u);
  void LeaveSeatOrWatch(ServerUser* u);
  int ClaimDay() const;
  void ResetClaims(ServerUser* u);
  void LogLine(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The recording: one line per reply or notification, with the receiver's seat at that time.
  // Replies carry their body only where they can carry cards, so that nothing of the safe box
  // exchange (its challenge) is written.
  void Record(const ServerConnection& c, bool bReply, int nCode, int nResult, const void* pData, int nLength);

  ServerOptions m_options;
  UserStore m_users;
  std::unique_ptr<CRulesSettings> m_rules;
  std::vector<std::unique_ptr<ServerTable>> m_tables;
  std::map<int, std::unique_ptr<ServerConnection>> m_connections;  // by fd
  std::vector<int> m_closing;
  std::set<std::pair<int64_t, int>> m_deadlines;  // (time, table)
  UniqueFd m_listenFd;
  UniqueFd m_epollFd;
  UniqueFd m_wakeFd;
  UniqueFd m_spareFd;
  bool m_bAcceptPaused = false;
  int64_t m_nAcceptResumeMs = 0;
  TokenBucket m_accepts{kAcceptBurst, kAcceptsPerSecond};
  std::map<int, int64_t> m_readPaused;  // fd -> when reading goes on
  int64_t m_nNextSweepMs = 0;
  int64_t m_nShedLoggedMs = 0;
  int m_nPort = 0;
  int m_nConnectionIds = 0;
  int m_nRobotTablesDone = 0;
  uint64_t m_seed = 0;
  FILE* m_log = nullptr;
  FILE* m_record = nullptr;
  ServerStats m_stats;
};

int64_t NowMs();

}  // namespace srv
