/*
 * Holds the cards of four hands, four thrown rows and the deck in fixed slots, and selects, sorts,
 * places and paints them. Seat 3 is the player's own hand: it has the big pictures, takes the
 * clicks and is the one that can throw. Selection and position belong to the slot, not to the
 * card, so sorting moves ids and then restores the selection by id. Slot coordinates are relative
 * to rectangles worked out from the table size. Setting a hand or row paints nothing; the caller
 * asks for a redraw afterwards, while ClearThrown repaints by itself. Painting lists the cards
 * from bottom to top, DrawPlaced trims what later cards hide, and PaintPart confines the work to
 * one area.
 */
#include "game/CCardBoard.h"

#include <algorithm>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "game/CGameInfoBox.h"
#include "game/CSeatBoard.h"
#include "logic/CPartnerTableLogic.h"
#include "logic/CardModel.h"
#include "net/OskLog.h"

namespace {
enum { SLOTS_ALL = 0, SLOTS_SELECTED = 1, SLOTS_UNSELECTED = 2 };
enum { PART_HAND = 0, PART_THROWN = 1, PART_ERASE_THROWN = 2, PART_DECK = 3 };
// These must agree with the pictures loaded from the 82x110 and 98x132 folders; hit testing and
// the row rectangles are built on them.
const int kSmallW = 82, kSmallH = 110, kBigW = 98, kBigH = 132;

BOOL IsSmallScreen()
{
  CGameApp* pApp = GetGameApp();
  return pApp && pApp->IsSmallScreen();
}

BOOL IsLookOn()
{
  CGameApp* pApp = GetGameApp();
  return pApp && pApp->IsLookOn();
}

bool ValidSeat(int nSeat) { return nSeat >= 0 && nSeat < 4; }

// -1 stands for no card, because 0 is a valid card id.
void FillNoCards(int* pIDs, int n) { std::fill(pIDs, pIDs + n, -1); }
}  // namespace

CCardBoard::CCardBoard()
{
  std::memset(m_hands, 0, sizeof m_hands);
  std::memset(m_thrown, 0, sizeof m_thrown);
  std::memset(m_deck, 0, sizeof m_deck);
  // The memset leaves 0 in every slot, which would be a real card, so the ids are set to -1
  // afterwards.
  for (int s = 0; s < 4; s++) {
    for (int i = 0; i < CARD_SLOTS; i++)
      m_hands[s][i].nCard = m_thrown[s][i].nCard = -1;
    m_nSpacing[s] = 4;
  }
  for (CardSlot& slot : m_deck)
    slot.nCard = -1;
  ResetPlayState();
  LoadCardImages();
}

CCardBoard::~CCardBoard() = default;

// Maps an id to the number in the picture's file name, -1 for no card. Both copies of a card share
// a face: suit 2, rank 5 gives 2 * 13 + 5 - 1 = 30. Ids 104 and 106 are joker face 52, the other
// two face 53.
int CCardBoard::FaceIndex(int nCard)
{
  if (nCard < 0 || nCard >= CARD_DECK_SIZE)
    return -1;
  if (nCard < 104)
    return CardSuit(nCard) * 13 + CardRank(nCard) - 1;
  return nCard == 104 || nCard == 106 ? 52 : 53;
}

// The sort weight of a card. Suit 4 gets 14 added, which puts the jokers above ranks 1 to 13; an
// invalid id weighs 0, below them all.
int CCardBoard::RankKey(int nCard)
{
  if (nCard < 0 || nCard >= CARD_DECK_SIZE)
    return 0;
  return CardSuit(nCard) == 4 ? CardRank(nCard) + 14 : CardRank(nCard);
}

// Orders by weight and then by suit. Two copies of the same card compare equal, so the sorts below
// are stable ones to keep their order.
int CCardBoard::CompareCards(int a, int b)
{
  int ka = RankKey(a), kb = RankKey(b);
  if (ka != kb)
    return ka > kb ? 1 : -1;
  int sa = a >= 0 ? CardSuit(a) : -1, sb = b >= 0 ? CardSuit(b) : -1;
  if (sa != sb)
    return sa > sb ? 1 : -1;
  return 0;
}

// The id of the other copy of the same card. Each suit spans 26 ids, 13 for each copy: 5 gives 18
// and 18 gives 5. The jokers pair up two apart, 104 with 106 and 105 with 107.
int CCardBoard::TwinCard(int nCard)
{
  if (nCard < 0 || nCard >= CARD_DECK_SIZE)
    return -1;
  if (nCard >= 104)
    return nCard < 106 ? nCard + 2 : nCard - 2;
  return nCard % 26 < 13 ? nCard + 13 : nCard - 13;
}

BOOL CCardBoard::LoadCardImages()
{
  CString strRoot = GetExeDir() + "skins\\skin1\\Card\\";
  BOOL bAll = TRUE;
  // Covers are cached by picture address and turned faces are made from the small ones. The
  // addresses survive a reload but the pixels may not, so both caches must go first.
  m_covers.clear();
  for (CxImage* pTurned : m_turnedFaces)
    for (int i = 0; i < CARD_FACES; i++)
      pTurned[i].Destroy();
  const char* const kSizes[2] = {"82x110", "98x132"};
  for (int s = 0; s < 2; s++) {
    CxImage* pFaces = s == 0 ? m_smallFaces : m_bigFaces;
    for (int i = 0; i < CARD_FACES; i++) {
      CString strPath;
      strPath.Format("%s%s\\Card%02d.png", (LPCTSTR)strRoot, kSizes[s], i);
      // A missing picture clears the result but does not stop the loop, so the others still load.
      bAll &= pFaces[i].Load(strPath, CXIMAGE_FORMAT_PNG);
    }
    CxImage* pBacks = s == 0 ? m_smallBacks : m_bigBacks;
    CString strBack;
    strBack.Format("%s%s\\CardBack.png", (LPCTSTR)strRoot, kSizes[s]);
    for (int i = 0; i < 4; i++)
      bAll &= pBacks[i].Load(strBack, CXIMAGE_FORMAT_PNG);
  }
  // The small backs are turned to suit seats 0 to 2. Number 3 stays upright and also serves the
  // deck.
  m_smallBacks[0].RotateRight();
  m_smallBacks[1].Rotate180();
  m_smallBacks[2].RotateLeft();
  if (!bAll)
    OskLogWrite("card board: some card pictures are missing below %s", (LPCTSTR)strRoot);
  return bAll;
}

