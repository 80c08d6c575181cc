/*
 * Picks the cards a seat plays by trying a fixed order of searches over the rank counts of its
 * hand. Setup must come first: it copies the input, selects the wild rule and classifies the group
 * on the table, whose type, key and card count steer the later steps. Decide then offers the whole
 * hand, leads, passes or calls the answer operation for that type. The searches share m_nOutput,
 * so a search clears it before building, Keep drops what does not classify, and CheckCandidate
 * makes the final comparison before Play or PlayForced copies the result out.
 */
#include "logic/CRobotPlayer.h"

#include <algorithm>
#include <cstring>

namespace {
// Compacts a card list: ids first, then -1.
void Compact(const int* pIn, int n, int* pOut, int nOut)
{
  // The output is wiped before the input is read, so the two arrays must not overlap.
  FillEmpty(pOut, nOut);
  for (int i = 0, k = 0; i < n && k < nOut; i++) {
    if (pIn[i] >= 0 && pIn[i] < CARD_DECK_SIZE)
      pOut[k++] = pIn[i];
  }
}
}  // namespace

CRobotPlayer::CRobotPlayer()
{
  m_bLeading = 0;
  m_bPass = 0;
  // Empty places hold -1, because 0 is a valid card id.
  FillEmpty(m_nToBeat, 27);
  m_nToBeatType = m_nToBeatKey = 0;
  FillEmpty(m_nHand, 27);
  memset(m_nKinds, 0, sizeof(m_nKinds));
  memset(m_nRanks, 0, sizeof(m_nRanks));
  m_nCardCount = 0;
  FillEmpty(m_nOutput, 27);
  m_bBigJokersWild = m_bAllJokersWild = 0;
  m_nLeastBomb = 4;
  m_bForced = 0;
  m_nThrowerCards = 0;
  m_nReserved[0] = m_nReserved[1] = 0;
  m_bPartnerNext = m_nNextChairCards = m_nChairsWithCards = 0;
  m_nToBeatCount = 0;
}

CRobotPlayer::~CRobotPlayer() = default;

void CRobotPlayer::Setup(const RobotInput* pInput)
{
  GameSrand(0);
  m_bLeading = pInput->nLeading;
  m_bPass = pInput->nPass;
  Compact(pInput->nToBeat, 27, m_nToBeat, 27);
  // From here on the hand holds valid ids followed by -1, which is why TakeRank tests only for
  // negative ids.
  Compact(pInput->nHand, 27, m_nHand, 27);
  m_nThrowerCards = pInput->nThrowerCards;
  m_nReserved[0] = pInput->nReserved[0];
  m_nReserved[1] = pInput->nReserved[1];
  m_bPartnerNext = pInput->nPartnerNext;
  m_nNextChairCards = pInput->nNextChairCards;
  m_nChairsWithCards = pInput->nChairsWithCards;
  // The wild rule has to be in force before the table group is classified, since the shape tests
  // and the key depend on it.
  m_rules.SelectWildRule();
  m_bBigJokersWild = m_rules.IsBigJokersWild();
  m_bAllJokersWild = m_rules.IsAllJokersWild();
  CardGroup g;
  // ClassifyGroup zeroes g first, so an empty or unrecognised table gives type 0.
  m_rules.ClassifyGroup(27, m_nToBeat, &g);
  m_nToBeatType = g.nType;
  m_nToBeatKey = g.nKeyRank;
  m_nToBeatCount = CountValid(m_nToBeat, 27);
  memset(m_nKinds, 0, sizeof(m_nKinds));
  memset(m_nRanks, 0, sizeof(m_nRanks));
  m_nCardCount = ::CardsToKinds(m_nHand, 27, m_nKinds);
  ::KindsToRanks(m_nKinds, m_nRanks);
}

// The count is taken from the copied cards and not from Decide, which returns the pass flag itself
// when it passes; the output is empty then, so the answer is 0.
int CRobotPlayer::Play(int out[27])
{
  m_bForced = 0;
  Decide();
  Compact(m_nOutput, 27, out, 27);
  return CountValid(out, 27);
}

