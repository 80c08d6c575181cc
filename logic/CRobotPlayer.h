// CRobotPlayer chooses cards for a seat that does not act itself: the time-out play of the rules
// class and the client's hints, automatic selection and trusteeship play. It is short-lived:
// built, given one RobotInput (Setup), asked once (Play or PlayForced), destroyed. It embeds its
// own CPartnerTableLogic (big jokers wild) to classify and compare candidates; its searches work
// on the rank counts of its own hand and build one candidate at a time. A candidate is accepted
// only when the rules classify it and, unless leading, find that it beats the group on the table.
// Setup reseeds the generator with 0, so the same input always gives the same choice.
#pragma once

#include "logic/CPartnerTableLogic.h"
#include "logic/RobotInput.h"

class CRobotPlayer {
public:
  CRobotPlayer();
  virtual ~CRobotPlayer();

  virtual int Decide();
  virtual int BeatSingle();
  virtual int BeatPair();
  virtual int BeatTriple();
  virtual int BeatStraight();
  virtual int BeatPairStraight();
  virtual int BeatTripleStraight();
  virtual int BeatBomb();
  virtual int BeatBombStraight();
  virtual int BeatFullHouseStraight();
  virtual int TryWholeHand();

  void Setup(const RobotInput* pInput);
  // The chosen ids into out (-1 padded); answers their number, 0 for a pass.
  int Play(int out[27]);
  // The same, answering even when the pass flag is set.
  int PlayForced(int out[27]);

protected:
  // After an answer step built a candidate into the output: true when it classifies as a group;
  // otherwise the candidate is dropped and the caller goes on to its next step.
  bool Keep(bool bMade);
  int BeatRun(int nWidth);
  int CheckCandidate();
  void ClearOutput();
  // Appends up to n cards of the rank index to the output, in hand order; answers how many.
  int TakeRank(int r, int n);
  int TakeJokers(int n);  // wild jokers, big ones first
  int WildJokers() const;
  int Lead();
  int FindRank(int nAbove, int nLimit, int c, bool bExactly) const;

  bool SameRank(int c);
  bool PlainBomb(int s, int a);
  bool ThreeJokers();
  bool FourJokers();
  bool BombRun(int b, int a);
  bool RunSearch(int L, int c);
  bool RunWithJokers(int L, int c);
  bool PairOrTripleWithJokers(int c);
  bool BombWithJokers(int s, int a);
  bool FullHouseRun();

  int m_bLeading;
  int m_bPass;
  int m_nToBeat[27];
  int m_nToBeatType;
  int m_nToBeatKey;
  int m_nHand[27];
  int m_nKinds[CARD_COUNTS_SIZE];
  int m_nRanks[CARD_COUNTS_SIZE];
  int m_nCardCount;
  int m_nOutput[27];
  CPartnerTableLogic m_rules;
  int m_bBigJokersWild;
  int m_bAllJokersWild;
  int m_nLeastBomb;
  int m_bForced;
  int m_nThrowerCards;
  int m_nReserved[2];
  int m_bPartnerNext;
  int m_nNextChairCards;
  int m_nChairsWithCards;
  int m_nToBeatCount;
};