// ---- Queries --------------------------------------------------------------------------------

const CardSlot* CCardBoard::GetSlot(int nSeat, int nSlot) const
{
  return ValidSeat(nSeat) && nSlot >= 0 && nSlot < CARD_SLOTS ? &m_hands[nSeat][nSlot] : nullptr;
}

const CardSlot* CCardBoard::GetThrownSlot(int nSeat, int nSlot) const
{
  return ValidSeat(nSeat) && nSlot >= 0 && nSlot < CARD_SLOTS ? &m_thrown[nSeat][nSlot] : nullptr;
}

int CCardBoard::CountCards(int nSeat) const
{
  if (!ValidSeat(nSeat))
    return 0;
  int n = 0;
  for (const CardSlot& slot : m_hands[nSeat])
    n += slot.bOccupied ? 1 : 0;
  return n;
}

int CCardBoard::CountThrown(int nSeat) const
{
  if (!ValidSeat(nSeat))
    return 0;
  int n = 0;
  for (const CardSlot& slot : m_thrown[nSeat])
    n += slot.bOccupied ? 1 : 0;
  return n;
}

// Packs the matching ids at the front of pOut and returns their number. pOut needs room for
// CARD_SLOTS ids, since the whole of it is set to -1 first, even when the seat is refused.
int CCardBoard::GetSlots(int nSeat, int nWhich, int* pOut) const
{
  FillNoCards(pOut, CARD_SLOTS);
  if (!ValidSeat(nSeat))
    return 0;
  int n = 0;
  for (const CardSlot& slot : m_hands[nSeat]) {
    if (!slot.bOccupied)
      continue;
    if ((nWhich == SLOTS_SELECTED && !slot.bSelected) || (nWhich == SLOTS_UNSELECTED && slot.bSelected))
      continue;
    pOut[n++] = slot.nCard;
  }
  return n;
}

int CCardBoard::GetHand(int nSeat, int* pOut) const { return GetSlots(nSeat, SLOTS_ALL, pOut); }
int CCardBoard::GetSelected(int nSeat, int* pOut) const { return GetSlots(nSeat, SLOTS_SELECTED, pOut); }
int CCardBoard::GetUnselected(int nSeat, int* pOut) const { return GetSlots(nSeat, SLOTS_UNSELECTED, pOut); }

// The first occupied slot speaks for the whole hand; an empty hand counts as face down.
BOOL CCardBoard::IsFaceUp(int nSeat) const
{
  int i = FirstOccupied(nSeat);
  return i >= 0 && m_hands[nSeat][i].bFaceUp;
}

int CCardBoard::CountSameRank(int nSeat, int nCard) const
{
  if (!ValidSeat(nSeat))
    return 0;
  int nKey = RankKey(nCard), n = 0;
  for (const CardSlot& slot : m_hands[nSeat]) {
    if (!slot.bOccupied || slot.nCard < 0)
      continue;
    // Jokers count their own kind; the other ranks count the cards of that rank.
    n += RankKey(slot.nCard) == nKey ? 1 : 0;
  }
  return n;
}

// x and y are relative to the corner of the hand's rectangle, like the slot positions. The search
// runs from the last slot down because later cards are painted over earlier ones, so the topmost
// card under the point wins.
int CCardBoard::HitTest(int x, int y) const
{
  for (int i = CARD_SLOTS - 1; i >= 0; i--) {
    const CardSlot& slot = m_hands[3][i];
    if (!slot.bOccupied || !slot.bClickable)
      continue;
    if (x >= slot.x && x < slot.x + kBigW && y >= slot.y && y < slot.y + kBigH)
      return i;
  }
  return -1;
}

// Tells whether seat 3's selected cards may be thrown. They must form a recognised group; when
// leading that is enough, otherwise the group must also beat the one stored by SetGroupToBeat.
BOOL CCardBoard::CanThrow(int nSeat, BOOL bLeading) const
{
  if (nSeat != 3)
    return FALSE;
  int ids[CARD_SLOTS];
  if (GetSelected(3, ids) == 0)
    return FALSE;
  CPartnerTableLogic logic;
  logic.SelectWildRule();
  CardGroup group = {};
  if (!logic.ClassifyGroup(CARD_SLOTS, ids, &group) || group.nType == 0)
    return FALSE;
  if (bLeading)
    return TRUE;
  int beat[CARD_SLOTS];
  std::memcpy(beat, m_nGroupToBeat, sizeof beat);
  CardGroup beatGroup = {};
  logic.ClassifyGroup(CARD_SLOTS, beat, &beatGroup);
  // The result must be above 0, so a group that merely equals the last one is refused.
  return logic.CompareGroups(CARD_SLOTS, ids, &group, beat, &beatGroup) > 0;
}

// ---- Selection ------------------------------------------------------------------------------

void CCardBoard::SetSelected(int nSeat, int nSlot, BOOL bOn)
{
  if (!ValidSeat(nSeat) || nSlot < 0 || nSlot >= CARD_SLOTS)
    return;
  CardSlot& slot = m_hands[nSeat][nSlot];
  slot.bSelected = bOn;
  // A selected card moves 26 pixels towards the middle of the table: up for seat 3, down for seat
  // 1. Seats 0 and 2 only get the flag.
  if (nSeat == 3)
    slot.y = bOn ? 0 : 26;
  else if (nSeat == 1)
    slot.y = bOn ? 26 : 0;
}

void CCardBoard::SelectAll(int nSeat, BOOL bOn)
{
  for (int i = 0; i < CARD_SLOTS; i++)
    SetSelected(nSeat, i, bOn);
}

// Replaces the selection. Ids that are not in the hand are ignored, and the count is limited to
// CARD_LIST_SIZE.
void CCardBoard::SelectCards(int nSeat, const int* pIDs, int nCount)
{
  if (!ValidSeat(nSeat))
    return;
  SelectAll(nSeat, FALSE);
  nCount = std::clamp(nCount, 0, (int)CARD_LIST_SIZE);
  for (int i = 0; i < CARD_SLOTS; i++) {
    const CardSlot& slot = m_hands[nSeat][i];
    if (slot.bOccupied && slot.nCard >= 0 && std::find(pIDs, pIDs + nCount, slot.nCard) != pIDs + nCount)
      SetSelected(nSeat, i, TRUE);
  }
}