int CRobotPlayer::PlayForced(int out[27])
{
  m_bForced = 1;
  Decide();
  Compact(m_nOutput, 27, out, 27);
  return CountValid(out, 27);
}

void CRobotPlayer::ClearOutput() { FillEmpty(m_nOutput, 27); }

int CRobotPlayer::TakeRank(int r, int n)
{
  // The output must be dense, since the number of valid ids is also the next free place.
  int k = CountValid(m_nOutput, 27);
  int nTaken = 0;
  for (int i = 0; i < 27 && nTaken < n && k < 27; i++) {
    int id = m_nHand[i];
    if (id < 0 || GetRankIndex(id) != r)
      continue;
    // Skipping ids already in the output lets a second call for the same rank go on with further
    // copies.
    bool bUsed = false;
    for (int j = 0; j < k; j++)
      bUsed |= m_nOutput[j] == id;
    if (bUsed)
      continue;
    m_nOutput[k++] = id;
    nTaken++;
  }
  return nTaken;
}

int CRobotPlayer::WildJokers() const
{
  if (m_bBigJokersWild)
    return m_nRanks[CARD_RANK_BIG_JOKER];
  if (m_bAllJokersWild)
    return m_nRanks[CARD_RANK_SMALL_JOKER] + m_nRanks[CARD_RANK_BIG_JOKER];
  return 0;
}

int CRobotPlayer::TakeJokers(int n)
{
  int nTaken = TakeRank(CARD_RANK_BIG_JOKER, n);
  if (m_bAllJokersWild && nTaken < n)
    nTaken += TakeRank(CARD_RANK_SMALL_JOKER, n - nTaken);
  return nTaken;
}

// Tests only that the output is a group, not that it beats the table; Decide checks that once,
// after a step has won. Clearing a rejected candidate matters because TakeRank appends.
bool CRobotPlayer::Keep(bool bMade)
{
  if (!bMade)
    return false;
  CardGroup g;
  if (CountValid(m_nOutput, 27) > 0 && m_rules.ClassifyGroup(27, m_nOutput, &g))
    return true;
  ClearOutput();
  return false;
}

int CRobotPlayer::CheckCandidate()
{
  if (CountValid(m_nOutput, 27) == 0)
    return 0;
  CardGroup g;
  if (!m_rules.ClassifyGroup(27, m_nOutput, &g))
    return 0;
  if (m_bLeading)
    return 1;
  CardGroup beat;
  m_rules.ClassifyGroup(27, m_nToBeat, &beat);
  // Only a positive result wins: 0 is a tie, and -2 means the groups cannot be compared, such as a
  // pair against a straight.
  return m_rules.CompareGroups(27, m_nOutput, &g, m_nToBeat, &beat) > 0;
}

int CRobotPlayer::Decide()
{
  ClearOutput();
  if (m_nCardCount == 0)
    return 0;
  // This comes before the pass flag is looked at, so a hand that can go out as one winning group
  // is played even when the flag is set.
  if (TryWholeHand())
    return CountValid(m_nOutput, 27);
  ClearOutput();
  if (m_bLeading)
    return Lead();
  if (!m_bForced && m_bPass)
    return m_bPass;
  switch (m_nToBeatType) {
  case CG_SINGLE:
    BeatSingle();
    break;
  case CG_PAIR:
    BeatPair();
    break;
  case CG_TRIPLE:
    BeatTriple();
    break;
  case CG_STRAIGHT:
    BeatStraight();
    break;
  case CG_PAIR_STRAIGHT:
    BeatPairStraight();
    break;
  case CG_TRIPLE_STRAIGHT:
    BeatTripleStraight();
    break;
  case CG_BOMB:
    BeatBomb();
    break;
  case CG_BOMB_STRAIGHT:
    BeatBombStraight();
    break;
  case CG_FULL_HOUSE_STRAIGHT:
    BeatFullHouseStraight();
    break;
  // A joker bomb or an unrecognised group has no operation here; the output stays empty, which
  // CheckCandidate turns into a pass.
  default:
    break;
  }
  if (!CheckCandidate()) {
    ClearOutput();
    return 0;
  }
  return CountValid(m_nOutput, 27);
}

