// CPartnerTableLogic: the life of one game: starting and dealing (with arranged deals), the
// first lead, throws and bomb counters, finishing order, bomb bonus, end scores, win streaks
// and the time-out play.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "logic/CPartnerTableLogic.h"
#include "logic/CRobotPlayer.h"
#include "logic/GameRecords.h"
#include "logic/RecordIO.h"
#include "logic/RulesFiles.h"
#include "net/OskLog.h"
#include "win/kernel.h"

using namespace recordio;

namespace {
// Scores are summed in 64 bits and brought back through here, so a product of multiplier and stake
// that exceeds an int stops at the limit instead of wrapping to the other sign.
int ClampInt(LONGLONG v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : (int)v); }
}  // namespace

// The order matters: the deck must exist before the revealed card is read, and DealCards needs the
// start chair, the deal offset and the reveal position that are set just before it.
void CPartnerTableLogic::StartRound()
{
  m_nFirstThrowTime = m_pSettings->GetRoomInt("FirstThrowTime", m_nRoomID, 30);
  m_nSecondThrowTime = m_pSettings->GetRoomInt("SecondThrowTime", m_nRoomID, 30);
  // Totals run over a series of bouts, so only the first bout clears them.
  if (m_nBoutNumber == 1)
    memset(m_nTotals, 0, sizeof(m_nTotals));
  bool bArrange = false;
  if (m_bArrangedDeals) {
    for (int c = 0; c < m_nChairCount; c++) {
      // One user with few enough bouts is enough to arrange the deal of the whole table;
      // ArrangedDeal then decides the number of bombs chair by chair.
      if (m_pChairUsers[c] && m_pChairUsers[c]->m_nBouts < m_nZuoPaiBout2)
        bArrange = true;
    }
  }
  if (bArrange) {
    std::vector<int> deck;
    ArrangedDeal(deck);
    m_cards.clear();
    BuildCardList(deck.data(), (int)deck.size());
  } else {
    ShuffleDeck();
  }
  SetStatus(0);
  m_nFirstChair = RandomBelow(m_nChairCount, m_pRandomSource);
  m_nDealOffset = 0;
  m_nDealStartChair = ChooseDealStartChair();
  // The middle card of the deck is the revealed one. With 108 cards it is position 54, and since
  // 54 % 4 is 2, it goes to the chair two after the deal start chair.
  m_nRevealPos = m_nDeckSize / 2;
  m_nRevealCard = CardAt(m_nRevealPos);
  DealCards();
}

// Works on one row of 27 slots per chair: first it scatters complete fours of a rank over each
// row, then fills the gaps with random cards not yet given, and last interleaves the rows into a
// deck that DealCards splits back into the same hands.
void CPartnerTableLogic::ArrangedDeal(std::vector<int>& deck)
{
  enum { ROW = 27 };
  int table[4][ROW];
  for (auto& row : table)
    std::fill(row, row + ROW, -1);
  // Counts the fours handed out per rank. Two decks hold eight cards of a rank, so each rank can
  // supply two fours.
  int nUsed[13] = {0};
  std::vector<char> given(CARD_DECK_SIZE, 0);
  for (int c = 0; c < 4; c++) {
    CTableUser* u = c < m_nChairCount ? m_pChairUsers[c] : nullptr;
    int nSets = 1;
    if (u)
      nSets = u->m_nBouts <= m_nZuoPaiBout1 ? 3 : (u->m_nBouts <= m_nZuoPaiBout2 ? 2 : 1);
    bool bMine[13] = {false};
    for (int set = 0; set < nSets; set++) {
      int r = GameRand() % 13;
      int nSteps = 0;
      // Moves on to the next rank while both fours of this one are gone or the chair already has
      // one of them, so that its sets are of different ranks and do not merge into one larger
      // bomb.
      while ((nUsed[r] >= 2 || bMine[r]) && nSteps < 13) {
        r = (r + 1) % 13;
        nSteps++;
      }
      if (nSteps >= 13) {
        int q = 0;
        while (q < 13 && nUsed[(r + q) % 13] >= 2)
          q++;
        if (q >= 13)
          break;  // every rank is used up twice
        r = (r + q) % 13;
      }
      int nCopy = nUsed[r]++;
      bMine[r] = true;
      for (int s = 0; s < 4; s++) {
        // The ids of a four lie 26 apart, and the second copy starts 13 higher: rank 5, copy 1
        // gives 18, 44, 70 and 96. The highest possible id is 12 + 13 + 78 = 103.
        int id = r + 13 * nCopy + 26 * s;
        int p = GameRand() % ROW;
        int nTries = 0;
        // A taken slot leads to the next one, wrapping at the end of the row. Three sets fill at
        // most 12 of the 27 slots, so a free one turns up within the limit.
        while (table[c][p] != -1 && nTries++ < ROW)
          p = (p + 1) % ROW;
        if (table[c][p] != -1)
          break;
        table[c][p] = id;
        given[id] = 1;
      }
    }
  }
  for (int c = 0; c < 4; c++) {
    for (int p = 0; p < ROW; p++) {
      if (table[c][p] != -1)
        continue;
      int id = GameRand() % CARD_DECK_SIZE;
      int nTries = 0;
      // Steps from a random id to the next one not given yet. The marks cover the bomb cards as
      // well, which keeps a card from being dealt twice.
      while (given[id] && nTries++ < CARD_DECK_SIZE)
        id = (id + 1) % CARD_DECK_SIZE;
      given[id] = 1;
      table[c][p] = id;
    }
  }
  // Dealing in turn from chair 0 gives row c to chair c.
  deck.assign(4 * ROW, -1);
  // Slot p of chair c goes to position p * 4 + c: slot 2 of chair 3 becomes card 11.
  for (int p = 0; p < ROW; p++) {
    for (int c = 0; c < 4; c++)
      deck[p * 4 + c] = table[c][p];
  }
}