void CCardBoard::SelectLastCard(int nSeat)
{
  if (!ValidSeat(nSeat))
    return;
  SelectAll(nSeat, FALSE);
  int i = LastOccupied(nSeat);
  if (i >= 0)
    SetSelected(nSeat, i, TRUE);
}

// Adds to the selection instead of replacing it; a caller that wants only this rank must clear
// first.
void CCardBoard::SelectRank(int nSeat, int nKey)
{
  if (!ValidSeat(nSeat))
    return;
  for (int i = 0; i < CARD_SLOTS; i++)
    if (m_hands[nSeat][i].bOccupied && RankKey(m_hands[nSeat][i].nCard) == nKey)
      SetSelected(nSeat, i, TRUE);
}

// The match is exact: with n = 2 a rank held three times is left alone. Earlier selections stay.
void CCardBoard::SelectByCount(int nSeat, int n)
{
  if (!ValidSeat(nSeat))
    return;
  for (int i = 0; i < CARD_SLOTS; i++)
    if (m_hands[nSeat][i].bOccupied && CountSameRank(nSeat, m_hands[nSeat][i].nCard) == n)
      SetSelected(nSeat, i, TRUE);
}

void CCardBoard::SelectBombs(int nSeat)
{
  if (!ValidSeat(nSeat))
    return;
  int nJokers = 0;
  for (const CardSlot& slot : m_hands[3])
    nJokers += slot.bOccupied && slot.nCard >= 104 && slot.nCard < CARD_DECK_SIZE ? 1 : 0;
  // An ordinary rank is taken whole once it has four cards, so five of a kind selects all five.
  // What was selected before stays selected.
  for (int i = 0; i < CARD_SLOTS; i++) {
    const CardSlot& slot = m_hands[nSeat][i];
    if (!slot.bOccupied || slot.nCard < 0)
      continue;
    // Three jokers are a joker bomb too.
    if (slot.nCard >= 104 ? nJokers >= 3 : CountSameRank(nSeat, slot.nCard) >= 4)
      SetSelected(nSeat, i, TRUE);
  }
}

// Completes a pair or triple from one click when following. It returns 0 with nothing changed if
// it does not apply, which tells ClickSlot to select the single card. With a pair of weight 7 to
// beat, clicking one of three cards of weight 9 selects it and one more, and returns 2.
int CCardBoard::CompleteFollowSelection(int nSlot)
{
  // The help is given once; ResetPlayState arms it again. The slot must be occupied, which
  // ClickSlot has checked.
  if (m_bFollowUsed || nSlot < 0 || nSlot >= CARD_SLOTS)
    return 0;
  int nNeed = m_nTypeToBeat == CG_PAIR ? 2 : m_nTypeToBeat == CG_TRIPLE ? 3 : 0;
  if (!nNeed)
    return 0;
  int nCard = m_hands[3][nSlot].nCard;
  int nKey = RankKey(nCard);
  // The rank must be held often enough and outweigh the first card to beat; equal weight is not
  // enough.
  if (CountSameRank(3, nCard) < nNeed || nKey <= RankKey(m_nGroupToBeat[0]))
    return 0;
  SetSelected(3, nSlot, TRUE);
  int nSelected = 1;
  for (int i = 0; i < CARD_SLOTS && nSelected < nNeed; i++) {
    CardSlot& slot = m_hands[3][i];
    if (i != nSlot && slot.bOccupied && !slot.bSelected && RankKey(slot.nCard) == nKey) {
      SetSelected(3, i, TRUE);
      nSelected++;
    }
  }
  // Set only after a completed selection, so a click that did not qualify does not use up the
  // help.
  m_bFollowUsed = TRUE;
  return nSelected;
}

// Seat 3's click. A selected card is simply dropped from the selection. When following,
// CompleteFollowSelection gets the first try. When leading, the first click takes the whole rank
// and later ones try to extend a run of pairs.
BOOL CCardBoard::ClickSlot(int nSlot, BOOL bLeading)
{
  if (nSlot < 0 || nSlot >= CARD_SLOTS || !m_hands[3][nSlot].bOccupied)
    return FALSE;
  CardSlot& clicked = m_hands[3][nSlot];
  if (clicked.bSelected) {
    SetSelected(3, nSlot, FALSE);
    return TRUE;
  }
  if (!bLeading) {
    if (!CompleteFollowSelection(nSlot))
      SetSelected(3, nSlot, TRUE);
    return TRUE;
  }
  int ids[CARD_LIST_SIZE];
  FillNoCards(ids, CARD_LIST_SIZE);
  int n = GetSelected(3, ids);
  if (n == 0)
    return DoubleClickSlot(nSlot);
  // The clicked card and its free twin are tried together with the selection. With 5 5 selected,
  // clicking a 6 whose twin is in the hand tests 5 5 6 6; if that is a pair straight, all four are
  // selected, otherwise just the clicked card is added.
  ids[n++] = clicked.nCard;
  int nTwin = TwinCard(clicked.nCard);
  BOOL bTwin = FALSE;
  for (const CardSlot& slot : m_hands[3]) {
    if (slot.bOccupied && slot.nCard == nTwin && !slot.bSelected && n < CARD_SLOTS) {
      ids[n++] = nTwin;
      bTwin = TRUE;
      break;
    }
  }
  CPartnerTableLogic logic;
  int kinds[CARD_COUNTS_SIZE] = {0};
  CardsToKinds(ids, n, kinds);
  CardGroup group = {};
  if (bTwin && logic.TryPairStraight(kinds, &group, 2) && group.nType == CG_PAIR_STRAIGHT)
    SelectCards(3, ids, n);
  else
    SetSelected(3, nSlot, TRUE);
  return TRUE;
}

BOOL CCardBoard::DoubleClickSlot(int nSlot)
{
  if (nSlot < 0 || nSlot >= CARD_SLOTS || !m_hands[3][nSlot].bOccupied)
    return FALSE;
  SelectRank(3, RankKey(m_hands[3][nSlot].nCard));
  return TRUE;
}

// ---- Hands and rows -------------------------------------------------------------------------