int CRobotPlayer::TryWholeHand()
{
  ClearOutput();
  memcpy(m_nOutput, m_nHand, sizeof(m_nOutput));
  return CheckCandidate();
}

// Finds the lowest fitting rank strictly between nAbove and nLimit, or 0 when there is none. With
// bExactly, a rank holding more than c cards is passed over, so larger sets stay whole.
int CRobotPlayer::FindRank(int nAbove, int nLimit, int c, bool bExactly) const
{
  if (m_nCardCount < c)
    return 0;
  for (int r = std::max(nAbove + 1, 1); r < nLimit && r < CARD_RANK_SLOTS; r++) {
    if (r == 14)
      continue;
    if (bExactly ? m_nRanks[r] == c : m_nRanks[r] >= c)
      return r;
  }
  return 0;
}

// The searches. Each builds its candidate into the (cleared) output and answers whether it did.

bool CRobotPlayer::SameRank(int c)
{
  ClearOutput();
  // Ranks holding exactly c are tried first, so a larger set is split only when nothing else fits:
  // to beat a single with key 5, a lone card of rank 9 is chosen before a pair of rank 6. The
  // splitting search stays below 14, which leaves out the jokers, and does not run for c = 3.
  int r = FindRank(m_nToBeatKey, 17, c, true);
  for (int c2 = c + 1; !r && c2 <= 3; c2++)
    r = FindRank(m_nToBeatKey, 14, c2, false);
  if (!r)
    return false;
  return TakeRank(r, c) == c;
}

bool CRobotPlayer::PlainBomb(int s, int a)
{
  ClearOutput();
  // A bomb of the same size needs a rank above a, but a larger one wins by its size, so the wider
  // search starts from rank 1 again. With s = 4 and a = 7, four cards of rank 9 are preferred to
  // five of rank 3.
  int r = FindRank(a, 14, s, true);
  for (int t = s + 1; !r && t <= 8; t++)
    r = FindRank(0, 14, t, true);
  if (!r)
    return false;
  TakeRank(r, m_nRanks[r]);
  return true;
}

bool CRobotPlayer::ThreeJokers()
{
  ClearOutput();
  int s = m_nRanks[CARD_RANK_SMALL_JOKER], b = m_nRanks[CARD_RANK_BIG_JOKER];
  // Exactly three jokers are required; with four in hand this declines and leaves them to
  // FourJokers.
  if (!((s == 2 && b == 1) || (s == 1 && b == 2)))
    return false;
  TakeRank(CARD_RANK_SMALL_JOKER, s);
  TakeRank(CARD_RANK_BIG_JOKER, b);
  return true;
}

bool CRobotPlayer::FourJokers()
{
  ClearOutput();
  if (m_nRanks[CARD_RANK_SMALL_JOKER] != 2 || m_nRanks[CARD_RANK_BIG_JOKER] != 2)
    return false;
  // Ids 104 to 107 are the four jokers, and two of each in the counts mean the hand holds them
  // all.
  for (int i = 0; i < 4; i++)
    m_nOutput[i] = 104 + i;
  return true;
}

bool CRobotPlayer::BombRun(int b, int a)
{
  ClearOutput();
  int nBest = 0, nTake = 0;
  // The scan does not stop at a hit, so the highest starting rank wins. It takes the smallest of
  // the three counts, which can exceed per: counts of 5, 6 and 5 with b = 4 give 15 cards, not 12.
  auto scan = [&](int from, int per) {
    for (int s = from; s + 2 <= 11; s++) {
      if (m_nRanks[s] >= per && m_nRanks[s + 1] >= per && m_nRanks[s + 2] >= per) {
        nBest = s;
        nTake = std::min({m_nRanks[s], m_nRanks[s + 1], m_nRanks[s + 2]});
      }
    }
  };
  scan(std::max(a + 1, 1), b);
  // More cards per rank outweigh the key, so the lower bound a no longer applies.
  for (int per = b + 1; !nBest && per <= 8; per++)
    scan(1, per);
  if (!nBest)
    return false;
  for (int i = 0; i < 3; i++)
    TakeRank(nBest + i, nTake);
  return true;
}

