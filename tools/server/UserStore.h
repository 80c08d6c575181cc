// The users the server has met during its run: their names and looks, the silver they carry to
// the tables, their safe box and protect password, and their daily claims. A user is made when
// it first enters, from its [User<id>] section of the server's ini (Name, Name2, Gender,
// Portrait, Silver, SafeBox, Score, ProtectPassword) or the room's defaults, and kept only once
// the enter succeeded; what requests change stays for the server's run, up to the store's bound
// (the users gone longest are forgotten first). Robots are users of their own id range.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "framework/protocol/GameRecords.h"
#include "tools/server/ServerOptions.h"

namespace srv {

class ServerConnection;

// Robot user ids: far above the hall's ids.
constexpr int kRobotUserIdBase = 2000000000;
// The most silver a user brings to a game: four of them settle within a 32-bit record.
constexpr int kMaxTableSilver = 0x7FFFFFFF / 4;

struct ServerUser {
  PlayerInfo info{};  // the public record; nTableNo/nChair follow the seat
  int nSafeBox = 0;
  std::string protectPassword;  // digits; empty: takes need no challenge
  int nGiftKeep = 0;            // silver a new user's gift keeps at the table (0: none)
  int nChallenge = 0;           // the challenge handed out, 0 when none is open
  int nWrongAnswers = 0;
  int64_t nTakeLockedUntilMs = 0;
  int nClaimDay = -1;  // day number of the claims below
  int nAllowanceClaims = 0;
  int nRewardsClaimed = 0;  // bit per reward index, today
  int64_t nLastTableChangeMs = -1000000;
  bool bRobot = false;
  uint64_t nLastSeen = 0;  // the store's tick when the user last entered or went

  // Where the user is: a chair, or a watched chair.
  int nTable = -1;
  int nChair = -1;
  bool bLookOn = false;
  bool bOffline = false;  // seated, its connection gone
  bool bLeaving = false;  // asked to leave during a game: freed at its end
  ServerConnection* pConnection = nullptr;

  int id() const { return info.nUserID; }
};

class UserStore {
public:
  explicit UserStore(const ServerOptions& options) : m_options(options) {}
  // A new user of the id, not kept yet. Null for ids the hall never gives (0, negative, or in
  // the robots' range).
  std::unique_ptr<ServerUser> Make(int nUserID) const;
  // Keeps a user made by Make. At the bound, the users that have been gone longest (no
  // connection, no table) are forgotten first, an eighth of the bound at a time; null (and the
  // user is not kept) when every kept user is in use.
  ServerUser* Add(std::unique_ptr<ServerUser> u);
  ServerUser* Find(int nUserID);
  ServerUser* MakeRobot(int nTable, int nChair);
  void Forget(int nUserID);
  // The user entered or went: it is the last to be forgotten.
  void Touch(ServerUser* u) { u->nLastSeen = ++m_nTick; }
  size_t size() const { return m_users.size(); }
  size_t humans() const { return m_nHumans; }

private:
  void make_room();

  const ServerOptions& m_options;
  std::map<int, std::unique_ptr<ServerUser>> m_users;
  size_t m_nHumans = 0;
  uint64_t m_nTick = 0;
};

// Copies a GBK text into a field, cut on a character boundary, always terminated.
void CopyField(char* pOut, int nOutSize, const char* pText);

}  // namespace srv
