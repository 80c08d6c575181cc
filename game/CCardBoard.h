// CCardBoard: every card on the table pane: the four hands, the four thrown rows and the deck.
// It keeps the own hand's selection, lays hands out, sorts them, answers mouse hits and repaints
// parts of the pane. Seats are screen seats (3 the own chair at the bottom). UI thread only.
#pragma once

#include <map>
#include <vector>

#include "game/CTableElement.h"
#include "image/CxImage.h"
#include "logic/GameRecords.h"

#define CARD_SLOTS 27
#define DECK_SLOTS 108
#define CARD_FACES 54

// The deal animation's timer on the table pane's window: four cards a tick.
#define TIMER_DEAL 123
#define DEAL_PERIOD_MS 15
#define DEAL_CARDS_PER_TICK 4

class CGameInfoBox;

// The off-screen bitmap of the boards' partial repaints, of the table pane's size: kept from one
// repaint to the next while the size stays (only the repainted part is drawn and copied out).
class CBoardBuffer {
public:
  CBitmap* Get(CDC* pDC, int cx, int cy);

private:
  CBitmap m_bitmap;
  CSize m_size{0, 0};
};

struct CardSlot {
  int nCard;  // -1 empty; a face-down hand may hold the placeholder 0
  int x, y;   // offset from the area's top-left
  BOOL bOccupied;
  BOOL bFaceUp;
  BOOL bClickable;
  BOOL bSelected;
};

enum { SORT_LEFT = 0, SORT_RIGHT = 1, SORT_BY_COUNT = 2 };

class CCardBoard : public CTableElement {
public:
  CCardBoard();
  ~CCardBoard() override;

  // Card helpers.
  static int FaceIndex(int nCard);        // 0..53, -1 for no card
  static int RankKey(int nCard);          // 1..13, 15 small joker, 16 big joker
  static int CompareCards(int a, int b);  // 1: a goes first, -1: b goes first, 0: equal
  static int TwinCard(int nCard);         // the other copy of the same suit and rank

  BOOL LoadCardImages();

  // Queries.
  int CountCards(int nSeat) const;
  int GetHand(int nSeat, int* pOut) const;
  int GetSelected(int nSeat, int* pOut) const;
  int GetUnselected(int nSeat, int* pOut) const;
  BOOL IsFaceUp(int nSeat) const;
  int CountSameRank(int nSeat, int nCard) const;
  int HitTest(int x, int y) const;
  BOOL CanThrow(int nSeat, BOOL bLeading) const;
  const CardSlot* GetSlot(int nSeat, int nSlot) const;
  const CardSlot* GetThrownSlot(int nSeat, int nSlot) const;
  int CountThrown(int nSeat) const;

  // Selection.
  void SetSelected(int nSeat, int nSlot, BOOL bOn);
  void SelectAll(int nSeat, BOOL bOn);
  void SelectCards(int nSeat, const int* pIDs, int nCount);
  void SelectLastCard(int nSeat);
  void SelectRank(int nSeat, int nKey);
  void SelectByCount(int nSeat, int n);
  void SelectBombs(int nSeat);
  // The own hand's answer to a left click on a slot (the table pane checks the point, plays the
  // sound and repaints): TRUE when the selection changed.
  BOOL ClickSlot(int nSlot, BOOL bLeading);
  // A double click: every own card of the clicked card's rank joins the selection.
  BOOL DoubleClickSlot(int nSlot);
  int CompleteFollowSelection(int nSlot);

  // Hands and rows. Lists hold card ids, -1 padded; a count above 27 or a card id outside 0..107
  // is refused (logged) and changes nothing.
  BOOL SetHand(int nSeat, int n, const int* pIDs);
  BOOL SetHandIds(int nSeat, const int* pIDs, int nCount);
  void SetFaceDown(int nSeat, BOOL bDown);
  BOOL SetThrown(int nSeat, int n, const int* pIDs);
  void ClearThrown(int nSeat);
  void ClearOtherThrown(int nSeat);
  void SortHand(int nSeat);
  void SortLeft(int nSeat);
  void SortRight(int nSeat);
  void SortByCount(int nSeat);
  void SortBy(int nMode);
  int ArrangeThrownGroup(int nSeat, int* pIDs) const;
  void SetHandSpacing(int nSeat, BOOL bPacked);
  int GetHandSpacing(int nSeat) const { return nSeat >= 0 && nSeat < 4 ? m_nSpacing[nSeat] : 0; }
  void InitHandLayout();
  void InitThrownLayout();
  void ResetPlayState();

  // The group the next play must beat.
  void SetGroupToBeat(const int* pIDs, int nCount, int nType, int nThrowerSeat);
  void ClearGroupToBeat();
  const int* GetGroupToBeat() const { return m_nGroupToBeat; }
  int GetTypeToBeat() const { return m_nTypeToBeat; }
  int GetLastThrower() const { return m_nLastThrower; }
  void SetLastThrower(int nSeat) { m_nLastThrower = nSeat; }
  void SetFollowUsed(BOOL bUsed) { m_bFollowUsed = bUsed; }
  BOOL IsFollowUsed() const { return m_bFollowUsed; }
  void SetPartnerRow(BOOL bOn) { m_bPartnerRow = bOn; }
  // Set the first time the seat holds ten cards or fewer (that throw is not spoken).
  BOOL IsTenCardsSeen(int nSeat) const { return nSeat >= 0 && nSeat < 4 && m_bTenCards[nSeat]; }
  void SetTenCardsSeen(int nSeat)
  {
    if (nSeat >= 0 && nSeat < 4)
      m_bTenCards[nSeat] = TRUE;
  }
  BOOL IsPartnerRow() const { return m_bPartnerRow; }