BOOL CCardBoard::CheckList(const char* pszWhat, int nSeat, int n, const int* pIDs, int nSize)
{
  if (!ValidSeat(nSeat)) {
    OskLogWrite("%s: seat %d refused", pszWhat, nSeat);
    return FALSE;
  }
  // The count is checked before the ids are read, and the callers change nothing until the whole
  // list has passed, so a refused list leaves the slots as they were.
  if (n < 0 || n > CARD_SLOTS) {
    OskLogWrite("%s: count %d refused", pszWhat, n);
    return FALSE;
  }
  // -1 is accepted as a gap in the list.
  for (int i = 0; i < nSize; i++) {
    if (pIDs[i] < -1 || pIDs[i] >= CARD_DECK_SIZE) {
      OskLogWrite("%s: card id %d refused", pszWhat, pIDs[i]);
      return FALSE;
    }
  }
  return TRUE;
}

// Replaces a hand. pIDs must hold CARD_SLOTS entries whatever n is, because all of them are read;
// gaps are closed up while copying.
BOOL CCardBoard::SetHand(int nSeat, int n, const int* pIDs)
{
  if (!CheckList("hand", nSeat, n, pIDs, CARD_SLOTS))
    return FALSE;
  // Selection and height belong to the slot, so without this the new cards would inherit raised
  // places from the old hand.
  SelectAll(nSeat, FALSE);
  for (CardSlot& slot : m_hands[nSeat])
    slot.nCard = -1, slot.bOccupied = FALSE;
  // n may be smaller than the number of ids given. In a row of 27, n = 5 with 20 ids would start
  // at 11 and run over the end; the limit 27 - 20 = 7 makes the last card land in slot 26.
  int nCards = (int)std::count_if(pIDs, pIDs + CARD_SLOTS, [](int id) { return id != -1; });
  // Centred on the given count, but never so far right that the cards would not fit.
  int nSlot = std::min((CARD_SLOTS - n) / 2, CARD_SLOTS - nCards);
  for (int i = 0; i < CARD_SLOTS; i++) {
    if (pIDs[i] == -1)
      continue;
    m_hands[nSeat][nSlot].nCard = pIDs[i];
    m_hands[nSeat][nSlot].bOccupied = TRUE;
    nSlot++;
  }
  return TRUE;
}

// Writes ids over the hand from its first occupied slot on, closing gaps. Occupancy, selection and
// facing stay as they are, so an id written to an unoccupied slot is not drawn.
BOOL CCardBoard::SetHandIds(int nSeat, const int* pIDs, int nCount)
{
  nCount = std::min(nCount, CARD_SLOTS);
  if (!CheckList("hand ids", nSeat, nCount, pIDs, std::max(nCount, 0)))
    return FALSE;
  int nSlot = FirstOccupied(nSeat);
  if (nSlot < 0)
    nSlot = 0;
  for (int i = 0; i < nCount && nSlot < CARD_SLOTS; i++) {
    if (pIDs[i] == -1)
      continue;
    m_hands[nSeat][nSlot++].nCard = pIDs[i];
  }
  return TRUE;
}

void CCardBoard::SetFaceDown(int nSeat, BOOL bDown)
{
  if (!ValidSeat(nSeat))
    return;
  for (CardSlot& slot : m_hands[nSeat])
    slot.bFaceUp = !bDown;
}

// Replaces a thrown row without painting it. Unlike SetHand it reads only the first n entries of
// pIDs.
BOOL CCardBoard::SetThrown(int nSeat, int n, const int* pIDs)
{
  if (!CheckList("thrown row", nSeat, n, pIDs, std::max(n, 0)))
    return FALSE;
  for (CardSlot& slot : m_thrown[nSeat])
    slot.nCard = -1, slot.bOccupied = FALSE;
  int nCards = (int)std::count_if(pIDs, pIDs + n, [](int id) { return id != -1; });
  // Seats 1 and 3 have centred rows. Those of seats 0 and 2 begin at slot 0, the end nearest to
  // the player.
  int nSlot = nSeat == 1 || nSeat == 3 ? std::min((CARD_SLOTS - n) / 2, CARD_SLOTS - nCards) : 0;
  for (int i = 0; i < n; i++) {
    if (pIDs[i] == -1)
      continue;
    m_thrown[nSeat][nSlot].nCard = pIDs[i];
    m_thrown[nSeat][nSlot].bOccupied = TRUE;
    nSlot++;
  }
  return TRUE;
}

void CCardBoard::ClearThrown(int nSeat)
{
  if (!ValidSeat(nSeat) || CountThrown(nSeat) == 0)
    return;
  // Must come before the slots are emptied: the area to repaint is computed from the occupied
  // slots, and would be empty afterwards.
  EraseThrownArea(nSeat);
  for (CardSlot& slot : m_thrown[nSeat])
    slot.nCard = -1, slot.bOccupied = FALSE;
}

void CCardBoard::ClearOtherThrown(int nSeat)
{
  for (int s = 0; s < 4; s++)
    if (s != nSeat)
      ClearThrown(s);
}

int CCardBoard::FirstOccupied(int nSeat) const
{
  if (!ValidSeat(nSeat))
    return -1;
  for (int i = 0; i < CARD_SLOTS; i++)
    if (m_hands[nSeat][i].bOccupied)
      return i;
  return -1;
}

int CCardBoard::LastOccupied(int nSeat) const
{
  if (!ValidSeat(nSeat))
    return -1;
  for (int i = CARD_SLOTS - 1; i >= 0; i--)
    if (m_hands[nSeat][i].bOccupied)
      return i;
  return -1;
}

int CCardBoard::SelectedIds(int nSeat, int* pOut) const { return GetSelected(nSeat, pOut); }

// Sets the flag of every slot, so cards not in the list are deselected. The seat is not checked
// here.
void CCardBoard::Reselect(int nSeat, const int* pIDs, int nCount)
{
  for (int i = 0; i < CARD_SLOTS; i++) {
    const CardSlot& slot = m_hands[nSeat][i];
    BOOL bOn = slot.bOccupied && std::find(pIDs, pIDs + nCount, slot.nCard) != pIDs + nCount;
    SetSelected(nSeat, i, bOn);
  }
}

