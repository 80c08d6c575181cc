/*
 * Keeps two records of who sits at a table in step: the seats with their ServerUser pointers, and
 * the rules object with its own CTableUser entries. Sit and Stand change both, and
 * SyncUsersToLogic copies the figures across again before a start.
 */
#include "tools/server/ServerTable.h"

namespace srv {

// Mixes the table number into the seed, so tables sharing one seed get different random sources.
// Seed 5 at table 2 gives 5000015 + 15838 + 1 = 5015854.
ServerTable::ServerTable(int nTableNo, int nRoomID, CRulesSettings* pRules, uint64_t seed)
    : m_nTableNo(nTableNo), m_random(seed * 1000003ull + (uint64_t)nTableNo * 7919ull + 1),
      m_logic(this, nRoomID, nTableNo, 1, 4, 8, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400, 0,
              100, pRules)
{
  m_logic.SelectWildRule();
  // The rules object gets a pointer to m_random, which is declared before m_logic and so is
  // destroyed after it.
  m_logic.SetRandomSource(&m_random);
}

ServerTable::~ServerTable() = default;

int ServerTable::CountSeated() const
{
  int n = 0;
  for (const Seat& s : m_seats)
    n += s.user != nullptr;
  return n;
}

int ServerTable::CountHumans() const
{
  int n = 0;
  for (const Seat& s : m_seats)
    n += s.user && !s.user->bRobot;
  return n;
}

bool ServerTable::AllStarted() const
{
  for (const Seat& s : m_seats) {
    if (!s.user || !s.started)
      return false;
  }
  return true;
}

void ServerTable::Sit(int nChair, ServerUser* pUser)
{
  Seat& s = m_seats[nChair];
  s.user = pUser;
  s.started = false;
  pUser->nTable = m_nTableNo;
  pUser->nChair = nChair;
  pUser->bLookOn = false;
  pUser->bOffline = false;
  pUser->bLeaving = false;
  pUser->info.nTableNo = m_nTableNo;
  pUser->info.nChair = nChair;
  auto* t = new CTableUser;
  t->m_nUserID = pUser->id();
  t->m_nScore = pUser->info.nScore;
  t->m_nSilver = pUser->info.nSilver;
  t->m_nLevel = pUser->info.nLevel;
  m_logic.SeatPlayer(nChair, t);
  // A silver game, stakes without the table-number factor.
  m_logic.SetPlayerFlags(nChair, 2 | 4);
  // Permission to watch belongs to the player, not the chair, so a new sitter starts with nobody
  // allowed.
  m_allowed[nChair].clear();
}

void ServerTable::Stand(int nChair)
{
  Seat& s = m_seats[nChair];
  if (!s.user)
    return;
  // Needs the user's id, so it must come before s.user is cleared.
  m_logic.RemovePlayer(s.user->id(), 1);
  m_logic.SetPlayerFlags(nChair, 0);
  s.user->nTable = s.user->nChair = -1;
  s.user->info.nTableNo = s.user->info.nChair = -1;
  s.user->bOffline = s.user->bLeaving = false;
  s.user = nullptr;
  s.started = false;
  m_allowed[nChair].clear();
}

void ServerTable::SyncUsersToLogic()
{
  for (int c = 0; c < 4; c++) {
    CTableUser* t = m_logic.GetChairUser(c);
    if (!t || !m_seats[c].user)
      continue;
    t->m_nScore = m_seats[c].user->info.nScore;
    t->m_nSilver = m_seats[c].user->info.nSilver;
    t->m_nLevel = m_seats[c].user->info.nLevel;
  }
}

}  // namespace srv
