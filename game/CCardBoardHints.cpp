// The choosing part of the card board: the hint's selection, the robot's play for the own chair
// under trusteeship, and whether the own hand can answer the group on the table at all. The
// robot chooses; temporary rules objects judge legality and are thrown away after each use.
#include <algorithm>
#include <cstring>

#include "game/CCardBoard.h"
#include "logic/CPartnerTableLogic.h"
#include "logic/CRobotPlayer.h"
#include "logic/CardModel.h"
#include "logic/RobotInput.h"

namespace {
// Empty slots hold a negative id, so a list is empty when this gives 0, wherever its cards stand.
int CountIds(const int* pIDs)
{
  return (int)std::count_if(pIDs, pIDs + CARD_SLOTS, [](int id) { return id >= 0; });
}

int Classify(const int* pIDs, CardGroup* pGroup)
{
  CPartnerTableLogic logic;
  logic.SelectWildRule();
  int list[CARD_SLOTS];
  // The rules object works on a copy, so the caller's ids stay as they were.
  std::copy(pIDs, pIDs + CARD_SLOTS, list);
  *pGroup = CardGroup{};
  return logic.ClassifyGroup(CARD_SLOTS, list, pGroup) ? pGroup->nType : 0;
}

// How many times the hand holds each rank index.
void RankCounts(const int* pHand, int* pCounts)
{
  std::fill(pCounts, pCounts + CARD_RANK_SLOTS, 0);
  for (int i = 0; i < CARD_SLOTS; i++) {
    // Empty slots and rank indexes outside the table are skipped, which keeps the write within
    // pCounts.
    int r = pHand[i] >= 0 ? GetRankIndex(pHand[i]) : -1;
    if (r >= 0 && r < CARD_RANK_SLOTS)
      pCounts[r]++;
  }
}
}  // namespace

// Fills the robot's input from the board and returns the number of cards it chose; unused slots of
// pOut hold -1. pToBeat stands in for the group on the table, which is how NextHint asks for
// something bigger; null means the table's own group.
int CCardBoard::RunRobot(BOOL bForced, int* pOut, const int* pToBeat) const
{
  std::fill(pOut, pOut + CARD_SLOTS, -1);
  RobotInput input;
  std::memset(&input, 0, sizeof input);
  const int* pBeat = pToBeat ? pToBeat : m_nGroupToBeat;
  std::copy(pBeat, pBeat + CARD_SLOTS, input.nToBeat);
  GetHand(3, input.nHand);
  input.nLeading = CountIds(input.nToBeat) == 0;
  input.nRuleValue = 0;
  // The thrower's card count is given only for an answer to a valid seat; otherwise it stays 0.
  input.nThrowerCards = !input.nLeading && m_nLastThrower >= 0 && m_nLastThrower < 4 ? CountCards(m_nLastThrower) : 0;
  // Turns go to the next lower chair: seats 2, 1, 0 after the own.
  for (int nSeat : {2, 1, 0}) {
    // The first seat after the own that still holds cards decides the flag: with seat 2 empty and
    // seat 1 holding cards it is 1, with seat 2 still playing it is 0.
    if (CountCards(nSeat) > 0) {
      input.nPartnerNext = nSeat == 1;
      break;
    }
  }
  for (int s = 0; s < 4; s++)
    input.nChairsWithCards += CountCards(s) > 0 ? 1 : 0;
  if (CountIds(input.nHand) == 0)
    return 0;
  CRobotPlayer robot;
  robot.Setup(&input);
  int out[CARD_SLOTS];
  int n = bForced ? robot.PlayForced(out) : robot.Play(out);
  // The count bounds the copy below, so it is held within the array.
  n = std::clamp(n, 0, (int)CARD_SLOTS);
  std::copy(out, out + n, pOut);
  return CountIds(pOut);
}

int CCardBoard::RobotAnswer(int* pOut) const { return RunRobot(FALSE, pOut); }

int CCardBoard::LeadChoice(int* pOut) const
{
  int hand[CARD_SLOTS];
  GetHand(3, hand);
  return LowestGroup(hand, pOut);
}

// Prefers the lowest rank held one to three times, so that four or more of a kind stay together.
// Only when no such rank exists does the second pass take the lowest rank held at all. Counts of
// 4, 2 and 1 at indexes 0, 1 and 2 give index 1 and both its cards.
int CCardBoard::LowestGroup(const int* pHand, int* pOut)
{
  std::fill(pOut, pOut + CARD_SLOTS, -1);
  int counts[CARD_RANK_SLOTS];
  RankCounts(pHand, counts);
  int nRank = -1;
  for (int r = 0; r < CARD_RANK_SLOTS && nRank < 0; r++)
    if (counts[r] >= 1 && counts[r] <= 3)
      nRank = r;
  for (int r = 0; r < CARD_RANK_SLOTS && nRank < 0; r++)
    if (counts[r] > 0)
      nRank = r;
  int n = 0;
  for (int i = 0; i < CARD_SLOTS && nRank >= 0; i++)
    if (pHand[i] >= 0 && GetRankIndex(pHand[i]) == nRank)
      pOut[n++] = pHand[i];
  return n;
}