// Sorts the ids between the first and last occupied slot in place. Weights 3 9 5 5 become 9 5 5 3
// with SORT_LEFT, 3 5 5 9 with SORT_RIGHT and 5 5 9 3 with SORT_BY_COUNT.
void CCardBoard::SortRange(int nSeat, int nMode)
{
  int nFirst = FirstOccupied(nSeat), nLast = LastOccupied(nSeat);
  if (nFirst < 0)
    return;
  // The flags stay with the slots while the ids move, so the chosen ids are noted before sorting
  // and selected again at the end.
  int selected[CARD_SLOTS];
  int nSelected = nSeat == 3 ? SelectedIds(3, selected) : 0;
  int ids[CARD_SLOTS];
  int n = 0;
  for (int i = nFirst; i <= nLast; i++)
    ids[n++] = m_hands[nSeat][i].nCard;
  auto byCards = [](int a, int b) { return CompareCards(a, b) > 0; };
  if (nMode == SORT_BY_COUNT) {
    int counts[CARD_SLOTS];
    for (int i = 0; i < n; i++)
      counts[i] = CountSameRank(nSeat, ids[i]);
    int order[CARD_SLOTS];
    for (int i = 0; i < n; i++)
      order[i] = i;
    // Sorting indexes keeps each count tied to its card. Equal counts fall back to weight and
    // suit, which keeps the cards of one rank together.
    std::stable_sort(order, order + n, [&](int a, int b) {
      if (counts[a] != counts[b])
        return counts[a] > counts[b];
      return CompareCards(ids[a], ids[b]) > 0;
    });
    int sorted[CARD_SLOTS];
    for (int i = 0; i < n; i++)
      sorted[i] = ids[order[i]];
    std::copy(sorted, sorted + n, ids);
  } else {
    std::stable_sort(ids, ids + n, byCards);
    if (nMode == SORT_RIGHT)
      std::reverse(ids, ids + n);
  }
  for (int i = 0; i < n; i++)
    m_hands[nSeat][nFirst + i].nCard = ids[i];
  if (nSeat == 3)
    Reselect(3, selected, nSelected);
}

void CCardBoard::SortHand(int nSeat) { SortRange(nSeat, SORT_LEFT); }
void CCardBoard::SortLeft(int nSeat) { SortRange(nSeat, SORT_LEFT); }
void CCardBoard::SortRight(int nSeat) { SortRange(nSeat, SORT_RIGHT); }
void CCardBoard::SortByCount(int nSeat) { SortRange(nSeat, SORT_BY_COUNT); }

// Any mode other than SORT_RIGHT and SORT_BY_COUNT falls back to SORT_LEFT.
void CCardBoard::SortBy(int nMode) { SortRange(3, nMode == SORT_RIGHT || nMode == SORT_BY_COUNT ? nMode : SORT_LEFT); }

// Orders a thrown list for display and returns its length. The list ends at its first -1. One
// card, or cards that form no known group, keep the order they came in.
int CCardBoard::ArrangeThrownGroup(int nSeat, int* pIDs) const
{
  int n = 0;
  while (n < CARD_SLOTS && pIDs[n] != -1)
    n++;
  CPartnerTableLogic logic;
  logic.SelectWildRule();
  int list[CARD_SLOTS];
  FillNoCards(list, CARD_SLOTS);
  std::copy(pIDs, pIDs + n, list);
  CardGroup group = {};
  if (n <= 1 || !logic.ClassifyGroup(CARD_SLOTS, list, &group) || group.nType == 0 || group.nType == CG_SINGLE)
    return n;
  std::stable_sort(pIDs, pIDs + n, [](int a, int b) { return CompareCards(a, b) > 0; });
  // Seat 2's slots run from right to left, so the reversed list still shows the highest card at
  // the left, as at the other seats.
  if (nSeat == 2)
    std::reverse(pIDs, pIDs + n);
  return n;
}

// Sets the step between cards for seats 0 to 2. Seats 1 and 2 count their offsets from the last
// slot. Seat 3 keeps the step given by InitHandLayout.
void CCardBoard::SetHandSpacing(int nSeat, BOOL bPacked)
{
  if (!ValidSeat(nSeat))
    return;
  int nSpacing = bPacked ? 4 : IsSmallScreen() ? 16 : 20;
  m_nSpacing[nSeat] = nSpacing;
  for (int i = 0; i < CARD_SLOTS; i++) {
    if (nSeat == 0)
      m_hands[0][i].y = i * nSpacing;
    else if (nSeat == 1)
      m_hands[1][CARD_SLOTS - 1 - i].x = i * nSpacing;
    else if (nSeat == 2)
      m_hands[2][CARD_SLOTS - 1 - i].y = i * nSpacing;
  }
}

// Empties all hands and puts the slots in their starting places. Ids must be set to -1 again after
// the memset, and an onlooker sees seat 3 face down.
void CCardBoard::InitHandLayout()
{
  std::memset(m_hands, 0, sizeof m_hands);
  BOOL bLookOn = IsLookOn();
  int nStep = IsSmallScreen() ? 20 : 24;
  for (int i = 0; i < CARD_SLOTS; i++) {
    for (int s = 0; s < 4; s++)
      m_hands[s][i].nCard = -1;
    CardSlot& own = m_hands[3][i];
    own.x = nStep * i;
    own.y = 26;
    own.bFaceUp = !bLookOn;
    own.bClickable = TRUE;
    m_hands[0][i].y = 4 * i;
    m_hands[1][CARD_SLOTS - 1 - i].x = 4 * i;
    m_hands[2][CARD_SLOTS - 1 - i].y = 4 * i;
  }
  // The positions for a step of 4 are already there; this also brings m_nSpacing in line, which
  // GetHandRect uses.
  for (int s = 0; s < 4; s++)
    SetHandSpacing(s, TRUE);
}

void CCardBoard::InitThrownLayout()
{
  for (int s = 0; s < 4; s++) {
    for (int i = 0; i < CARD_SLOTS; i++) {
      CardSlot& slot = m_thrown[s][i];
      slot = CardSlot{};
      slot.nCard = -1;
      slot.bFaceUp = TRUE;
      // Slots are 18 apart. Seat 2 is mirrored: slot 0 lies at 468 = 18 * 26 and slot 26 at 0.
      slot.x = s == 2 ? 468 - 18 * i : 18 * i;
    }
  }
}

void CCardBoard::ResetPlayState()
{
  m_nLastThrower = 3;
  m_bPartnerRow = FALSE;
  m_bFollowUsed = FALSE;
  for (int s = 0; s < 4; s++) {
    m_nTeams[s] = 1;
    m_bTenCards[s] = FALSE;
  }
  ClearGroupToBeat();
  // ClearGroupToBeat has just put -1 here, so seat 3 must be set after it.
  m_nLastThrower = 3;
}