int CPartnerTableLogic::ChooseDealStartChair()
{
  // The interleaved deck of ArrangedDeal fits only a deal that begins at chair 0; any other start
  // would give each row to a different chair. The rule holds for the room even when a bout is
  // shuffled normally.
  if (m_bArrangedDeals)
    return 0;
  // Later bouts keep the chair already stored; a random one is drawn for the first bout or when
  // the stored chair is not valid.
  if (m_nBoutNumber != 1 && IsValidChair(m_nDealStartChair))
    return m_nDealStartChair;
  return RandomBelow(m_nChairCount, m_pRandomSource);
}

// In the first bout the random answer does not last if it is stored before the deal, because
// DealCards then sets the lead from the owner of the revealed card.
int CPartnerTableLogic::ChooseFirstLeadChair()
{
  if (m_nBoutNumber == 1)
    return RandomBelow(m_nChairCount, m_pRandomSource);
  return m_nFirstLeadChair;
}

int CPartnerTableLogic::NextDealStartChair() { return m_nFinishedCount > 0 ? m_nFinishOrder[0] : -1; }

// After a first and second place for one partnership there is no fixed leader. Once -1 is stored
// as the first lead chair, DealCards lets the revealed card decide; otherwise the chair that
// finished first leads.
int CPartnerTableLogic::NextFirstLeadChair()
{
  if (m_nResultFlags & GAME_RESULT_FIRST_SECOND)
    return -1;
  return m_nFinishedCount > 0 ? m_nFinishOrder[0] : -1;
}

void CPartnerTableLogic::DealCards()
{
  int nDeck = (int)m_cards.size();
  // An empty deck would make the remainder below divide by zero.
  if (nDeck == 0)
    return;
  int nStart = IsValidChair(m_nDealStartChair) ? m_nDealStartChair : 0;
  int pos = m_nDealOffset;
  for (int pass = 0; pass < m_nHandSize; pass++) {
    int c = nStart;
    for (int i = 0; i < m_nChairCount; i++) {
      // The double remainder keeps the index in range for a negative offset too: -1 in a deck of
      // 108 becomes 107.
      CardRecord& r = m_cards[((pos % nDeck) + nDeck) % nDeck];
      pos++;
      r.nState = CARD_STATE_HAND;
      r.nOwner = c;
      IncKindOfCard(c, r.nCardID);
      c = (c + 1) % m_nChairCount;
    }
  }
  // This has to follow the dealing loop, since the owner of the revealed card is known only once
  // it has been dealt. With a valid lead chair after bout 1, the card has no say.
  if (m_nBoutNumber == 1 || !IsValidChair(m_nFirstLeadChair)) {
    if (m_nRevealPos >= 0 && m_nRevealPos < nDeck) {
      m_nFirstLeadChair = m_cards[m_nRevealPos].nOwner;
      m_nRevealCardGame = m_cards[m_nRevealPos].nCardID;
    }
  }
  // Replaces the random first chair that StartRound drew.
  m_nFirstChair = m_nFirstLeadChair;
}

