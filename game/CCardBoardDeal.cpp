// The card board at the start of a game and when a running game is shown at once: the deck, the
// deal animation that moves the 108 cards into the four hands, and the hands, the group on the
// table and the teams rebuilt from the game state box.
#include <algorithm>
#include <cstring>

#include "framework/CGameApp.h"
#include "game/CCardBoard.h"
#include "game/CGameInfoBox.h"
#include "net/OskLog.h"
#include "win/mmsystem.h"

namespace {
const int kDeckCardW = 84, kDeckCardH = 110;
const int kStack = DECK_SLOTS / 2;
// The looping sound of the deal (a built-in sound, played through the application).
const UINT kDealSound = 2000;
// SND_LOOP works only together with SND_ASYNC; the sound then repeats until StopDeal silences it.
const DWORD kDealSoundFlags = SND_ASYNC | SND_MEMORY | SND_LOOP;
}  // namespace

void CCardBoard::InitDeckLayout()
{
  for (int i = 0; i < DECK_SLOTS; i++) {
    CardSlot& slot = m_deck[i];
    // The reset leaves nCard at 0, the face-down placeholder, and bOccupied FALSE, so the deck
    // stays empty until ShowDeck.
    slot = CardSlot{};
    // Position within the slot's own stack: slot 55 is k = 1 of the right stack. The last card, k
    // = 53, lies 34 pixels below the first, so y runs from 9 to 43.
    int k = i % kStack;
    slot.x = i < kStack ? 0 : 90;
    // Two pixels every three cards, then the stack centred in its 53 pixels.
    slot.y = (k / 3) * 2 + (53 - ((kStack - 1) / 3) * 2) / 2;
  }
}

void CCardBoard::ShowDeck()
{
  // Only the occupied flag is set, so a reveal card placed in the deck beforehand keeps its id and
  // face.
  for (CardSlot& slot : m_deck)
    slot.bOccupied = TRUE;
}

void CCardBoard::ClearDeck()
{
  for (CardSlot& slot : m_deck)
    slot = CardSlot{};
}

int CCardBoard::CountDeck() const
{
  return (int)std::count_if(m_deck, m_deck + DECK_SLOTS, [](const CardSlot& s) { return s.bOccupied; });
}

const CardSlot* CCardBoard::GetDeckSlot(int nSlot) const
{
  return nSlot >= 0 && nSlot < DECK_SLOTS ? &m_deck[nSlot] : nullptr;
}

CRect CCardBoard::GetDeckRect() const
{
  int W = GetTableWidth(), H = GetTableHeight(), S = GetSideShift();
  return CRect(W / 2 - 86, H / 2 - S - 81, W / 2 + 86, H / 2 - S + 82);
}

void CCardBoard::SetTeams()
{
  for (int s = 0; s < 4; s++)
    m_nTeams[s] = s % 2;
}

void CCardBoard::StartDeal(const GameStartInfo& start, BOOL bLookOn)
{
  // Ends a deal that may still be running, before its slots and counters are set up again.
  StopDeal();
  InitThrownLayout();
  InitHandLayout();
  InitDeckLayout();
  // Must follow InitDeckLayout, which wipes the slots. Slot 54 is the first of the right stack, so
  // the card stays in the deck until the whole left stack has been dealt.
  if (start.nRevealCard >= 0 && start.nRevealCard < CARD_DECK_SIZE) {
    m_deck[kStack].nCard = start.nRevealCard;
    m_deck[kStack].bFaceUp = TRUE;
  }
  ShowDeck();
  RedrawDeckArea(GetDeckRect());
  if (bLookOn && m_bPartnerRow) {
    m_bPartnerRow = FALSE;
    if (CTableHost* pView = GetTableView())
      if (CWnd* pWnd = pView->GetTableWnd())
        pWnd->Invalidate();
  }
  SetTeams();
  // The hands fill slot by slot; the others hold placeholders, the own hand its dealt ids.
  for (int s = 0; s < 3; s++)
    for (CardSlot& slot : m_hands[s])
      slot.nCard = 0;
  for (int i = 0; i < CARD_SLOTS; i++) {
    int id = start.nHand[i];
    // An id of -1 stays in the slot, and DealStep then deals nothing into it.
    m_hands[3][i].nCard = bLookOn ? 0 : id;
  }
  std::fill(m_nDealIndex, m_nDealIndex + 4, 0);
  m_nDealTaken = 0;
  int nSeat = ChairToSeat(start.nDealStartChair);
  // A start chair that maps to no seat falls back to the own seat.
  m_nDealStartSeat = nSeat >= 0 ? nSeat : 3;
  m_nDealSeat = m_nDealStartSeat;
  m_nRevealChair = start.nCurrentChair;
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  m_nDealTimer = pWnd && pWnd->GetSafeHwnd() ? pWnd->SetTimer(TIMER_DEAL, DEAL_PERIOD_MS, nullptr) : 0;
  if (!m_nDealTimer)
    m_nDealTimer = TIMER_DEAL;  // no window: the caller steps the deal itself
  if (CGameApp* pApp = GetGameApp())
    pApp->PlaySoundById(kDealSound, kDealSoundFlags);
}

