// ServerTable: one table of four chairs on the stand-in server: who sits and watches, who has
// started, which lookers-on may see a chair's cards, the rules object that referees the running
// game (with this table as its observer) and the table's turn clock. The GameServer drives it;
// the table itself sends nothing.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "logic/CPartnerTableLogic.h"
#include "logic/CRandomSource.h"
#include "tools/server/UserStore.h"

namespace srv {

class ServerTable : public CTableObserver {
public:
  ServerTable(int nTableNo, int nRoomID, CRulesSettings* pRules, uint64_t seed);
  ~ServerTable() override;

  int OnReset(CPartnerTableLogic*) override { return 1; }
  void OnTimer(CPartnerTableLogic*, int, int) override {}
  int TableInfoValue(CPartnerTableLogic*, int, int) override { return 0; }
  void OnTrusteeChanged(CPartnerTableLogic*, int, int) override {}

  struct Seat {
    ServerUser* user = nullptr;
    bool started = false;
  };

  int number() const { return m_nTableNo; }
  bool is_playing() const { return m_bPlaying; }
  CPartnerTableLogic& logic() { return m_logic; }
  Seat& seat(int nChair) { return m_seats[nChair]; }
  int CountSeated() const;
  int CountHumans() const;  // seated users that are not robots
  bool AllStarted() const;

  // Seats a user on an empty chair, in the rules object too.
  void Sit(int nChair, ServerUser* pUser);
  // Empties a chair (not during a game).
  void Stand(int nChair);
  // Brings the rules object's users in line with the users' silver and score before a start.
  void SyncUsersToLogic();

  std::vector<ServerUser*> m_lookOns;
  std::set<int> m_allowed[4];     // lookers-on allowed to see each chair's cards
  bool m_bShownThisGame[4] = {};  // the allowed lookers-on got the chair's hand this game
  bool m_bPlaying = false;
  bool m_bRobotTable = false;  // four robots that play by themselves
  int m_nResentChair = -1;     // the chair that was asked to throw again this turn
  int m_nResentThrows = 0;
  int64_t m_nDeadlineMs = 0;  // the turn clock, or the next start of a robot table; 0 none
  int m_nGames = 0;

private:
  int m_nTableNo;
  CSeededRandomSource m_random;
  CPartnerTableLogic m_logic;
  Seat m_seats[4];
};

}  // namespace srv