// The base class records the throw first; then the bomb counters that BombCounterFactor reads are
// raised, for chairs 0 to 3 only.
int CPartnerTableLogic::RecordThrow(int nChair, const int* pIDs, int nType)
{
  CThrowTableLogic::RecordThrow(nChair, pIDs, nType);
  if (nChair < 0 || nChair >= 4)
    return 1;
  int n = CountValid(pIDs, CARD_LIST_SIZE);
  if (nType == CG_JOKER_BOMB)
    m_nBombCounters[nChair][0]++;
  else if (nType == CG_BOMB_STRAIGHT)
    m_nBombCounters[nChair][1]++;
  else if (nType == CG_BOMB && n >= 4)
    m_nBombCounters[nChair][3 + std::min(n, 8) - 4]++;
  return 1;
}

// Turns the bomb counters of a chair into a factor. A joker bomb, a bomb run, a bomb of seven or
// more, or two bombs of six count as big: 4 for the bonus, 2 for the end score. The middle bonus
// of 2 takes one bomb of six, two of five or four of four, and adds nothing to the end score.
int CPartnerTableLogic::BombCounterFactor(int nChair, bool bForBonus) const
{
  const int* b = m_nBombCounters[nChair];
  bool bBig = b[0] || b[1] || b[7] || b[6] || b[5] >= 2;
  if (bForBonus)
    return bBig ? 4 : ((b[5] >= 1 || b[4] >= 2 || b[3] >= 4) ? 2 : 1);
  return bBig ? 2 : 1;
}

// With wild cards on, the strength of this one throw sets the bonus and multiplier. Without them
// the factors are worked out again from the counters of all chairs, so RecordThrow must have
// counted the throw before.
int CPartnerTableLogic::ApplyBombBonus(int nChair, const int* pCards, int nType)
{
  if (nChair < 0 || nChair >= 4)
    return 0;
  if (IsWildOn()) {
    int s = BombStrength(nType, CountValid(pCards, CARD_LIST_SIZE));
    int d = 0, m = 0;
    if (s >= 8) {
      d = 6;
      m = 16;
    } else if (s == 7) {
      d = 4;
      m = 8;
    } else if (s == 6) {
      d = 2;
      m = 4;
    } else if (s == 5) {
      m = 2;
    }
    // The thrower collects d from each of the other three chairs, the partner included, so the
    // bonuses add up to zero: strength 7 gives +12 and three times -4.
    for (int c = 0; c < 4; c++)
      m_nBombBonus[c] += c == nChair ? 3 * d : -d;
    // A multiplier only rises, and both partners get it: a weaker bomb after a stronger one
    // changes nothing here.
    if (m_nMultipliers[nChair] < m) {
      m_nMultipliers[nChair] = m;
      m_nMultipliers[PartnerOf(nChair)] = m;
    }
    return m != 0;
  }
  for (int c = 0; c < 4; c++) {
    int m = BombCounterFactor(c, true);
    if (m > 1) {
      m_nMultipliers[c] = std::max(m_nMultipliers[c], m);
      m_nMultipliers[PartnerOf(c)] = std::max(m_nMultipliers[PartnerOf(c)], m);
    }
  }
  return 1;
}