bool CRobotPlayer::RunSearch(int L, int c)
{
  ClearOutput();
  if (L < 1)
    return false;
  // The lowest start above the key wins, even if larger sets are split for it; the upper bound
  // keeps the 2 out of the run.
  for (int s = std::max(m_nToBeatKey + 1, 1); s + L - 1 < CARD_RANK_2; s++) {
    bool bOk = true;
    for (int r = s; r < s + L && bOk; r++)
      bOk = m_nRanks[r] >= c;
    if (!bOk)
      continue;
    for (int r = s; r < s + L; r++)
      TakeRank(r, c);
    return true;
  }
  return false;
}

bool CRobotPlayer::RunWithJokers(int L, int c)
{
  ClearOutput();
  int w = WildJokers();
  if (L < 1 || w == 0 || m_nToBeatKey >= 13 - L)
    return false;
  // Runs end at rank 12, the A, at the highest, so with L = 5 the last start is 8. nNeed adds up
  // the gaps: for pairs, counts of 2, 1, 2, 0 and 2 need three jokers.
  for (int s = std::max(m_nToBeatKey + 1, 1); s <= 13 - L; s++) {
    int nNeed = 0;
    for (int r = s; r < s + L; r++)
      nNeed += std::max(0, c - m_nRanks[r]);
    if (nNeed > w)
      continue;
    for (int r = s; r < s + L; r++)
      TakeRank(r, std::min(c, m_nRanks[r]));
    TakeJokers(nNeed);
    return true;
  }
  return false;
}

bool CRobotPlayer::PairOrTripleWithJokers(int c)
{
  ClearOutput();
  int w = WildJokers();
  // Fewest jokers first: for a triple, j = 1 looks for a rank held exactly twice and j = 2 for one
  // held once. The wild jokers' own ranks are skipped, so they do not serve as both base and
  // filler.
  for (int j = 1; j <= w; j++) {
    for (int r = std::max(m_nToBeatKey + 1, 1); r < CARD_RANK_SLOTS; r++) {
      if (r == 14 || r == CARD_RANK_BIG_JOKER || (m_bAllJokersWild && r == CARD_RANK_SMALL_JOKER))
        continue;
      if (c - j > 0 && m_nRanks[r] == c - j) {
        TakeRank(r, m_nRanks[r]);
        TakeJokers(j);
        return true;
      }
    }
  }
  return false;
}

bool CRobotPlayer::BombWithJokers(int s, int a)
{
  ClearOutput();
  int w = WildJokers();
  // At least two natural cards are required. With s = 4 and j = 1, three cards of a rank above a
  // make a bomb of four; failing that, four cards of a rank below 14 make one of five, which wins
  // by size without a higher key.
  for (int j = 1; j <= w && s - j > 1; j++) {
    int r = FindRank(a, 14, s - j, true);
    if (!r)
      r = FindRank(0, 14, s + 1 - j, true);
    if (r) {
      TakeRank(r, m_nRanks[r]);
      TakeJokers(j);
      return true;
    }
  }
  return false;
}