// A bad count leaves the previous group in place. Invalid ids become -1 without closing up. The
// type is stored as given, and CompleteFollowSelection relies on it and on the first id.
void CCardBoard::SetGroupToBeat(const int* pIDs, int nCount, int nType, int nThrowerSeat)
{
  if (nCount < 0 || nCount > CARD_SLOTS) {
    OskLogWrite("group to beat: count %d refused", nCount);
    return;
  }
  FillNoCards(m_nGroupToBeat, CARD_SLOTS);
  for (int i = 0; i < nCount; i++)
    m_nGroupToBeat[i] = pIDs[i] >= 0 && pIDs[i] < CARD_DECK_SIZE ? pIDs[i] : -1;
  m_nTypeToBeat = nType;
  m_nLastThrower = nThrowerSeat;
}

void CCardBoard::ClearGroupToBeat()
{
  FillNoCards(m_nGroupToBeat, CARD_SLOTS);
  m_nTypeToBeat = 0;
  m_nLastThrower = -1;
}

// ---- Rectangles -----------------------------------------------------------------------------

CRect CCardBoard::GetHandRect(int nSeat, int nCount) const
{
  int W = GetTableWidth(), H = GetTableHeight(), S = GetSideShift();
  // A negative count means the cards now in the hand. During an animation it counts as 0, which
  // switches off the shift for even hands.
  if (nCount < 0)
    nCount = IsAnimating() ? 0 : CountCards(nSeat);
  // An even hand cannot sit centred in 27 slots: ten cards fill slots 8 to 17, whose middle is
  // 12.5 instead of 13. Moving the rectangle half a step makes up for it, in the opposite
  // direction for seats 1 and 2, whose slots run backwards.
  BOOL bEven = nCount > 0 && nCount % 2 == 0;
  int nSpacing = ValidSeat(nSeat) ? m_nSpacing[nSeat] : 4;
  // 26 steps plus the last card: 186 at a step of 4, 602 at a step of 20.
  int nLen = kSmallW + nSpacing * 26;
  BOOL bSmall = IsSmallScreen();
  switch (nSeat) {
  case 0: {
    int top = H / 2 - nLen / 2 - S + (bEven ? nSpacing / 2 : 0);
    return CRect(27, top, 137, top + nLen);
  }
  case 1: {
    if (m_bPartnerRow) {
      int half = bSmall ? 249 : 301;
      int shift = bEven ? 10 : 0;
      return CRect(W / 2 - half - shift, 27, W / 2 + half - shift, 185);
    }
    return CRect(W / 2 - nLen / 2, 27, W / 2 - nLen / 2 + nLen, 163);
  }
  case 2: {
    int top = H / 2 - nLen / 2 - S - (bEven ? nSpacing / 2 : 0);
    return CRect(W - 134, top, W - 24, top + nLen);
  }
  case 3: {
    // Half the width of 27 big cards: 26 * 24 + 98 = 722 gives 361, and 26 * 20 + 98 = 618 gives
    // 309. The height of 158 is the card's 132 plus the 26 a selected card rises.
    int half = bSmall ? 309 : 361;
    int shift = bEven ? (bSmall ? 10 : 12) : 0;
    return CRect(W / 2 - half + shift, H - 182, W / 2 + half, H - 24);
  }
  default:
    return CRect(0, 0, 0, 0);
  }
}

CRect CCardBoard::GetThrownRect(int nSeat) const
{
  int W = GetTableWidth(), H = GetTableHeight(), S = GetSideShift();
  int n = CountThrown(nSeat);
  switch (nSeat) {
  case 1:
  case 3: {
    // The row is 26 * 18 + 82 = 550 wide, so 275 is its half. An even number of cards sits half a
    // step to the left, hence 9 less.
    int left = W / 2 - (n % 2 ? 275 : 266);
    return nSeat == 1 ? CRect(left, 170, left + 550, 280) : CRect(left, H - 304, left + 550, H - 194);
  }
  case 0:
    return CRect(164, H / 2 - S - 55, 714, H / 2 - S + 55);
  case 2:
    return CRect(W - 714, H / 2 - S - 55, W - 164, H / 2 - S + 55);
  default:
    return CRect(0, 0, 0, 0);
  }
}

// The box around the occupied slots only, empty when there are none; DrawThrownNow and
// EraseThrownArea repaint no more than this.
CRect CCardBoard::GetThrownCardsRect(int nSeat) const
{
  CRect result(0, 0, 0, 0);
  if (!ValidSeat(nSeat))
    return result;
  CRect row = GetThrownRect(nSeat);
  for (const CardSlot& slot : m_thrown[nSeat]) {
    if (!slot.bOccupied)
      continue;
    CRect card(row.left + slot.x, row.top + slot.y, row.left + slot.x + kSmallW, row.top + slot.y + kSmallH);
    if (result.IsRectEmpty())
      result = card;
    else
      result.UnionRect(&result, &card);
  }
  return result;
}

// ---- Drawing --------------------------------------------------------------------------------

const CxImage& CCardBoard::HandPicture(int nSeat, const CardSlot& slot, BOOL bFaceUp)
{
  int nFace = FaceIndex(slot.nCard);
  // A card without a known face shows its back even when it is turned up.
  if (!bFaceUp || nFace < 0)
    return nSeat == 3 ? m_bigBacks[3] : m_smallBacks[nSeat];
  if (nSeat == 3)
    return m_bigFaces[nFace];
  if (nSeat == 1)
    return m_smallFaces[nFace];
  // Seats 0 and 2 see the small faces turned, made on first use and kept until the pictures are
  // reloaded. If the small face did not load, the result is invalid and DrawPlaced skips it.
  CxImage& turned = m_turnedFaces[nSeat == 0 ? 0 : 1][nFace];
  if (!turned.IsValid() && m_smallFaces[nFace].IsValid()) {
    turned = m_smallFaces[nFace];
    if (nSeat == 0)
      turned.RotateRight();
    else
      turned.RotateLeft();
  }
  return turned;
}