// Ends the game as soon as both partners of one side are out. Finish order 0, 2 is first and
// second; 0, 1, 2 is first and third; 1, 0, 2 is second and third. After three finishers one of
// these cases must apply.
int CPartnerTableLogic::OnChairFinished(int nChair)
{
  m_nResultFlags = 0;
  CThrowTableLogic::OnChairFinished(nChair);
  // Cleared again so that the result rests only on the finish order checked below, whatever the
  // base call left in the flags.
  m_nResultFlags = 0;
  if (m_nFinishedCount >= 2 && m_nFinishOrder[1] == PartnerOf(m_nFinishOrder[0]))
    m_nResultFlags = GAME_RESULT_FIRST_SECOND;
  else if (m_nFinishedCount >= 3 && m_nFinishOrder[2] == PartnerOf(m_nFinishOrder[0]))
    m_nResultFlags = GAME_RESULT_FIRST_THIRD;
  else if (m_nFinishedCount >= 3 && m_nFinishOrder[2] == PartnerOf(m_nFinishOrder[1]))
    m_nResultFlags = GAME_RESULT_SECOND_THIRD;
  if (m_nResultFlags) {
    CollectTrickPoints();
    m_nResultFlags |= GAME_RESULT_OVER;
    TouchTurnTime();
  }
  return m_nResultFlags;
}

void CPartnerTableLogic::LogCardArray(const char* pszLabel, const int* pIDs, int n)
{
  char szLine[2048];
  int len = snprintf(szLine, sizeof(szLine), "%s ", pszLabel ? pszLabel : "");
  // snprintf returns the length it wanted to write, which can exceed the buffer. The test on len
  // ends the loop then, before the remaining size could go below zero.
  for (int i = 0; i < n && len >= 0 && len < (int)sizeof(szLine) - 1; i++) {
    if (pIDs[i] != -1)
      len += snprintf(szLine + len, sizeof(szLine) - len, ", %d", pIDs[i]);
  }
  OskLogWrite("%s", szLine);
}

// Accepts a throw only when its own classification equals the claimed type and, if a throw stands,
// the cards beat it. pOut stays empty on refusal. Whether the chair holds the cards is a separate
// question, which OnGameTimer settles with HasCards.
int CPartnerTableLogic::ValidateThrow(int nChair, const int* pCards, int nCount, int nClaimedType, int* pOut)
{
  FillEmpty(pOut, CARD_LIST_SIZE);
  CardGroup group;
  int nType = ClassifyGroup(CARD_LIST_SIZE, pCards, &group);
  if (nType != nClaimedType) {
    LogCardArray("ValidatThrow失败", pCards, CARD_LIST_SIZE);
    CTableUser* u = GetChairUser(nChair);
    if (IsValidChair(nChair) && u)
      OskLogWrite("m_nRoomID=%d, %s", m_nRoomID, (u->m_nFlags & USER_FLAG_MOBILE) ? "手机端" : "PC客户端");
    OskLogWrite(" === Type error === : client dwtype=0x%x,  server type=0x%x", (unsigned)nClaimedType, (unsigned)nType);
    return 0;
  }
  // No group, or one card listed twice (which would count as two), is never a throw.
  (void)nCount;
  if (nType == 0 || !HasNoDuplicates(pCards, CARD_LIST_SIZE))
    return 0;
  if (m_dwStatus & TS_WAITING) {
    CardGroup last;
    // The standing throw is classified afresh from its cards to get the group that the comparison
    // needs. A result of 0, equal strength, is refused as well.
    ClassifyGroup(CARD_LIST_SIZE, m_nLastCards, &last);
    if (CompareGroups(CARD_LIST_SIZE, pCards, &group, m_nLastCards, &last) <= 0)
      return 0;
  }
  memcpy(pOut, pCards, sizeof(int) * CARD_LIST_SIZE);
  return 1;
}

// When all have passed on the final throw of a chair that is now out of cards, the lead goes to
// its partner: chair 1 is out, so chair 3 leads, provided it still has cards.
int CPartnerTableLogic::NextTurn(int* pbAllPassed)
{
  int bAll = 0;
  // Read before the base call, which may change the last thrower.
  int nLast = m_nLastThrower;
  CThrowTableLogic::NextTurn(&bAll);
  if (bAll && IsValidChair(nLast) && CardsInHand(nLast) == 0 && CardsInHand(PartnerOf(nLast)) > 0)
    SetCurrentChair(PartnerOf(nLast));
  if (pbAllPassed)
    *pbAllPassed = bAll;
  return m_nCurrentChair;
}

int CPartnerTableLogic::UpdateWinStreak(int nUserID, BOOL bWon)
{
  if (!m_winStreakPath.empty())
    return UpdateWinStreakFile(m_winStreakPath.c_str(), nUserID, bWon);
  char szPath[MAX_PATH];
  GetRulesFilePath(szPath, sizeof(szPath), "vrakRecord.ini");
  return UpdateWinStreakFile(szPath, nUserID, bWon);
}