bool CRobotPlayer::FullHouseRun()
{
  ClearOutput();
  // t is the first rank of the triples, which GroupKeyRank reports as the key: of 15 cards the
  // triples hold 9, above its threshold of 6, while the pairs hold just 6.
  for (int t = std::max(m_nToBeatKey + 1, 1); t + 2 < 12; t++) {
    if (m_nRanks[t] != 3 || m_nRanks[t + 1] != 3 || m_nRanks[t + 2] != 3)
      continue;
    for (int p = 1; p + 2 <= 12; p++) {
      if (p + 2 >= t && p <= t + 2)
        continue;  // the pairs are three other ranks
      bool bOk = true;
      // A rank of three may be split to serve as a pair; a rank of four or more may not.
      for (int r = p; r < p + 3 && bOk; r++)
        bOk = m_nRanks[r] == 2 || m_nRanks[r] == 3;
      if (!bOk)
        continue;
      for (int r = t; r < t + 3; r++)
        TakeRank(r, 3);
      for (int r = p; r < p + 3; r++)
        TakeRank(r, 2);
      return true;
    }
  }
  return false;
}

// The answer operations: the first step that builds a group wins.

int CRobotPlayer::BeatSingle()
{
  // The same shape is tried first, then bombs, and forms that spend wild jokers as fillers come
  // last.
  if (Keep(SameRank(1)) || Keep(PlainBomb(m_nLeastBomb, 0)) || Keep(ThreeJokers()) || Keep(FourJokers()) ||
      Keep(BombRun(4, 0)))
    return 1;
  if (m_bBigJokersWild && Keep(BombWithJokers(m_nLeastBomb, 0)))
    return 1;
  if (m_bAllJokersWild && Keep(BombWithJokers(m_nLeastBomb, 0)))
    return 1;
  return 0;
}

int CRobotPlayer::BeatPair()
{
  if (Keep(SameRank(2)) || Keep(PlainBomb(m_nLeastBomb, 0)) || Keep(ThreeJokers()) || Keep(FourJokers()) ||
      Keep(BombRun(4, 0)))
    return 1;
  if (m_bBigJokersWild && (Keep(PairOrTripleWithJokers(2)) || Keep(BombWithJokers(m_nLeastBomb, 0))))
    return 1;
  if (m_bAllJokersWild && (Keep(PairOrTripleWithJokers(2)) || Keep(BombWithJokers(m_nLeastBomb, 0))))
    return 1;
  return 0;
}

int CRobotPlayer::BeatTriple()
{
  if (Keep(SameRank(3)) || Keep(PlainBomb(m_nLeastBomb, 0)) || Keep(ThreeJokers()) || Keep(FourJokers()) ||
      Keep(BombRun(4, 0)))
    return 1;
  if (m_bBigJokersWild && (Keep(PairOrTripleWithJokers(3)) || Keep(BombWithJokers(m_nLeastBomb, 0))))
    return 1;
  if (m_bAllJokersWild && (Keep(PairOrTripleWithJokers(3)) || Keep(BombWithJokers(m_nLeastBomb, 0))))
    return 1;
  return 0;
}

// Runs of singles, pairs and triples are beaten the same way: a longer-keyed run of the same
// width, then the bombs from the smallest up, then wild-card forms.
int CRobotPlayer::BeatRun(int nWidth)
{
  // The number of ranks follows from the card count, so ten cards of pairs are a run of five.
  int L = m_nToBeatCount / nWidth;
  if (Keep(RunSearch(L, nWidth)) || Keep(PlainBomb(m_nLeastBomb, 0)) || Keep(ThreeJokers()) || Keep(FourJokers()) ||
      Keep(BombRun(4, 0)))
    return 1;
  if ((m_bBigJokersWild || m_bAllJokersWild) &&
      (Keep(RunWithJokers(L, nWidth)) || Keep(BombWithJokers(m_nLeastBomb, 0))))
    return 1;
  return 0;
}

int CRobotPlayer::BeatStraight() { return BeatRun(1); }

int CRobotPlayer::BeatPairStraight() { return BeatRun(2); }

int CRobotPlayer::BeatTripleStraight() { return BeatRun(3); }

int CRobotPlayer::BeatBomb()
{
  int n = m_nToBeatCount;
  if (Keep(PlainBomb(n, m_nToBeatKey)) || Keep(BombRun(4, 0)) || Keep(FourJokers()))
    return 1;
  if (m_bBigJokersWild && Keep(BombWithJokers(n, m_nToBeatKey)))
    return 1;
  if (m_bAllJokersWild && Keep(BombWithJokers(n, m_nToBeatKey)))
    return 1;
  return 0;
}

