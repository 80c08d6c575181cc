/*
 * Takes the server's notices by code and passes them to the table, chat, player, advert and info
 * parts of the window. DispatchNotify leads into DispatchGameNotify, which hands codes it does not
 * know to the framework's handler. Views are looked up anew for each notice, and a missing one
 * just loses its share. Throws and passes that arrive while the table is dealing wait in m_queue,
 * and ReplayQueued has to be called afterwards to play them in the order they came.
 */
#include "game/CCardNotifyHandler.h"

#include <algorithm>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGameMsgBox.h"
#include "framework/CGamePlayerView.h"
#include "framework/GameLinks.h"
#include "game/CAdvertBetView.h"
#include "game/CCardApp.h"
#include "game/CCardConnection.h"
#include "game/CChatView.h"
#include "game/CGameInfoBox.h"
#include "game/CMainFrame.h"
#include "game/CTableView.h"
#include "game/protocol/CardCodes.h"
#include "game/protocol/CardRecords.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"

CCardNotifyHandler::CCardNotifyHandler() = default;

// Notices still waiting are dropped, not replayed.
CCardNotifyHandler::~CCardNotifyHandler() { m_queue.RemoveAll(); }

CChatView* CCardNotifyHandler::GetChat()
{
  CGameFrameWnd* pFrame = GetMainFrame();
  // A chat view of another class gives null here, just like a missing frame.
  return pFrame ? dynamic_cast<CChatView*>(pFrame->GetChatView()) : nullptr;
}

CTableView* CCardNotifyHandler::GetTable()
{
  CGameFrameWnd* pFrame = GetMainFrame();
  return pFrame ? dynamic_cast<CTableView*>(pFrame->GetTableView()) : nullptr;
}

CAdvertBetView* CCardNotifyHandler::GetAdvert()
{
  CMainFrame* pFrame = dynamic_cast<CMainFrame*>(GetMainFrame());
  CAdvertBetView* pAdvert = pFrame ? pFrame->GetAdvertView() : nullptr;
  // A pane whose window does not exist counts as missing, so callers may post to the result or use
  // its controls.
  return pAdvert && pAdvert->GetSafeHwnd() ? pAdvert : nullptr;
}

void CCardNotifyHandler::RefreshRanking()
{
  CGameApp* pApp = GetApp();
  CAdvertBetView* pAdvert = GetAdvert();
  // The link is picked by its text, so this string has to match the one on the page. Without an
  // advert address there is no page to refresh.
  if (pApp && pApp->m_szAdvertUrl[0] && pAdvert && pAdvert->GetWebCtrl().GetSafeHwnd())
    pAdvert->GetWebCtrl().ClickLink("刷新排名");
}

BOOL CCardNotifyHandler::DispatchNotify(int nCode, const void* pData, int nLength)
{
  return DispatchGameNotify(nCode, pData, nLength);
}

void CCardNotifyHandler::OnScores(const void* pData, int nLength) { CGameNotifyHandler::OnScores(pData, nLength); }