// Adds the result to the values already in pScores and pSilver, so the caller must fill both for
// four chairs first. Running totals grow on each successful call, so call it once per game. Before
// the game is over it answers 0 and changes nothing.
int CPartnerTableLogic::ComputeGameEndScores(BYTE* pRecord, int, int* pScores, int* pSilver)
{
  if (!(m_nResultFlags & GAME_RESULT_OVER) || m_nFinishedCount == 0 || !IsValidChair(m_nFinishOrder[0]))
    return 0;
  int nFirst = m_nFinishOrder[0];
  int nWinTeam = GetTeam(nFirst);
  // The side of the first finisher wins even when the other side got second and third; that case
  // is just worth the least.
  int F = (m_nResultFlags & GAME_RESULT_FIRST_SECOND) ? 4 : ((m_nResultFlags & GAME_RESULT_FIRST_THIRD) ? 2 : 1);
  bool bSilver = m_bAllFlag4 && m_nSilverStake > 0;
  LONGLONG m;
  if (IsWildOn()) {
    m = m_nMultipliers[nFirst];
    PutInt(pRecord, END_INFO_SIZE_GAME, offsetof(GameEndInfo, nMultiplier), (int)m);
  } else {
    m = std::max(BombCounterFactor(nFirst, false), BombCounterFactor(PartnerOf(nFirst), false));
  }
  for (int c = 0; c < 4 && c < m_nChairCount; c++) {
    int sign = GetTeam(c) == nWinTeam ? 1 : -1;
    // Example: multiplier 8, first and third place (F = 2) and one strength 7 bomb by a winner.
    // The thrower gets 16 + 12 = 28, the partner 16 - 4 = 12, each opponent -16 - 4 = -20, all
    // times the stake; the sum is zero.
    LONGLONG f = m * sign * F + (IsWildOn() ? m_nBombBonus[c] : 0);
    pScores[c] = ClampInt(pScores[c] + f * m_nScoreStake);
    if (bSilver)
      pSilver[c] = ClampInt(pSilver[c] + f * m_nSilverStake);
  }
  if (m_bMobileRoom) {
    for (int c = 0; c < 4 && c < m_nChairCount; c++) {
      if (m_pChairUsers[c])
        UpdateWinStreak(m_pChairUsers[c]->m_nUserID, GetTeam(c) == nWinTeam);
    }
  }
  for (int c = 0; c < 4; c++) {
    m_nLastPoints[c] = pSilver[c];
    m_nRunningTotals[c] = ClampInt((LONGLONG)m_nRunningTotals[c] + pSilver[c]);
  }
  // The bout number is the column in a table of 100, so later bouts are left out of both the table
  // and the totals.
  if (m_nBoutNumber >= 0 && m_nBoutNumber < 100 && bSilver) {
    for (int c = 0; c < 4; c++) {
      m_nBoutResults[c][m_nBoutNumber] = pSilver[c];
      m_nTotals[c] = ClampInt((LONGLONG)m_nTotals[c] + pSilver[c]);
    }
  }
  return 1;
}

// Picks all cards of one rank without checking the rules. Ranks held four times or more are passed
// over at first to keep bombs whole: four of rank 2 and two of rank 5 give the pair. An empty hand
// gives 0.
int CPartnerTableLogic::AutoPlayChoice(int nChair, int* pOut)
{
  int hand[CARD_LIST_SIZE];
  GetHandCards(nChair, hand, CARD_LIST_SIZE);
  FillEmpty(pOut, CARD_LIST_SIZE);
  int ranks[CARD_COUNTS_SIZE] = {0};
  for (int i = 0; i < CARD_LIST_SIZE; i++) {
    if (hand[i] >= 0)
      ranks[GetRankIndex(hand[i])]++;
  }
  int nRank = 0;
  for (int r = 1; r < CARD_RANK_SLOTS && !nRank; r++) {
    if (ranks[r] >= 1 && ranks[r] <= 3)
      nRank = r;
  }
  // Reached when each rank in the hand is held at least four times; then the lowest one is taken
  // whole.
  for (int r = 1; r < CARD_RANK_SLOTS && !nRank; r++) {
    if (ranks[r])
      nRank = r;
  }
  int k = 0;
  for (int i = 0; i < CARD_LIST_SIZE; i++) {
    if (hand[i] >= 0 && GetRankIndex(hand[i]) == nRank)
      pOut[k++] = hand[i];
  }
  return k;
}