// A pixel hides what is under it when it comes out the same over black and over white.
const CCardBoard::CardCover& CCardBoard::CoverOf(const CxImage& image)
{
  auto found = m_covers.find(&image);
  if (found != m_covers.end())
    return found->second;
  // The entry is stored empty before the pixels are examined. If a step fails it stays empty,
  // which means the picture hides nothing, so cards beneath are drawn in full rather than cut
  // wrongly. DrawPlaced keeps pointers to these entries, so m_covers must not move them when it
  // grows.
  CardCover& cover = m_covers[&image];
  cover.cols.SetRectEmpty();
  cover.rows.SetRectEmpty();
  const int w = int(image.GetWidth()), h = int(image.GetHeight());
  if (!image.IsValid())
    return cover;
  // A 32-bit bitmap starts black with alpha 0; WHITENESS sets every bit of the other one.
  HDC hdc = ::CreateCompatibleDC(NULL);
  std::vector<uint32_t> pixels[2];
  for (int i = 0; i < 2; i++) {
    HBITMAP hBitmap = ::CreateBitmap(w, h, 1, 32, NULL);
    HGDIOBJ hOld = hBitmap ? ::SelectObject(hdc, hBitmap) : NULL;
    if (hOld) {
      if (i == 1)
        ::PatBlt(hdc, 0, 0, w, h, WHITENESS);
      image.Draw(hdc, 0, 0);
      ::SelectObject(hdc, hOld);
      pixels[i].resize(size_t(w) * h);
      LONG nBytes = LONG(pixels[i].size() * 4);
      if (::GetBitmapBits(hBitmap, nBytes, pixels[i].data()) != nBytes)
        pixels[i].clear();
    }
    if (hBitmap)
      ::DeleteObject(hBitmap);
  }
  ::DeleteDC(hdc);
  if (pixels[0].empty() || pixels[1].empty())
    return cover;
  // One differing pixel rules out its whole column and row. A picture with clear corners still
  // gets two crossing bands, one of full height and one of full width, that together leave out
  // just the corners.
  std::vector<char> colOpaque(size_t(w), 1), rowOpaque(size_t(h), 1);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      if (pixels[0][size_t(y) * w + x] != pixels[1][size_t(y) * w + x])
        colOpaque[size_t(x)] = rowOpaque[size_t(y)] = 0;
  // The longest run of opaque columns (rows) is the band.
  auto longest = [](const std::vector<char>& opaque, int& first, int& last) {
    // Ends are exclusive, and the loop goes one past the end to close a run that reaches the edge.
    // For 0 1 1 1 0 it yields 1 and 4; with equal runs the first one wins.
    first = last = 0;
    for (int i = 0, start = 0; i <= int(opaque.size()); i++) {
      if (i < int(opaque.size()) && opaque[size_t(i)])
        continue;
      if (i - start > last - first)
        first = start, last = i;
      start = i + 1;
    }
  };
  int a, b;
  longest(colOpaque, a, b);
  if (b > a)
    cover.cols.SetRect(a, 0, b, h);
  longest(rowOpaque, a, b);
  if (b > a)
    cover.rows.SetRect(0, a, w, b);
  return cover;
}

// Paints m_placed in order, later cards on top, and empties it. Each card is cut down to the box
// around its visible part, so little is painted twice.
void CCardBoard::DrawPlaced(CDC* pDC)
{
  CRect clip;
  BOOL bClip = pDC->GetClipBox(&clip) != ERROR;
  const size_t n = m_placed.size();
  // Covers are fetched for all cards first, since each card is measured against those after it.
  for (PlacedCard& card : m_placed)
    card.pCover = &CoverOf(*card.pImage);
  for (size_t k = 0; k < n; k++) {
    const PlacedCard& card = m_placed[k];
    if (!card.pImage->IsValid())
      continue;
    CRect whole(card.x, card.y, card.x + int(card.pImage->GetWidth()), card.y + int(card.pImage->GetHeight()));
    if (bClip && !CRect().IntersectRect(&whole, &clip))
      continue;
    // What is left of the card once every later card's opaque bands are taken away; drawing
    // its bounding box is exact, since the later cards paint over the rest unchanged.
    m_pieces.assign(1, whole);
    // Take an 82x110 card and one 18 to its right with bands of columns 3 to 79 and rows 3 to 107.
    // The column band leaves 0 to 21. The row band then cuts 18 to 21 except for the top and
    // bottom 3 rows, so the box drawn is 21 wide and 110 high.
    for (size_t j = k + 1; j < n && !m_pieces.empty(); j++) {
      const CardCover& cover = *m_placed[j].pCover;
      for (CRect band : {cover.cols, cover.rows}) {
        if (band.IsRectEmpty())
          continue;
        band.OffsetRect(m_placed[j].x, m_placed[j].y);
        m_split.clear();
        for (const CRect& p : m_pieces) {
          CRect cut;
          if (!cut.IntersectRect(&p, &band)) {
            m_split.push_back(p);
            continue;
          }
          // What remains around the cut becomes up to four pieces that do not overlap: full-width
          // strips above and below, then the sides between them.
          if (p.top < cut.top)
            m_split.push_back(CRect(p.left, p.top, p.right, cut.top));
          if (cut.bottom < p.bottom)
            m_split.push_back(CRect(p.left, cut.bottom, p.right, p.bottom));
          if (p.left < cut.left)
            m_split.push_back(CRect(p.left, cut.top, cut.left, cut.bottom));
          if (cut.right < p.right)
            m_split.push_back(CRect(cut.right, cut.top, p.right, cut.bottom));
        }
        m_pieces.swap(m_split);
      }
    }
    if (m_pieces.empty())
      continue;
    CRect shown = m_pieces[0];
    for (const CRect& p : m_pieces)
      shown.UnionRect(&shown, &p);
    card.pImage->Draw(pDC->GetSafeHdc(), card.x, card.y, -1, -1, &shown);
  }
  m_placed.clear();
}

void CCardBoard::DrawHand(CDC* pDC, int nSeat)
{
  if (!ValidSeat(nSeat))
    return;
  CRect r = GetHandRect(nSeat);
  BOOL bFaceUp1 = IsFaceUp(1);
  m_placed.clear();
  for (int k = 0; k < CARD_SLOTS; k++) {
    // Seat 1's last slot is the leftmost, so starting there lets each card overlap the one to its
    // left.
    int i = nSeat == 1 ? CARD_SLOTS - 1 - k : k;
    // Seat 1 turns up or down as a whole, by its first card; the other seats go by each slot.
    const CardSlot& slot = m_hands[nSeat][i];
    if (slot.bOccupied)
      m_placed.push_back(
          {&HandPicture(nSeat, slot, nSeat == 1 ? bFaceUp1 : slot.bFaceUp), r.left + slot.x, r.top + slot.y, nullptr});
  }
  DrawPlaced(pDC);
}

