#include "game/CTableView.h"

#include <algorithm>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/CGameFrameWnd.h"
#include "game/CCardApp.h"
#include "game/CCardConnection.h"
#include "game/CCardNotifyHandler.h"
#include "game/CGameInfoBox.h"
#include "game/protocol/CardRecords.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

IMPLEMENT_DYNCREATE(CTableView, CGameTableView)

BEGIN_MESSAGE_MAP(CTableView, CGameTableView)
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_WM_TIMER()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
  ON_COMMAND(IDC_START, OnStartButton)
  ON_COMMAND(IDC_ASK_LOOK, OnAskLookButton)
  ON_COMMAND_RANGE(IDC_SELECT_SINGLES, IDC_SELECT_BOMBS, OnSelectButton)
  ON_COMMAND_RANGE(IDC_SORT_RIGHT, IDC_SORT_COUNT, OnSortButton)
  ON_COMMAND(IDC_PHONE, OnPhoneButton)
  ON_COMMAND(IDC_APP_PAGE, OnAppPageButton)
  ON_COMMAND(IDC_PHONE_CLOSE, OnPhoneCloseButton)
  ON_COMMAND(IDC_MEMBERSHIP, OnMembershipButton)
  ON_COMMAND(IDC_QUICK_CHAT, OnQuickChatButton)
  ON_COMMAND(IDC_EXCHANGE, OnExchangeButton)
  ON_WM_SIZE()
END_MESSAGE_MAP()

namespace {
CCardApp* App() { return dynamic_cast<CCardApp*>(GetGameApp()); }

// A chair read from the server: the seat it maps to, or -1 (logged).
int SeatOfChair(const char* pszWhat, int nChair)
{
  int nSeat = CTableElement::ChairToSeat(nChair);
  if (nSeat < 0)
    OskLogWrite("%s: chair %d refused", pszWhat, nChair);
  return nSeat;
}
}  // namespace

CTableView::CTableView()
    : CGameTableView(IDD_TABLE_VIEW), m_recommend0(nullptr, PROP_CLEAR_NEGATIVE),
      m_recommend1(nullptr, PROP_SCORE_TO_30)
{
}

CTableView::~CTableView()
{
  FreeVoucherPictures();
  if (m_pExchangeDlg) {
    if (m_pExchangeDlg->GetSafeHwnd())
      m_pExchangeDlg->DestroyWindow();
    delete m_pExchangeDlg;
    m_pExchangeDlg = nullptr;
  }
  if (m_innerWebDlg.GetSafeHwnd())
    m_innerWebDlg.DestroyWindow();
  if (m_hOldMemBitmap && m_memDC.GetSafeHdc())
    m_memDC.SelectObject(m_hOldMemBitmap);
  m_soundPlayer.Uninit();
}