// Describes the table to a CRobotPlayer and returns its choice unchecked, so OnGameTimer
// classifies and validates the cards before using them.
int CPartnerTableLogic::RobotPlay(int nChair, const int* pHand, int* pOut)
{
  RobotInput in;
  memset(&in, 0, sizeof(in));
  // After the memset the lists would be full of zeros, and 0 is a real card id, so they need the
  // empty mark.
  FillEmpty(in.nToBeat, 27);
  FillEmpty(in.nHand, 27);
  in.nPass = 0;
  for (int i = 0, k = 0; i < CARD_LIST_SIZE && k < CARD_HAND_SIZE; i++) {
    if (m_nLastCards[i] >= 0)
      in.nToBeat[k++] = m_nLastCards[i];
  }
  for (int i = 0, k = 0; i < CARD_LIST_SIZE && k < CARD_HAND_SIZE; i++) {
    if (pHand[i] >= 0)
      in.nHand[k++] = pHand[i];
  }
  in.nLeading = (m_dwStatus & TS_WAITING) ? 0 : 1;
  in.nThrowerCards = in.nLeading ? 0 : CardsInHand(m_nLastThrower);
  int nNext = NextChairWithCards(nChair);
  in.nPartnerNext = nNext >= 0 && nNext == PartnerOf(nChair);
  in.nNextChairCards = 0;
  // Counts up from the zero that the memset left.
  for (int c = 0; c < m_nChairCount; c++)
    in.nChairsWithCards += CardsInHand(c) > 0;
  CRobotPlayer robot;
  robot.Setup(&in);
  int out[27];
  int n = robot.Play(out);
  FillEmpty(pOut, CARD_LIST_SIZE);
  // Only 27 entries are copied; the fill before it keeps the rest of the longer list empty.
  memcpy(pOut, out, sizeof(out));
  return n;
}

static std::string CardListText(const int* pIDs, int n)
{
  std::string s;
  char buf[16];
  for (int i = 0; i < n; i++) {
    if (pIDs[i] == -1)
      continue;
    snprintf(buf, sizeof(buf), "%d,", pIDs[i]);
    s += buf;
  }
  return s;
}