void CCardBoard::DrawThrown(CDC* pDC, int nSeat)
{
  if (!ValidSeat(nSeat))
    return;
  CRect r = GetThrownRect(nSeat);
  m_placed.clear();
  for (int k = 0; k < CARD_SLOTS; k++) {
    // Seat 2 is mirrored, so painting starts at its highest slot, the leftmost. Every thrown row
    // thus overlaps from left to right.
    int i = nSeat == 2 ? CARD_SLOTS - 1 - k : k;
    const CardSlot& slot = m_thrown[nSeat][i];
    int nFace = FaceIndex(slot.nCard);
    if (slot.bOccupied && nFace >= 0)
      m_placed.push_back({&m_smallFaces[nFace], r.left + slot.x, r.top + slot.y, nullptr});
  }
  DrawPlaced(pDC);
}

void CCardBoard::DrawDeck(CDC* pDC)
{
  int W = GetTableWidth(), H = GetTableHeight(), S = GetSideShift();
  int left = W / 2 - 86, top = H / 2 - S - 81;
  m_placed.clear();
  // Runs from the last slot down, which leaves slot 0 on top of the pile.
  for (int i = DECK_SLOTS - 1; i >= 0; i--) {
    const CardSlot& slot = m_deck[i];
    if (!slot.bOccupied)
      continue;
    int nFace = FaceIndex(slot.nCard);
    const CxImage* pImage = slot.bFaceUp && nFace >= 0 ? &m_smallFaces[nFace] : &m_smallBacks[3];
    m_placed.push_back({pImage, left + slot.x, top + slot.y, nullptr});
  }
  DrawPlaced(pDC);
}

// Returns a bitmap of the given size, reusing the last one while the size is unchanged. It must
// not be selected in a device context when the size changes, because the old one is deleted. NULL
// means it could not be made; the next call tries again.
CBitmap* CBoardBuffer::Get(CDC* pDC, int cx, int cy)
{
  CSize size(std::max(cx, 1), std::max(cy, 1));
  if (!m_bitmap.GetSafeHandle() || size != m_size) {
    m_bitmap.DeleteObject();
    if (!m_bitmap.CreateCompatibleBitmap(pDC, size.cx, size.cy))
      return nullptr;
    m_size = size;
  }
  return &m_bitmap;
}

// Repaints one rectangle of the table, layer by layer from the background up, so the order of the
// calls decides what lies on top. Without a table window or with an empty rectangle it does
// nothing.
void CCardBoard::PaintPart(const CRect& rect, int nSeat, int nWhat)
{
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  if (!pWnd || !pWnd->GetSafeHwnd() || rect.IsRectEmpty())
    return;
  CClientDC dc(pWnd);
  CDC memDC;
  CDC* pDC = &dc;
  CBitmap* pOld = nullptr;
  // The buffer is as big as the view, so the same coordinates serve both. Erasing a thrown row
  // draws straight to the window, and so do the other parts when no bitmap can be made.
  CBitmap* pBitmap =
      nWhat != PART_ERASE_THROWN ? m_buffer.Get(&dc, pView->GetViewWidth(), pView->GetViewHeight()) : nullptr;
  if (pBitmap) {
    memDC.CreateCompatibleDC(&dc);
    pOld = memDC.SelectObject(pBitmap);
    pDC = &memDC;
  }
  // Everything drawn here is clipped to the part, so elements outside it stay as they are.
  pDC->IntersectClipRect(&rect);
  pView->DrawExtras(pDC, rect);
  CRect overlap;
  auto meets = [&](const CRect& other) { return !!overlap.IntersectRect(&other, &rect); };
  if (nWhat == PART_HAND) {
    CGameInfoBox* pBox = GetGameInfoBox();
    if (pBox && meets(pBox->GetBoxRect()))
      pBox->Draw(pDC);
    int a, b;
    // Hands that reach into the area are drawn before the seat's own, which therefore ends up on
    // top of them.
    GetCrossSeats(nSeat, &a, &b);
    for (int s : {a, b})
      if (meets(GetHandRect(s)))
        DrawHand(pDC, s);
    CSeatBoard* pSeats = pView->GetSeatBoard();
    if (nSeat == 3 && pSeats) {
      pSeats->DrawSeat(pDC, 0);
      pSeats->DrawSeat(pDC, 3);
    }
    DrawHand(pDC, nSeat);
    // Seat 3's cards belong above a neighbour's, so they are painted once more over the hand just
    // drawn.
    if (nSeat != 3 && (a == 3 || b == 3) && meets(GetHandRect(3)))
      DrawHand(pDC, 3);
  } else if (nWhat == PART_THROWN) {
    DrawThrown(pDC, nSeat);
    pView->DrawChatBubble(pDC, nSeat);
  } else if (nWhat == PART_DECK) {
    for (int s = 0; s < 4; s++)
      if (meets(GetThrownRect(s)))
        DrawThrown(pDC, s);
    DrawDeck(pDC);
  } else {
    // The row being erased still has its slots filled, so it is left out by seat number; whatever
    // else meets the area is put back.
    pView->DrawTrusteePicture(pDC);
    for (int s = 0; s < 4; s++)
      if (s != nSeat && meets(GetThrownRect(s)))
        DrawThrown(pDC, s);
    pView->DrawChatBubble(pDC, nSeat);
    DrawDeck(pDC);
    if (meets(GetHandRect(nSeat)))
      DrawHand(pDC, nSeat);
  }
  if (pOld) {
    dc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), &memDC, rect.left, rect.top, SRCCOPY);
    // The buffer's bitmap must be released from memDC, or a later size change could not delete it.
    memDC.SelectObject(pOld);
  }
}

// The fixed count gives the same rectangle before and after cards leave the hand, so the places
// they held are repainted too.
void CCardBoard::RedrawSeat(int nSeat)
{
  if (ValidSeat(nSeat))
    PaintPart(GetHandRect(nSeat, CARD_SLOTS), nSeat, PART_HAND);
}

void CCardBoard::DrawThrownNow(int nSeat)
{
  if (ValidSeat(nSeat))
    PaintPart(GetThrownCardsRect(nSeat), nSeat, PART_THROWN);
}

void CCardBoard::RedrawDeckArea(const CRect& rect) { PaintPart(rect, -1, PART_DECK); }

// Call it while the row is still occupied; an emptied row gives an empty rectangle and nothing is
// repainted.
void CCardBoard::EraseThrownArea(int nSeat)
{
  if (ValidSeat(nSeat))
    PaintPart(GetThrownCardsRect(nSeat), nSeat, PART_ERASE_THROWN);
}
