/*
 * Plays one game on the rules object by robots and referees it move by move. Start seats the users
 * and deals; Play then asks for the current chair's pick, has the rules judge and record it, and
 * compares the next turn with one worked out here. The first failure text ends the loop and
 * travels in the result. Play needs a successful Start before it, and Signature hashes the log,
 * finishing order and results that Play left.
 */
#include "GameDriver.h"

#include <cstring>
#include <set>

namespace testutil {

// Xors each byte in and multiplies, wrapping modulo 2^64. The '/' mixed in after each text keeps
// the lists "1", "23" and "12", "3" apart. A changed log format changes the signature too.
uint64_t PlayedGame::Signature() const
{
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const std::string& s) {
    for (unsigned char ch : s) {
      h ^= ch;
      h *= 1099511628211ull;
    }
    h ^= '/';
    h *= 1099511628211ull;
  };
  for (const std::string& s : log)
    mix(s);
  for (int c : finishOrder)
    mix(std::to_string(c));
  for (int c = 0; c < 4; c++)
    mix(std::to_string(end.nScoreResults[c]) + "," + std::to_string(end.nSilverResults[c]));
  return h;
}

// The members are built in declaration order, so settings exists before logic receives its
// address. The seeded source has to be set before StartGame for the deal to repeat.
GameTable::GameTable(uint64_t seed)
    : random(seed), logic(nullptr, 7, 3, 1, 4, 8, 0, 3, 108, 2, 27, 0, 59, 14, 17, g_nPartnerMinRun, 30, 99999, 2, 400,
                          0, 100, &settings)
{
  logic.SelectWildRule();
  logic.SetRandomSource(&random);
}

int GameTable::Start(int nSilverBase)
{
  for (int c = 0; c < 4; c++) {
    // A second Start on the same table keeps the seated users, so consecutive games carry on with
    // them.
    if (logic.GetChairUser(c))
      continue;
    CTableUser* u = new CTableUser;
    u->m_nUserID = 1000 + c;
    u->m_nScore = 100;
    u->m_nSilver = 100000;
    logic.SeatPlayer(c, u);
    logic.SetPlayerFlags(c, 4);
  }
  GameStartSettings s = {};
  s.nGame[GS_SILVER_BASE] = nSilverBase;
  s.nGame[GS_SETTLE_MODE] = 2;  // no fee
  s.nScoreStake = 1;
  int nChair = -1;
  return logic.StartGame(&nChair, &s);
}

namespace {
std::string IdsText(const int* ids, int n)
{
  std::string s;
  for (int i = 0; i < n; i++) {
    if (ids[i] >= 0)
      s += std::to_string(ids[i]) + " ";
  }
  return s;
}
}  // namespace