// Tries the whole hand, then the robot or a simple lead, and writes the result as a throw body, or
// as a pass body if no cards were chosen. pBody must have room for THROW_BODY_MAX, 212 bytes,
// because a throw clears all of it whatever the size reported.
int CPartnerTableLogic::OnGameTimer(int* pnCode, int* pnSize, BYTE* pBody)
{
  int nChair = m_nCurrentChair;
  if (!IsValidChair(nChair)) {
    OskLogWrite("OnGameTimer, chairno is INVALID_OBJECT_ID, return FALSE");
    return 0;
  }
  // Comes before the status check, so the chair becomes a trustee even when no request is built.
  SetTrustee(nChair, 1);
  if (!(m_dwStatus & TS_THROWING))
    return 0;
  int hand[CARD_LIST_SIZE];
  GetHandCards(nChair, hand, CARD_LIST_SIZE);
  int nHand = CountValid(hand, CARD_LIST_SIZE);
  int chosen[CARD_LIST_SIZE], out[CARD_LIST_SIZE];
  FillEmpty(chosen, CARD_LIST_SIZE);
  // A chair also leads when the standing throw is its own.
  bool bLeading = !(m_dwStatus & TS_WAITING) || nChair == m_nLastThrower;
  int nType = 0;
  CardGroup g;
  // 1. The whole hand, when it is a valid throw.
  if (nHand > 0 && ClassifyGroup(CARD_LIST_SIZE, hand, &g) && ValidatThrow(nChair, hand, nHand, g.nType, out)) {
    memcpy(chosen, hand, sizeof(chosen));
    nType = g.nType;
  } else if (!bLeading) {
    // 2. An answer from the robot, only when the rules accept it.
    int pick[CARD_LIST_SIZE];
    if (RobotPlay(nChair, hand, pick) > 0 && ClassifyGroup(CARD_LIST_SIZE, pick, &g) &&
        ValidatThrow(nChair, pick, CountValid(pick, CARD_LIST_SIZE), g.nType, out)) {
      memcpy(chosen, pick, sizeof(chosen));
      nType = g.nType;
    }
  } else if (nHand > 0) {
    // 3. A lead: the lowest rank held one to three times, else the first card alone.
    int pick[CARD_LIST_SIZE];
    AutoPlayChoice(nChair, pick);
    if (ClassifyGroup(CARD_LIST_SIZE, pick, &g) &&
        ValidatThrow(nChair, pick, CountValid(pick, CARD_LIST_SIZE), g.nType, out)) {
      memcpy(chosen, pick, sizeof(chosen));
      nType = g.nType;
    } else {
      chosen[0] = FirstValid(hand, CARD_LIST_SIZE);
      nType = CG_SINGLE;
    }
  }
  int nChosen = CountValid(chosen, CARD_LIST_SIZE);
  // A last check against the real hand. If it fails, the state is logged and the choice dropped: a
  // leader falls back to its first card, any other chair passes.
  if (nChosen > 0 && !HasCards(nChair, chosen, CARD_LIST_SIZE)) {
    OskLogWrite("bFirsHand=%d, waitingChair=%d, waitingType=%x", bLeading ? 1 : 0, m_nLastThrower,
                (unsigned)m_nLastType);
    OskLogWrite("waitingCards=%s", CardListText(m_nLastCards, CARD_LIST_SIZE).c_str());
    OskLogWrite("nCardsIn=%s", CardListText(hand, CARD_LIST_SIZE).c_str());
    OskLogWrite("nCardsOut=%s", CardListText(chosen, CARD_LIST_SIZE).c_str());
    FillEmpty(chosen, CARD_LIST_SIZE);
    nChosen = 0;
    if (bLeading && nHand > 0) {
      chosen[0] = FirstValid(hand, CARD_LIST_SIZE);
      nChosen = 1;
      nType = CG_SINGLE;
    }
  }
  CTableUser* u = GetChairUser(nChair);
  int nUserID = u ? u->m_nUserID : 0;
  if (nChosen == 0) {
    memset(pBody, 0, PASS_BODY_SIZE);
    PutInt(pBody, PASS_BODY_SIZE, 0, nUserID);
    PutInt(pBody, PASS_BODY_SIZE, 4, m_nRoomID);
    PutInt(pBody, PASS_BODY_SIZE, 8, m_nTableNo);
    PutInt(pBody, PASS_BODY_SIZE, 12, nChair);
    PutInt(pBody, PASS_BODY_SIZE, 24, -1);
    *pnCode = REQ_PASS_CARDS;
    *pnSize = PASS_BODY_SIZE;
    return 1;
  }
  nChosen = std::min(nChosen, 27);
  memset(pBody, 0, THROW_BODY_MAX);
  // Every card slot starts as -1, since the zero left by the memset would read as card 0.
  for (int i = 0; i < 27; i++)
    PutInt(pBody, THROW_BODY_MAX, THROW_BODY_HEAD + 4 * i, -1);
  PutInt(pBody, THROW_BODY_MAX, 0, nUserID);
  PutInt(pBody, THROW_BODY_MAX, 4, m_nRoomID);
  PutInt(pBody, THROW_BODY_MAX, 8, m_nTableNo);
  PutInt(pBody, THROW_BODY_MAX, 12, nChair);
  PutInt(pBody, THROW_BODY_MAX, 24, -1);
  PutInt(pBody, THROW_BODY_MAX, 80, nType);
  PutInt(pBody, THROW_BODY_MAX, 100, nChosen);
  // Closes the gaps in the chosen list, so the cards fill the first nChosen slots and the reported
  // size can end right after them: five cards make 104 + 20 = 124 bytes.
  for (int i = 0, k = 0; i < CARD_LIST_SIZE && k < nChosen; i++) {
    if (chosen[i] >= 0)
      PutInt(pBody, THROW_BODY_MAX, THROW_BODY_HEAD + 4 * k++, chosen[i]);
  }
  *pnCode = REQ_THROW_CARDS;
  *pnSize = THROW_BODY_HEAD + 4 * nChosen;
  return 1;
}