int CRobotPlayer::BeatBombStraight()
{
  // For a run of three ranks the division gives the cards per rank: 15 cards on the table ask for
  // at least 5 per rank.
  if (Keep(BombRun(std::max(4, m_nToBeatCount / 3), m_nToBeatKey)) || Keep(FourJokers()))
    return 1;
  return 0;
}

int CRobotPlayer::BeatFullHouseStraight()
{
  if (Keep(FullHouseRun()) || Keep(PlainBomb(m_nLeastBomb, 0)) || Keep(ThreeJokers()) || Keep(FourJokers()) ||
      Keep(BombRun(4, 0)))
    return 1;
  if (m_bBigJokersWild && Keep(BombWithJokers(m_nLeastBomb, 0)))
    return 1;
  if (m_bAllJokersWild && Keep(BombWithJokers(m_nLeastBomb, 0)))
    return 1;
  return 0;
}

int CRobotPlayer::Lead()
{
  ClearOutput();
  auto lowest = [&](int lo, int hi) {
    for (int r = 1; r < CARD_RANK_SLOTS; r++) {
      if (r != 14 && m_nRanks[r] >= lo && m_nRanks[r] <= hi)
        return r;
    }
    return 0;
  };
  auto highest = [&](int lo, int hi) {
    for (int r = CARD_RANK_SLOTS - 1; r >= 1; r--) {
      if (r != 14 && m_nRanks[r] >= lo && m_nRanks[r] <= hi)
        return r;
    }
    return 0;
  };
  int r = 0;
  if (m_bPartnerNext && m_nNextChairCards == 1) {
    // One card is led here even if it has to come out of a larger set.
    for (int q = 1; q <= 13; q++) {
      if (m_nRanks[q]) {
        TakeRank(q, 1);
        return 1;
      }
    }
  }
  // A chair with one card cannot answer a pair or a triple, so those are sought first; without
  // them the highest single is led.
  if (!m_bPartnerNext && m_nNextChairCards == 1) {
    r = lowest(2, 3);
    if (!r)
      r = highest(1, 3);
  } else if (!m_bPartnerNext && m_nNextChairCards == 2) {
    // Against two cards, ranks held once or three times come before pairs.
    for (int q = 1; q < CARD_RANK_SLOTS && !r; q++) {
      if (q != 14 && (m_nRanks[q] == 1 || m_nRanks[q] == 3))
        r = q;
    }
    if (!r)
      r = highest(2, 3);
  }
  if (!r)
    r = lowest(1, 3);
  if (!r) {
    // Apart from rank 14, only sets of four or more are left, so the last card of the hand is led
    // alone.
    int last = -1;
    for (int i = 0; i < 27; i++) {
      if (m_nHand[i] >= 0)
        last = m_nHand[i];
    }
    m_nOutput[0] = last;
    return last >= 0 ? 1 : 0;
  }
  // Two ranks of three, else two of two (neither with the 2): the game does not take such
  // two-rank runs, so they fall through to all cards of the rank.
  if (r + 1 < CARD_RANK_2 && m_nRanks[r] == 3 && m_nRanks[r + 1] == 3) {
    TakeRank(r, 3);
    TakeRank(r + 1, 3);
    if (Keep(true))
      return CountValid(m_nOutput, 27);
  }
  if (r + 1 < CARD_RANK_2 && m_nRanks[r] == 2 && m_nRanks[r + 1] == 2) {
    TakeRank(r, 2);
    TakeRank(r + 1, 2);
    if (Keep(true))
      return CountValid(m_nOutput, 27);
  }
  ClearOutput();
  // Rank r holds one to three cards here, so this leads a single, a pair or a triple.
  TakeRank(r, m_nRanks[r]);
  return CountValid(m_nOutput, 27);
}