BOOL CCardNotifyHandler::DispatchGameNotify(int nCode, const void* pData, int nLength)
{
  CTableView* pTable = GetTable();
  switch (nCode) {
  case GN_PLAYER_STARTED:
    if (CChatView* pChat = GetChat())
      pChat->ShowPlayerStarted(pData, nLength);
    if (pTable)
      pTable->OnPlayerStarted(pData, nLength);
    return TRUE;
  case GN_GAME_START:
    OnGameStart(pData, nLength);
    return TRUE;
  case GN_GAME_END:
    if (!GetMainFrame())
      return TRUE;
    if (CGamePlayerView* pPlayers = GetMainFrame()->GetPlayerView())
      pPlayers->OnGameEnd(pData, nLength);
    {
      GameEndInfo info{};
      // A short notice still goes to the player view and the table with its real length, but the
      // info box and the advert pane get only a complete record.
      BOOL bWhole = pData && nLength >= (int)sizeof(GameEndInfo);
      if (bWhole) {
        std::memcpy(&info, pData, sizeof info);
        // The info box is filled before the table hears of the end, so the table's handler can
        // already find the result there.
        if (CGameInfoBox* pBox = GetGameInfoBox())
          pBox->SetEndInfo(info);
      }
      if (pTable)
        pTable->OnGameEnd(pData, nLength);
      if (CAdvertBetView* pAdvert = GetAdvert(); pAdvert && bWhole)
        pAdvert->AddBoutResult(info);
    }
    RefreshRanking();
    return TRUE;
  case GN_SEAT_STATUS:
    if (pTable)
      pTable->OnSeatStatus(pData, nLength);
    return TRUE;
  case GN_TABLE_RESET:
    if (pTable)
      pTable->OnTableReset();
    return TRUE;
  case GN_ADVERT_URL:
    OnAdvertUrl(pData, nLength);
    return TRUE;
  case GN_CARDS_THROWN:
  case GN_CARDS_PASSED: {
    // The queue is given the size of the record that belongs to the code, next to the length
    // received.
    int nLayout = nCode == GN_CARDS_THROWN ? (int)sizeof(CardsThrownNotify) : (int)sizeof(CardsPassedNotify);
    // Held back while dealing, so that no play is shown before the hands are dealt. Without a
    // table the notice is dropped.
    if (pTable && pTable->IsDealing())
      m_queue.Append(nCode, pData, nLength, nLayout);
    else if (pTable && nCode == GN_CARDS_THROWN)
      pTable->OnCardsThrown(pData, nLength);
    else if (pTable)
      pTable->OnCardsPassed(pData, nLength);
    return TRUE;
  }
  case GN_SEAT_STATES:
    if (pTable)
      pTable->OnSeatStates(pData, nLength);
    return TRUE;
  case GN_USER_ONLINE:
    OnUserOnline(pData, nLength);
    return TRUE;
  case GN_VOUCHER_GAIN:
    // The chat line is only for the own player's gain, while the table gets every voucher notice.
    OnVoucherGain(pData, nLength);
    if (pTable)
      pTable->StartVoucherAnimation(pData, nLength);
    return TRUE;
  case GN_SHOW_TABLE_BUTTON:
    if (pTable)
      pTable->ShowExchangeButton();
    return TRUE;
  case GN_ASK_LOOK_CARDS:
    OnAskLookCards(pData, nLength);
    return TRUE;
  case GN_LOOK_CARDS_ANSWER:
    if (CChatView* pChat = GetChat())
      pChat->ShowLookCardsPermission(pData, nLength);
    if (pTable)
      pTable->OnLookCardsAnswer(pData, nLength);
    return TRUE;
  case GN_REVEAL_CARDS:
    if (pTable)
      pTable->OnRevealCards(pData, nLength);
    return TRUE;
  case GN_SHOW_CARDS:
    if (pTable)
      pTable->OnShowCards(pData, nLength);
    return TRUE;
  default:
    // The class name is needed: a plain DispatchNotify call would come back through this method
    // and recurse without end.
    return CGameNotifyHandler::DispatchNotify(nCode, pData, nLength);
  }
}

void CCardNotifyHandler::OnGameStart(const void* pData, int nLength)
{
  CGameInfoBox* pBox = GetGameInfoBox();
  // Nothing else happens unless the info box accepts the data. The table's OnGameStart is given
  // none of it, so the box must be filled first.
  if (!pBox || !pBox->SetStartInfoData(pData, nLength))
    return;
  if (CChatView* pChat = GetChat())
    pChat->ShowRoundStart();
  if (CTableView* pTable = GetTable())
    pTable->OnGameStart();
  RefreshRanking();
  // Posted without waiting for a reply; for a watcher QuerySeatStates sends nothing.
  if (CCardApp* pApp = dynamic_cast<CCardApp*>(GetApp()))
    pApp->GetCardConnection().QuerySeatStates();
}

void CCardNotifyHandler::OnAskLookCards(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  AskLookCardsNotify n;
  CCardApp* pApp = dynamic_cast<CCardApp*>(GetApp());
  CGameFrameWnd* pFrame = GetMainFrame();
  // The record is read before the other tests, so n is used only when it arrived whole.
  if (!r.bytes(&n, sizeof n) || !pApp || !pFrame)
    return;
  // A player who rejects such requests, or who marked the asker unwelcome, sees nothing, and no
  // answer is sent from here.
  if (pApp->GetGameSettings().nRejectKanPaiAsk || pApp->IsUnwelcome(n.nUserID))
    return;
  if (CGamePlayerView* pPlayers = pFrame->GetPlayerView())
    pPlayers->ShowWatchRequest(n.nUserID);
}

void CCardNotifyHandler::OnRandomSeatGameData(const void* pData, int nLength) { OnGameStart(pData, nLength); }

// Hands a stored notice straight to the table without the dealing test, so it cannot be queued a
// second time. Only the two codes that DispatchGameNotify queues are handled.
void CCardNotifyHandler::ReplayNotify(int nCode, const OskMessage* pMessage)
{
  CTableView* pTable = GetTable();
  if (!pTable || !pMessage)
    return;
  if (nCode == GN_CARDS_THROWN)
    pTable->OnCardsThrown(pMessage->pData, pMessage->nDataLength);
  else if (nCode == GN_CARDS_PASSED)
    pTable->OnCardsPassed(pMessage->pData, pMessage->nDataLength);
}

void CCardNotifyHandler::ReplayQueued()
{
  while (OskMessage* pMessage = m_queue.Peek()) {
    // The second header word holds the notice code.
    ReplayNotify(pMessage->nHeader[1], pMessage);
    // The message is freed here, so PopFront may only unlink the entry and must not touch the
    // message.
    delete pMessage;
    m_queue.PopFront();
  }
}