BOOL CCardBoard::DealStep()
{
  // A timer message already queued when the timer was killed can still arrive; it ends here.
  if (!IsAnimating())
    return FALSE;
  // 108 cards at four a tick take 27 ticks.
  for (int k = 0; k < DEAL_CARDS_PER_TICK && m_nDealTaken < DECK_SLOTS; k++) {
    CardSlot& taken = m_deck[m_nDealTaken];
    CRect area(0, 0, 0, 0);
    if (taken.bOccupied) {
      CRect deck = GetDeckRect();
      area.SetRect(deck.left + taken.x, deck.top + taken.y, deck.left + taken.x + kDeckCardW,
                   deck.top + taken.y + kDeckCardH);
    }
    // The slot is emptied before its area is redrawn, so that the repaint no longer shows the
    // card.
    taken.bOccupied = FALSE;
    m_nDealTaken++;
    RedrawDeckArea(area);
    // The left stack is gone: the card that decided the first lead goes to that chair's row.
    const CardSlot& reveal = m_deck[kStack];
    // With 54 cards taken, slot 54 is next but still in the deck, so its id can be copied to the
    // row here. The next pass deals it like the others.
    if (m_nDealTaken == kStack && reveal.bOccupied && reveal.bFaceUp) {
      int nSeat = ChairToSeat(m_nRevealChair);
      if (nSeat >= 0) {
        EraseThrownArea(nSeat);
        int row[CARD_SLOTS];
        std::fill(row, row + CARD_SLOTS, -1);
        row[0] = reveal.nCard;
        SetThrown(nSeat, 1, row);
        DrawThrownNow(nSeat);
      }
    }
    // A reference, so the step below advances this seat's own counter before the turn moves on.
    int& nSlot = m_nDealIndex[m_nDealSeat];
    if (nSlot < CARD_SLOTS && m_hands[m_nDealSeat][nSlot].nCard != -1) {
      m_hands[m_nDealSeat][nSlot].bOccupied = TRUE;
      if (m_nDealSeat == 3 && m_hands[3][nSlot].bFaceUp)
        SortHand(3);
      DrawDealtCard(m_nDealSeat, nSlot);
    }
    nSlot = std::min(nSlot + 1, (int)CARD_SLOTS);
    // Adding 3 modulo 4 steps back one seat: 3, 2, 1, 0, then 3 again. After 108 cards each seat
    // has had 27 turns.
    m_nDealSeat = (m_nDealSeat + 3) % 4;
  }
  return m_nDealTaken >= DECK_SLOTS;
}

void CCardBoard::DrawDealtCard(int nSeat, int nSlot)
{
  CTableHost* pView = GetTableView();
  CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
  if (!pWnd || !pWnd->GetSafeHwnd())
    return;
  CClientDC dc(pWnd);
  // Sorting may have moved the new card away from nSlot, so the own hand is repainted whole; the
  // other seats draw just the one card.
  if (nSeat == 3) {
    CRect r = GetHandRect(3);
    dc.IntersectClipRect(&r);
    DrawHand(&dc, 3);
    return;
  }
  const CardSlot& slot = m_hands[nSeat][nSlot];
  CRect r = GetHandRect(nSeat);
  // The same pictures as a full repaint of the hand shows.
  HandPicture(nSeat, slot, slot.bFaceUp).Draw(dc.GetSafeHdc(), r.left + slot.x, r.top + slot.y);
}