void CTableView::OnInitialUpdate()
{
  CGameTableView::OnInitialUpdate();
  CreateFonts();
  for (CButton* pButton : {&m_btnStart, &m_btnThrow, &m_btnPass, &m_btnAskLook, &m_btnHint})
    if (pButton->GetSafeHwnd())
      pButton->SetFont(&m_boldFont);
  m_cardBoard.InitHandLayout();
  m_cardBoard.InitThrownLayout();
  m_seatBoard.StopClock();
  LoadSkinImages();
  m_resultDlg.Prepare();
  m_quickChatDlg.Prepare();
  m_soundPlayer.Init();
  if (m_toolTip.Create(this)) {
    struct Tip {
      CButton* pButton;
      const char* pszText;
    } const tips[] = {
        {&m_btnSortCount, "张数排序"}, {&m_btnSingles, "单张"},     {&m_btnPairs, "对子"}, {&m_btnTriples, "三张"},
        {&m_btnSortLeft, "左排序"},    {&m_btnSortRight, "右排序"}, {&m_btnBombs, "炸弹"},
    };
    for (const Tip& tip : tips)
      if (tip.pButton->GetSafeHwnd())
        m_toolTip.AddTool(tip.pButton, tip.pszText);
    m_toolTip.Activate(TRUE);
  }
  // The play and tool buttons belong to the play flow, which shows them when they apply.
  for (HWND hChild = ::GetWindow(GetSafeHwnd(), GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
    int nID = ::GetDlgCtrlID(hChild);
    if (nID != IDC_START && nID != IDC_QUICK_CHAT && hChild != m_toolTip.GetSafeHwnd())
      ::ShowWindow(hChild, SW_HIDE);
  }
  for (CButton* pButton : {&m_btnPhone, &m_btnAppPage, &m_btnPhoneClose})
    if (pButton->GetSafeHwnd())
      pButton->SetFont(&m_boldFont);
  m_rollBarDlg.CreateBar(this);
  m_memberDlg.CreatePopup(this);
  m_memberDlg.SetOwnerPane(this);
}

void CTableView::OnDestroy()
{
  StopClockTimer();
  skinppSetBackgroundDC(GetSafeHwnd(), NULL);
  CGameTableView::OnDestroy();
}

void CTableView::ClearTable() { CGameTableView::StopClockTimer(); }

void CTableView::OnPlayerEnterTable(const UserRecord* pRecord)
{
  int nSeat = pRecord ? CTableElement::ChairToSeat(pRecord->nChair) : -1;
  if (nSeat < 0)
    return;
  m_seatBoard.SetSeated(nSeat, TRUE, pRecord->szName);
  m_seatBoard.RedrawSeat(nSeat);
}

void CTableView::OnPlayerLeaveTable(const UserRecord* pRecord)
{
  int nSeat = pRecord ? CTableElement::ChairToSeat(pRecord->nChair) : -1;
  if (nSeat < 0)
    return;
  m_seatBoard.SetSeated(nSeat, FALSE, nullptr);
  m_seatBoard.RedrawSeat(nSeat);
  Invalidate();
}

void CTableView::OnRandomSeat()
{
  m_seatBoard.TakeNames();
  m_seatBoard.SetAllSeated();
  CCardApp* pApp = App();
  if (pApp) {
    CString strIni = pApp->GetGameIniPath();
    for (int s = 0; s < 4; s++) {
      char szKey[4], szValue[16];
      snprintf(szKey, sizeof szKey, "%d", s);
      snprintf(szValue, sizeof szValue, "%d", m_seatBoard.GetCodeNameIndex(s));
      ::WritePrivateProfileStringA("NEWNAMEID", szKey, szValue, strIni);
    }
  }
  Invalidate();
}

LRESULT CTableView::OnGameEntered(WPARAM, LPARAM)
{
  m_seatBoard.TakeNames();
  for (int s = 0; s < 4; s++) {
    const SeatRecord* pSeat = m_seatBoard.GetSeat(s);
    m_seatBoard.SetSeated(s, pSeat && pSeat->szName[0], pSeat ? pSeat->szName : "");
  }
  CCardApp* pApp = App();
  CGameInfoBox* pBox = GetGameInfoBox();
  if (pApp && pBox && pBox->IsIdle())
    pApp->GetCardConnection().QuerySeatStates();
  if (pApp && (pApp->HasGameInProgress() || pApp->IsLookOn())) {
    LoadFromTableInfo();
    m_seatBoard.LoadCodeNames();
  }
  Invalidate();
  return 0;
}

void CTableView::LoadFromTableInfo()
{
  CGameInfoBox* pBox = GetGameInfoBox();
  CCardApp* pApp = App();
  if (!pBox || !pApp)
    return;
  const GameTableInfo& info = pBox->GetTableInfo();
  m_cardBoard.InitHandLayout();
  m_cardBoard.InitThrownLayout();
  for (int nChair = 0; nChair < 4; nChair++) {
    int nSeat = CTableElement::ChairToSeat(nChair);
    int nLeft = info.nCardsLeft[nChair];
    if (nSeat < 0 || nLeft < 0 || nLeft > CARD_SLOTS) {
      OskLogWrite("table state: chair %d holds %d cards, refused", nChair, nLeft);
      continue;
    }
    int ids[CARD_SLOTS];
    std::fill(ids, ids + CARD_SLOTS, -1);
    if (nSeat == 3 && !pApp->IsLookOn()) {
      std::copy(info.start.nHand, info.start.nHand + CARD_SLOTS, ids);
      nLeft = (int)std::count_if(ids, ids + CARD_SLOTS, [](int id) { return id != -1; });
    } else {
      std::fill(ids, ids + nLeft, 0);
      m_cardBoard.SetFaceDown(nSeat, TRUE);
    }
    if (m_cardBoard.SetHand(nSeat, nLeft, ids))
      m_cardBoard.SortHand(nSeat);
  }
  if (pBox->HasGroupToBeat()) {
    int nSeat = SeatOfChair("table state", info.nLastThrower);
    int n = (int)std::count_if(info.nLastCards, info.nLastCards + CARD_SLOTS, [](int id) { return id != -1; });
    if (nSeat >= 0 && m_cardBoard.SetThrown(nSeat, n, info.nLastCards))
      m_cardBoard.SetGroupToBeat(info.nLastCards, n, info.nLastType, nSeat);
  }
  if (pBox->IsThrowing()) {
    int nSeat = CTableElement::ChairToSeat(pBox->GetCurrentChair());
    if (nSeat >= 0) {
      m_seatBoard.SetClock(nSeat, info.nObserverValue, pBox->IsFirstThrow());
      CGameTableView::StartClockTimer();
    }
  }
}

void CTableView::OnGameStart()
{
  CCardApp* pApp = App();
  CGameInfoBox* pBox = GetGameInfoBox();
  if (!pApp || !pBox)
    return;
  m_bReadyMarks = FALSE;
  if (CWnd* pStart = GetDlgItem(IDC_START))
    pStart->ShowWindow(SW_HIDE);
  m_seatBoard.OnGameStarting();
  m_cardBoard.ResetPlayState();
  m_cardBoard.InitThrownLayout();
  m_cardBoard.InitHandLayout();
  // The own hand comes with the start record; the others are face down.
  int own[CARD_SLOTS];
  std::copy(pBox->GetTableInfo().start.nHand, pBox->GetTableInfo().start.nHand + CARD_SLOTS, own);
  int nOwn = (int)std::count_if(own, own + CARD_SLOTS, [](int id) { return id != -1; });
  int backs[CARD_SLOTS];
  std::fill(backs, backs + CARD_SLOTS, 0);
  for (int s = 0; s < 3; s++) {
    m_cardBoard.SetHand(s, CARD_SLOTS, backs);
    m_cardBoard.SetFaceDown(s, TRUE);
  }
  if (pApp->IsLookOn()) {
    m_cardBoard.SetHand(3, CARD_SLOTS, backs);
    m_cardBoard.SetFaceDown(3, TRUE);
  } else if (m_cardBoard.SetHand(3, nOwn, own)) {
    m_cardBoard.SortBy(pApp->GetGameSettings().nSortFlag);
  }
  char szHand[27 * 4 + 1] = {};
  int nHand = m_cardBoard.GetHand(3, own), nAt = 0;
  for (int i = 0; i < nHand && nAt < (int)sizeof szHand - 4; i++)
    nAt += snprintf(szHand + nAt, sizeof szHand - nAt, i ? " %d" : "%d", own[i]);
  OskLogWrite("deal: %d cards in the own hand: %s", nHand, szHand);
  m_seatBoard.StartFirstClock();
  pBox->SetThrowing();
  Invalidate();
  // Nothing waits: the deal is laid out at once. Anything queued meanwhile is applied now.
  pApp->GetCardNotifyHandler().ReplayQueued();
}

void CTableView::OnGameEnd(const void* pData, int nLength)
{
  if (!pData || nLength < (int)sizeof(GameEndInfo)) {
    OskLogWrite("game end: %d bytes, too short", nLength);
    return;
  }
  GameEndInfo info;
  std::memcpy(&info, pData, sizeof info);
  ClearTable();
  m_seatBoard.OnGameEnd(info);
  for (int nChair = 0; nChair < 4; nChair++) {
    int nSeat = CTableElement::ChairToSeat(nChair);
    if (nSeat < 0 || info.nHands[nChair][0] == -1)
      continue;
    if (m_cardBoard.SetHandIds(nSeat, info.nHands[nChair], CARD_SLOTS)) {
      m_cardBoard.SortHand(nSeat);
      m_cardBoard.SetFaceDown(nSeat, FALSE);
    }
  }
  Invalidate();
  if (info.nResultFlags & GAME_RESULT_OVER)
    m_resultDlg.ShowEndInfo(this, &info, sizeof info);
}

void CTableView::ResetForNextGame()
{
  CCardApp* pApp = App();
  if (pApp && pApp->IsPlaying())
    return;  // a new game began while the result was shown
  m_cardBoard.ResetPlayState();
  m_cardBoard.InitThrownLayout();
  m_cardBoard.InitHandLayout();
  if (CGameInfoBox* pBox = GetGameInfoBox()) {
    int nStake = pBox->GetSilverStake();
    pBox->Reset();
    if (nStake > 0)
      pBox->SetSilverStake(nStake);
    pBox->ClearStatus();
  }
  m_seatBoard.StopClock();
  m_seatBoard.ClearSeats();
  Invalidate();
  if (pApp && !pApp->IsLookOn())
    if (CWnd* pStart = GetDlgItem(IDC_START))
      pApp->ShowPaneForPlayer(pStart, TRUE);
}

void CTableView::MoveTurn(int nFromSeat, int nNextChair, BOOL bNextLeads)
{
  if (nFromSeat >= 0)
    m_seatBoard.EraseClock(nFromSeat);
  int nNext = CTableElement::ChairToSeat(nNextChair);
  if (nNext < 0)
    return;  // the game is over, or a chair without a seat
  m_seatBoard.StartClock(nNext);
  m_seatBoard.SetLeading(bNextLeads);
  if (bNextLeads)
    m_cardBoard.ClearGroupToBeat();
  m_cardBoard.ClearThrown(nNext);
  m_cardBoard.SetFollowUsed(FALSE);
}

void CTableView::OnCardsThrown(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  if (!r.has(0, sizeof(CardsThrownNotify))) {
    OskLogWrite("cards thrown: %d bytes, too short", nLength);
    return;
  }
  CardsThrownNotify n;
  r.bytes(&n, sizeof n);
  int nSeat = SeatOfChair("cards thrown", n.nChair);
  if (nSeat < 0)
    return;
  if (n.nCount < 0 || n.nCount > CARD_SLOTS || n.nCardsLeft < 0 || n.nCardsLeft > CARD_SLOTS) {
    OskLogWrite("cards thrown: count %d, %d left, refused", n.nCount, n.nCardsLeft);
    return;
  }
  for (int i = 0; i < n.nCount; i++) {
    if (n.nCards[i] < 0 || n.nCards[i] >= CARD_DECK_SIZE) {
      OskLogWrite("cards thrown: card id %d refused", n.nCards[i]);
      return;
    }
  }
  MoveTurn(nSeat, n.nNextChair, n.bNextLeads);
  m_cardBoard.SetGroupToBeat(n.nCards, n.nCount, n.nGroupType, nSeat);
  // What the thrower still holds.
  int rest[CARD_SLOTS];
  std::fill(rest, rest + CARD_SLOTS, -1);
  if (m_cardBoard.IsFaceUp(nSeat)) {
    int hand[CARD_SLOTS];
    int nHand = m_cardBoard.GetHand(nSeat, hand), k = 0;
    for (int i = 0; i < nHand; i++)
      if (std::find(n.nCards, n.nCards + n.nCount, hand[i]) == n.nCards + n.nCount)
        rest[k++] = hand[i];
  } else {
    std::fill(rest, rest + n.nCardsLeft, 0);
  }
  m_cardBoard.SetHand(nSeat, n.nCardsLeft, rest);
  if (n.nCardsLeft <= 10)
    m_cardBoard.SetHandSpacing(nSeat, FALSE);
  m_cardBoard.SortHand(nSeat);
  if (n.bWasLead)
    m_cardBoard.ClearOtherThrown(nSeat);
  int shown[CARD_SLOTS];
  std::copy(n.nCards, n.nCards + n.nCount, shown);
  std::fill(shown + n.nCount, shown + CARD_SLOTS, -1);
  m_cardBoard.ArrangeThrownGroup(nSeat, shown);
  m_cardBoard.SetThrown(nSeat, n.nCount, shown);
  Invalidate();
}

void CTableView::OnCardsPassed(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  if (!r.has(0, sizeof(CardsPassedNotify))) {
    OskLogWrite("cards passed: %d bytes, too short", nLength);
    return;
  }
  CardsPassedNotify n;
  r.bytes(&n, sizeof n);
  int nSeat = SeatOfChair("cards passed", n.nChair);
  if (nSeat < 0)
    return;
  MoveTurn(nSeat, n.nNextChair, n.bNextLeads);
  Invalidate();
}

void CTableView::OnPlayerStarted(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  r.seek(12);
  int nChair = r.i32();
  if (!r || SeatOfChair("player started", nChair) < 0)
    return;
  m_bReadyMarks = TRUE;
  m_seatBoard.MarkStarted(nChair);
  Invalidate();
}

// The four chair words from +20 of GN_SEAT_STATES and GN_SEAT_STATUS; FALSE (logged) when short.
static BOOL ReadChairWords(const char* pszWhat, const void* pData, int nLength, int* pnWords)
{
  plat::Reader r(pData, nLength);
  r.seek(20);
  for (int nChair = 0; nChair < 4; nChair++)
    pnWords[nChair] = r.i32();
  if (!r)
    OskLogWrite("%s: %d bytes, too short", pszWhat, nLength);
  return r.ok();
}

void CTableView::OnSeatStates(const void* pData, int nLength)
{
  int nWords[4];
  if (!ReadChairWords("seat states", pData, nLength, nWords))
    return;
  for (int nChair = 0; nChair < 4; nChair++)
    if (nWords[nChair] & SEAT_STATE_STARTED)
      m_seatBoard.MarkStarted(nChair);
  Invalidate();
}

void CTableView::OnSeatStatus(const void* pData, int nLength)
{
  int nWords[4];
  if (!ReadChairWords("seat status", pData, nLength, nWords))
    return;
  for (int nChair = 0; nChair < 4; nChair++)
    m_seatBoard.SetGain(CTableElement::ChairToSeat(nChair), nWords[nChair]);
  Invalidate();
}

void CTableView::OnTableReset()
{
  m_bReadyMarks = FALSE;
  Invalidate();
}

void CTableView::OnStartButton()
{
  CCardApp* pApp = App();
  if (!pApp || pApp->IsLookOn() || m_bSessionEnded)
    return;
  CString strError;
  int nResult = 0, nCarried = 0, nLimit = 0;
  if (!pApp->GetCardConnection().SendStartGame(strError, &nResult, &nCarried, &nLimit)) {
    OskLogWrite("start: result %d %s", nResult, (LPCTSTR)strError);
    return;
  }
  if (CWnd* pButton = GetDlgItem(IDC_START))
    pButton->ShowWindow(SW_HIDE);
  PlayerStartedNotify started = {};
  started.head.nUserID = pApp->GetUserId();
  started.head.nRoomID = pApp->GetRoomId();
  started.head.nTableNo = pApp->GetTableNo();
  started.head.nChair = pApp->GetChairNo();
  pApp->GetCardNotifyHandler().DispatchGameNotify(GN_PLAYER_STARTED, &started, sizeof started);
}

void CTableView::OnTimer(UINT nIDEvent)
{
  if (OnCommandTimer(nIDEvent))
    return;
  if (nIDEvent == TIMER_CLOCK) {
    if (m_seatBoard.IsClockRunning() && m_seatBoard.GetSeconds() > 0) {
      m_seatBoard.CountDown();
      m_seatBoard.RedrawClock();
    }
    return;
  }
  CGameTableView::OnTimer(nIDEvent);
}

void CTableView::OnLButtonDown(UINT nFlags, CPoint point)
{
  if (m_memberDlg.GetSafeHwnd() && m_memberDlg.IsWindowVisible())
    m_memberDlg.ShowWindow(SW_HIDE);
  CCardApp* pApp = App();
  if (pApp && !pApp->IsLookOn() && !IsDealing()) {
    CRect hand = m_cardBoard.GetHandRect(3);
    if (hand.PtInRect(point)) {
      int nSlot = m_cardBoard.HitTest(point.x - hand.left, point.y - hand.top);
      if (nSlot >= 0 && m_cardBoard.ClickSlot(nSlot, m_seatBoard.IsLeading()))
        m_cardBoard.RedrawSeat(3);
    }
  }
  CGameTableView::OnLButtonDown(nFlags, point);
}