PlayedGame GameTable::Play()
{
  PlayedGame g;
  CPartnerTableLogic& t = logic;
  auto fail = [&](const std::string& why) {
    if (g.error.empty())
      g.error = why + " at turn " + std::to_string(g.nTurns);
  };
  auto conserved = [&]() {
    std::set<int> seen;
    int nHeld = 0, nPlayed = 0;
    for (const CardRecord& r : t.GetCardRecords()) {
      if (!seen.insert(r.nCardID).second)
        fail("card " + std::to_string(r.nCardID) + " twice in the deck");
      nHeld += r.nState == CARD_STATE_HAND;
      nPlayed += r.nState == CARD_STATE_PLAYED;
    }
    int nInHands = 0;
    for (int c = 0; c < 4; c++)
      nInHands += t.CardsInHand(c);
    // Each of the 108 cards must be in a hand or played; another state makes the sum fall short.
    // After a first throw of 5 cards it is 103 + 5.
    if (seen.size() != 108 || nHeld + nPlayed != 108 || nInHands != nHeld)
      fail("cards not conserved");
  };
  conserved();
  while (g.error.empty()) {
    if (++g.nTurns > 2000) {
      fail("the game does not end");
      break;
    }
    int c = t.GetCurrentChair();
    if (!t.IsValidChair(c) || t.CardsInHand(c) == 0) {
      fail("the turn is at a chair without cards");
      break;
    }
    bool bLeading = !(t.GetStatus() & TS_WAITING);
    int hand[64], pick[64], out[64];
    t.GetHandCards(c, hand, 64);
    int n = t.RobotPlay(c, hand, pick);
    if (n == 0) {
      if (bLeading) {
        fail("a leading robot passed");
        break;
      }
      g.log.push_back(std::to_string(c) + ":pass");
    } else {
      CardGroup grp;
      if (!t.HasCards(c, pick, 64))
        fail("the throw is not in the thrower's hand");
      if (!t.ClassifyGroup(64, pick, &grp))
        fail("the throw is no group");
      if (!t.ValidatThrow(c, pick, n, grp.nType, out))
        fail("the throw does not beat the table");
      g.log.push_back(std::to_string(c) + ":" + IdsText(pick, 64));
      t.RemoveFromHand(c, pick);
      t.RecordThrow(c, pick, grp.nType);
      t.ApplyBombBonus(c, pick, grp.nType);
      t.AddStatus(TS_WAITING);
      int nFlags = t.OnChairFinished(c);
      conserved();
      if (nFlags & GAME_RESULT_OVER)
        break;
    }
    // The turn goes to the next lower chair that holds cards; back at the thrower, the lead.
    int nLast = t.GetLastThrower();
    int nExpect = -1;
    // Right after a throw c is the last thrower: from chair 1 the walk tries 0, 3 and 2, then
    // stops at 1 with nothing found if those are empty.
    for (int k = 1, q = c; k <= 4; k++) {
      q = t.NextChair(q);
      if (q == nLast)
        break;
      if (t.CardsInHand(q) > 0) {
        nExpect = q;
        break;
      }
    }
    if (nExpect < 0) {
      // A thrower who is out hands the lead to the partner opposite, chair 1 to chair 3, and if
      // that hand is empty too, to the next chair with cards.
      if (t.CardsInHand(nLast) > 0)
        nExpect = nLast;
      else if (t.CardsInHand((nLast + 2) % 4) > 0)
        nExpect = (nLast + 2) % 4;
      else
        nExpect = t.NextChairWithCards(nLast);
    }
    int bAll = 0;
    int nNext = t.NextTurn(&bAll);
    if (nNext != nExpect)
      fail("the turn went to " + std::to_string(nNext) + " instead of " + std::to_string(nExpect));
    if (bAll) {
      t.StopWaiting();
      t.ClearLastThrow();
    }
  }
  for (int i = 0; i < t.GetFinishedCount(); i++)
    g.finishOrder.push_back(t.GetFinishOrder()[i]);
  // The end flags name the partnership of the finishing order.
  int nFlags = t.GetResultFlags();
  const std::vector<int>& f = g.finishOrder;
  // Partners sit two apart: order 3, 1 gives first and second, 0, 1, 2 first and third, 0, 1, 3
  // second and third.
  int nWant = 0;
  if (f.size() >= 2 && f[1] == (f[0] + 2) % 4)
    nWant = GAME_RESULT_FIRST_SECOND;
  else if (f.size() >= 3 && f[2] == (f[0] + 2) % 4)
    nWant = GAME_RESULT_FIRST_THIRD;
  else if (f.size() >= 3 && f[2] == (f[1] + 2) % 4)
    nWant = GAME_RESULT_SECOND_THIRD;
  if (g.error.empty() && nFlags != (nWant | GAME_RESULT_OVER))
    fail("end flags do not match the finishing order");
  memset(&g.end, 0, sizeof(g.end));
  t.BuildGameEnd((BYTE*)&g.end, sizeof(g.end), 0, 0, nullptr);
  return g;
}

}  // namespace testutil