BOOL CCardBoard::IsPlayable(const int* pIDs) const
{
  if (CountIds(pIDs) == 0)
    return FALSE;
  CPartnerTableLogic logic;
  logic.SelectWildRule();
  int list[CARD_SLOTS];
  std::copy(pIDs, pIDs + CARD_SLOTS, list);
  CardGroup group = {};
  if (!logic.ClassifyGroup(CARD_SLOTS, list, &group) || group.nType == 0)
    return FALSE;
  if (CountIds(m_nGroupToBeat) == 0)
    return TRUE;
  int beat[CARD_SLOTS];
  std::copy(m_nGroupToBeat, m_nGroupToBeat + CARD_SLOTS, beat);
  CardGroup beatGroup = {};
  logic.ClassifyGroup(CARD_SLOTS, beat, &beatGroup);
  // Only a positive comparison is playable; zero is refused like a negative one.
  return logic.CompareGroups(CARD_SLOTS, list, &group, beat, &beatGroup) > 0;
}

BOOL CCardBoard::BreaksBomb(const int* pHand, const int* pAnswer)
{
  CardGroup group;
  int nType = Classify(pAnswer, &group);
  BOOL bSame = nType == CG_SINGLE || nType == CG_PAIR || nType == CG_TRIPLE;
  BOOL bRun = nType == CG_STRAIGHT || nType == CG_PAIR_STRAIGHT || nType == CG_TRIPLE_STRAIGHT;
  if (!bSame && !bRun)
    return FALSE;
  int counts[CARD_RANK_SLOTS];
  RankCounts(pHand, counts);
  BOOL seen[CARD_RANK_SLOTS] = {};
  int nBombRanks = 0;
  for (int i = 0; i < CARD_SLOTS; i++) {
    int r = pAnswer[i] >= 0 ? GetRankIndex(pAnswer[i]) : -1;
    if (r < 0 || r >= CARD_RANK_SLOTS || seen[r])
      continue;
    // A rank counts once however many of its cards are used; otherwise a triple from one four-card
    // rank inside a run would count as three.
    seen[r] = TRUE;
    nBombRanks += counts[r] >= 4 ? 1 : 0;
  }
  // A single, pair or triple may not touch a rank held four or more times. A run may cut into one
  // such rank but not into two.
  return bSame ? nBombRanks >= 1 : nBombRanks >= 2;
}

// Steps upward on repeated calls: with throwing enabled, the cards now selected become the group
// to beat.
int CCardBoard::NextHint(int* pOut, BOOL bThrowEnabled) const
{
  std::fill(pOut, pOut + CARD_SLOTS, -1);
  int first[CARD_SLOTS];
  // If the table's group has no answer at all, there is nothing to step through.
  if (RunRobot(TRUE, first) == 0)
    return 0;
  int next[CARD_SLOTS];
  int selection[CARD_SLOTS];
  std::fill(selection, selection + CARD_SLOTS, -1);
  if (bThrowEnabled)
    GetSelected(3, selection);
  int n = RunRobot(TRUE, next, bThrowEnabled ? selection : nullptr);
  // Nothing beats the selection, so the hints start again from the table's group.
  if (n == 0)
    n = RunRobot(TRUE, next);
  int hand[CARD_SLOTS];
  GetHand(3, hand);
  // Each answer beats the one before, so the skipping ends; the bound is for a robot that
  // answers with the group it was asked to beat.
  for (int nTries = 0; n > 0 && BreaksBomb(hand, next); nTries++) {
    int bigger[CARD_SLOTS];
    n = nTries < 2 * CARD_SLOTS ? RunRobot(TRUE, bigger, next) : 0;
    if (n > 0 && std::equal(bigger, bigger + CARD_SLOTS, next))
      n = 0;
    std::copy(bigger, bigger + CARD_SLOTS, next);
  }
  // An answer skipped for breaking a bomb is not brought back when the search runs out.
  if (n == 0)
    return 0;
  std::copy(next, next + CARD_SLOTS, pOut);
  return n;
}

BOOL CCardBoard::Hint(BOOL bThrowEnabled)
{
  int hand[CARD_SLOTS];
  if (GetHand(3, hand) == 0)
    return FALSE;
  int choice[CARD_SLOTS];
  if (CountIds(m_nGroupToBeat) == 0) {
    // On a lead the whole hand is tried first, so a hand that forms one legal group is offered at
    // once.
    std::copy(hand, hand + CARD_SLOTS, choice);
    if (!IsPlayable(choice)) {
      LowestGroup(hand, choice);
      if (!IsPlayable(choice))
        return FALSE;
    }
  } else if (NextHint(choice, bThrowEnabled) == 0 || !IsPlayable(choice)) {
    return FALSE;
  }
  SelectCards(3, choice, CARD_SLOTS);
  RedrawSeat(3);
  return TRUE;
}

// Returns 2 when the hand is too small without asking the robot, 1 when the robot finds no answer,
// and 0 when it finds one. Two cards against a group of five give 2; four cards against five still
// go to the robot.
int CCardBoard::AutoPassCheck() const
{
  int nOwn = CountCards(3);
  if (nOwn < CountIds(m_nGroupToBeat) && nOwn < 3)
    return 2;
  int out[CARD_SLOTS];
  return RunRobot(TRUE, out) == 0 ? 1 : 0;
}