void CCardBoard::StopDeal()
{
  // Without a running deal the sound call is skipped, so that another sound is not cut off.
  if (m_nDealTimer) {
    CTableHost* pView = GetTableView();
    CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr;
    if (pWnd && pWnd->GetSafeHwnd())
      pWnd->KillTimer(TIMER_DEAL);
    sndPlaySound(nullptr, 0);
  }
  m_nDealTimer = 0;
  std::fill(m_nDealIndex, m_nDealIndex + 4, 0);
  m_nDealSeat = 0;
  m_nDealTaken = 0;
}

void CCardBoard::FinishDeal(int nSortMode)
{
  StopDeal();
  ClearDeck();
  // This also removes the reveal card that DealStep laid in a thrown row.
  for (int s = 0; s < 4; s++)
    ClearThrown(s);
  for (int s = 0; s < 3; s++)
    SortHand(s);
  SortBy(nSortMode);
}

void CCardBoard::LoadHands(const GameTableInfo& info, BOOL bLookOn)
{
  int nOwnChair = SeatToChair(3);
  int nPartnerSeat = ChairToSeat((nOwnChair + 2) % 4);
  // Guards the array index when the own seat has no chair.
  int nOwnLeft = nOwnChair >= 0 ? info.nCardsLeft[nOwnChair] : 0;
  for (int nChair = 0; nChair < 4; nChair++) {
    int nSeat = ChairToSeat(nChair);
    int nLeft = info.nCardsLeft[nChair];
    if (nSeat < 0 || nLeft < 0 || nLeft > CARD_SLOTS) {
      OskLogWrite("table state: chair %d holds %d cards, refused", nChair, nLeft);
      continue;
    }
    int ids[CARD_SLOTS];
    std::fill(ids, ids + CARD_SLOTS, -1);
    // A hidden hand gets one placeholder per card: with 5 left, five zeros and then 22 times -1.
    std::fill(ids, ids + nLeft, 0);
    if (nSeat == 3 && !bLookOn) {
      std::copy(info.start.nHand, info.start.nHand + CARD_SLOTS, ids);
      // The own count comes from the ids themselves, replacing the reported number of cards left.
      nLeft = (int)std::count_if(ids, ids + CARD_SLOTS, [](int id) { return id != -1; });
      if (SetHand(3, nLeft, ids))
        SortHand(3);
      continue;
    }
    // A player who has run out of cards sees the partner's remaining hand face up; lookers-on do
    // not.
    if (nSeat == nPartnerSeat && !bLookOn && nOwnLeft == 0 && nLeft > 0) {
      std::copy(info.nPartnerCards, info.nPartnerCards + CARD_SLOTS, ids);
      int n = (int)std::count_if(ids, ids + CARD_SLOTS, [](int id) { return id != -1; });
      if (SetHand(nSeat, n, ids)) {
        SetFaceDown(nSeat, FALSE);
        m_bPartnerRow = TRUE;
        SortHand(nSeat);
      }
      continue;
    }
    if (SetHand(nSeat, nLeft, ids))
      SetFaceDown(nSeat, TRUE);
  }
}

void CCardBoard::LoadFromTableInfo(const CGameInfoBox& box, BOOL bLookOn)
{
  const GameTableInfo& info = box.GetTableInfo();
  StopDeal();
  InitHandLayout();
  InitThrownLayout();
  ClearDeck();
  if (box.HasGroupToBeat()) {
    int nSeat = ChairToSeat(info.nLastThrower);
    int n = (int)std::count_if(info.nLastCards, info.nLastCards + CARD_SLOTS, [](int id) { return id != -1; });
    // The group to beat is set only when the row accepted the same cards, so the two agree.
    if (nSeat < 0)
      OskLogWrite("table state: last thrower %d refused", info.nLastThrower);
    else if (SetThrown(nSeat, n, info.nLastCards))
      SetGroupToBeat(info.nLastCards, n, info.nLastType, nSeat);
  }
  LoadHands(info, bLookOn);
  if (box.IsIdle()) {
    InitDeckLayout();
    ShowDeck();
    return;
  }
  if (box.IsThrowing())
    SetTeams();
  // Needs the counts that LoadHands has just set. Side hands of ten cards or fewer are not packed.
  for (int s = 0; s < 3; s++)
    if (CountCards(s) <= 10)
      SetHandSpacing(s, FALSE);
  // With the own hand empty, seat 1 is spread out whatever its count.
  if (CountCards(3) == 0 && CountCards(1) > 0)
    SetHandSpacing(1, FALSE);
}
