// The users the server has met during its run: their names and looks, the silver they carry to
// the tables, their safe box and protect password, and their daily claims. A user is made the
// first time it enters, from its [User<id>] section of the server's ini (Name, Name2, Gender,
// Portrait, Silver, SafeBox, Score, ProtectPassword) or the room's defaults; what requests
// change stays for the server's run. Robots are users of their own id range.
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
  // The user of the id, made on first use. Null for ids the hall never gives (0, negative, or
  // in the robots' range).
  ServerUser* Get(int nUserID);
  ServerUser* Find(int nUserID);
  ServerUser* MakeRobot(int nTable, int nChair);
  void Forget(int nUserID);
  size_t size() const { return m_users.size(); }

private:
  const ServerOptions& m_options;
  std::map<int, std::unique_ptr<ServerUser>> m_users;
};

// Copies a GBK text into a field, cut on a character boundary, always terminated.
void CopyField(char* pOut, int nOutSize, const char* pText);

}  // namespace srv