void CCardNotifyHandler::OnVoucherGain(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  VoucherGainNotify n;
  if (!r.bytes(&n, sizeof n))
    return;
  CGameApp* pApp = GetApp();
  // Gains of other players are passed over without a line.
  if (!pApp || n.nUserID != pApp->GetUserId())
    return;
  char szLine[160];
  snprintf(szLine, sizeof szLine, " <z=ov系统通知> 恭喜您获得<c=255> %d <>张兑换券 \r\n", n.nVouchers);
  AppendChatText(szLine);
}

void CCardNotifyHandler::OnUserOnline(const void* pData, int nLength)
{
  plat::Reader r(pData, nLength);
  UserOnlineNotify n;
  if (!r.bytes(&n, sizeof n))
    return;
  CGameApp* pApp = GetApp();
  // The chair comes from the server and picks a seat name, so it is checked before use.
  if (!pApp || n.nChair < 0 || n.nChair > 3) {
    OskLogWrite("user online: chair %d refused", n.nChair);
    return;
  }
  char szLine[160];
  CString strName = pApp->GetSeatName(n.nChair);
  // Both texts take the same arguments in the same order; a change to one has to be made in the
  // other too.
  snprintf(szLine, sizeof szLine,
           n.bOffline ? "<c=%d>[系统]<>%s<c=%d>断线了!\r\n" : "<c=%d>[系统]<>%s<c=%d>上线了!\r\n", 255,
           (LPCTSTR)strName, 255);
  AppendChatText(szLine);
  CCardApp* pCardApp = dynamic_cast<CCardApp*>(pApp);
  // The server reports the own chair as offline although its notice got through, so the client
  // answers that it is online. Watchers do not, as the chair is not theirs to speak for.
  if (pCardApp && !pApp->IsLookOn() && n.nChair == pApp->GetChairNo() && n.bOffline)
    pCardApp->GetCardConnection().SendUserOnline();
}

void CCardNotifyHandler::OnAdvertUrl(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (!pApp)
    return;
  plat::Reader r(pData, nLength);
  // The address follows the first 32 bytes; a shorter notice leaves the stored one unchanged.
  if (!r.seek(32))
    return;
  r.text(std::min<size_t>(r.remaining(), sizeof pApp->m_szAdvertUrl), pApp->m_szAdvertUrl, sizeof pApp->m_szAdvertUrl);
  // The pane frees the copy; one that cannot reach it is freed here.
  CAdvertBetView* pAdvert = GetAdvert();
  // The posted message is handled later, when another notice may have overwritten m_szAdvertUrl,
  // so the pane gets its own copy.
  char* pszCopy = pAdvert ? strdup(pApp->m_szAdvertUrl) : nullptr;
  if (pszCopy && !pAdvert->PostMessage(WM_GAME_ADVERT_URL, (WPARAM)pszCopy, 0))
    free(pszCopy);
}

void CCardNotifyHandler::OnGameAborted(const void* pData, int nLength)
{
  // The framework's handling runs first and for every notice, even one the checks below refuse.
  CGameNotifyHandler::OnGameAborted(pData, nLength);
  plat::Reader r(pData, nLength);
  r.seek(4);
  int nChair = r.i32(), bForced = r.i32();
  r.seek(20);
  // Both are signed changes, and the text negates them: a silver change of -500 reads as 500
  // deducted.
  int nScore = r.i32(), nSilver = r.i32();
  CGameFrameWnd* pFrame = GetMainFrame();
  CGameApp* pApp = GetApp();
  // The reader is tested once for all four words, so a short notice ends here with no box shown.
  // Chairs up to 7 pass, a wider range than the 0 to 3 in OnUserOnline.
  if (!r || !pFrame || !pApp || nChair < 0 || nChair > 7)
    return;
  ::SetForegroundWindow(pFrame->GetSafeHwnd());
  // With the game broken off, the start button is disabled before the message appears.
  if (CTableView* pTable = GetTable())
    if (CWnd* pStart = pTable->GetDlgItem(IDC_START))
      pStart->EnableWindow(FALSE);
  char szText[256];
  CString strName = pApp->GetSeatDisplayName(nChair);
  // Negated wide: the server's most negative change has no positive int.
  if (bForced)
    snprintf(szText, sizeof szText, "%s 已经强行退出，游戏结束。(扣除%lld两,%lld分)", (LPCTSTR)strName,
             -(long long)nSilver, -(long long)nScore);
  else
    snprintf(szText, sizeof szText, "%s 已经离开，游戏结束。", (LPCTSTR)strName);
  // The box is modeless, so further notices can be handled while it is open.
  ShowCountdownBoxModeless(szText, "确定", "取消", 10, 65, 0, 0, FALSE, TRUE);
}

void CCardNotifyHandler::OnSessionEnd(const void* pData, int nLength)
{
  // The table is marked first, so whatever the framework's handler sets off already finds the
  // session ended.
  if (CTableView* pTable = GetTable())
    pTable->SetSessionEnded(TRUE);
  CGameNotifyHandler::OnSessionEnd(pData, nLength);
}