  // The deal animation runs (the deal timer is set).
  BOOL IsAnimating() const { return m_nDealTimer > 0; }
  void SetDealTimer(UINT_PTR nTimer) { m_nDealTimer = nTimer; }

  // Deck and deal (CCardBoardDeal.cpp). The deck is 108 slots in two stacks of 54.
  void InitDeckLayout();
  void ShowDeck();
  void ClearDeck();
  int CountDeck() const;
  const CardSlot* GetDeckSlot(int nSlot) const;
  CRect GetDeckRect() const;
  // A new game from its start record: layouts anew, the deck shown (with the reveal card face
  // up in slot 54 when there is one), the own hand's ids placed, and the deal timer started.
  void StartDeal(const GameStartInfo& start, BOOL bLookOn);
  // One tick of the deal timer; TRUE when the last card has left the deck (FinishDeal is due).
  BOOL DealStep();
  // The board's half of the end of dealing: timer and deal sound stopped, deck and rows cleared,
  // hands sorted (the own hand by the sort mode).
  void FinishDeal(int nSortMode);
  // Stops a running deal without finishing it (the table is cleared).
  void StopDeal();
  int GetDealtCount() const { return m_nDealTaken; }
  // Hands, the group on the table and the teams from the game state box.
  void LoadHands(const GameTableInfo& info, BOOL bLookOn);
  void LoadFromTableInfo(const CGameInfoBox& box, BOOL bLookOn);
  void SetTeams();

  // Hints and the robot's choices for the own hand (CCardBoardHints.cpp). Lists are 27 ids, -1
  // padded; the answers are their counts.
  int RunRobot(BOOL bForced, int* pOut, const int* pToBeat = nullptr) const;
  int RobotAnswer(int* pOut) const;
  int LeadChoice(int* pOut) const;
  static int LowestGroup(const int* pHand, int* pOut);
  BOOL IsPlayable(const int* pIDs) const;
  static BOOL BreaksBomb(const int* pHand, const int* pAnswer);
  int NextHint(int* pOut, BOOL bThrowEnabled) const;
  // Selects the hint's choice in the own hand and repaints it; FALSE when there is none.
  BOOL Hint(BOOL bThrowEnabled);
  // 0: an answer exists; 1: the robot finds none; 2: fewer cards than the group to beat and
  // fewer than 3.
  int AutoPassCheck() const;
  UINT_PTR GetAutoPassTimer() const { return m_nAutoPassTimer; }
  void SetAutoPassTimer(UINT_PTR nTimer) { m_nAutoPassTimer = nTimer; }

  // Rectangles (pane client coordinates).
  CRect GetHandRect(int nSeat, int nCount = -1) const;
  CRect GetThrownRect(int nSeat) const;
  CRect GetThrownCardsRect(int nSeat) const;  // the union of the row's cards, empty when none

  // Drawing.
  void DrawHand(CDC* pDC, int nSeat);
  void DrawThrown(CDC* pDC, int nSeat);
  void DrawDeck(CDC* pDC);
  void RedrawSeat(int nSeat);
  void DrawThrownNow(int nSeat);
  void EraseThrownArea(int nSeat);
  void RedrawDeckArea(const CRect& rect);

private:
  CxImage m_smallFaces[CARD_FACES];
  CxImage m_bigFaces[CARD_FACES];
  CxImage m_smallBacks[4];
  CxImage m_bigBacks[4];
  // The side hands' faces turned right (seat 0) and left (seat 2), made when first shown.
  CxImage m_turnedFaces[2][CARD_FACES];
  // The bands of a picture that hide what is under it (every pixel opaque): its full-height
  // columns and full-width rows, picture coordinates; measured on first draw.
  struct CardCover {
    CRect cols, rows;
  };
  std::map<const CxImage*, CardCover> m_covers;
  struct PlacedCard {
    const CxImage* pImage;
    int x, y;
    const CardCover* pCover;
  };
  std::vector<PlacedCard> m_placed;
  std::vector<CRect> m_pieces, m_split;
  CBoardBuffer m_buffer;
  CardSlot m_hands[4][CARD_SLOTS];
  CardSlot m_thrown[4][CARD_SLOTS];
  CardSlot m_deck[DECK_SLOTS];
  UINT_PTR m_nDealTimer = 0;
  int m_nDealIndex[4] = {};
  int m_nDealSeat = 0;
  int m_nDealTaken = 0;
  int m_nDealStartSeat = 3;
  int m_nRevealChair = -1;
  int m_nGroupToBeat[CARD_SLOTS];
  int m_nTypeToBeat = 0;
  int m_nLastThrower = 3;
  int m_nTeams[4];
  UINT_PTR m_nAutoPassTimer = 0;
  int m_nSpacing[4];
  BOOL m_bPartnerRow = FALSE;
  BOOL m_bFollowUsed = FALSE;
  BOOL m_bTenCards[4] = {};

  int GetSlots(int nSeat, int nWhich, int* pOut) const;
  int SelectedIds(int nSeat, int* pOut) const;
  void Reselect(int nSeat, const int* pIDs, int nCount);
  void SortRange(int nSeat, int nMode);
  int FirstOccupied(int nSeat) const;
  int LastOccupied(int nSeat) const;
  static BOOL CheckList(const char* pszWhat, int nSeat, int n, const int* pIDs, int nSize);
  const CxImage& HandPicture(int nSeat, const CardSlot& slot, BOOL bFaceUp);
  const CardCover& CoverOf(const CxImage& image);
  // Draws the placed cards in order, each only where no later card covers it.
  void DrawPlaced(CDC* pDC);
  void DrawDealtCard(int nSeat, int nSlot);
  void PaintPart(const CRect& rect, int nSeat, int nWhat);
};
