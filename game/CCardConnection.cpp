/*
 * Packs the game's requests, sends them to the server and unpacks the replies. Every request ends
 * in Send, which records the result code and either hands the reply to its caller or frees it.
 * Post wraps Send for messages that want no reply, and AskOk for those that succeed only with
 * GR_RESULT_OK. Callers keep replies in a ReplyBlock, so each early return still frees them, and
 * test the reader before they use what it read. EnterGame also brings the table view and the
 * application into the state the server reports.
 */
#include "game/CCardConnection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/CGameApp.h"
#include "framework/FrameworkUtil.h"
#include "game/CGameInfoBox.h"
#include "game/CSeatBoard.h"
#include "logic/CPartnerTableLogic.h"
#include "net/OskLog.h"
#include "plat/reader.h"

namespace {
// Frees a reply block when it goes.
struct ReplyBlock {
  char* pData = nullptr;
  int nLength = 0;
  // Matches the malloc'ed reply and accepts the null left when none came. A block must not be
  // copied, since both copies would free the same pointer.
  ~ReplyBlock() { free(pData); }
};
}  // namespace

CCardConnection::CCardConnection() : CGameConnection(nullptr, 0, 0, 0) {}

CCardConnection::~CCardConnection() = default;

int CCardConnection::GetRequestTimeout(int code)
{
  return code == GR_THROW_CARDS ? THROW_TIMEOUT_SECONDS : CGameConnection::GetRequestTimeout(code);
}

void CCardConnection::GetErrorText(CString& text, int code) { CGameConnection::GetErrorText(text, code); }

// Without an application object the head is all zeros; callers are not told.
void CCardConnection::FillHead(RequestHead& head)
{
  CGameApp* pApp = GetApp();
  head.nUserID = pApp ? pApp->GetUserId() : 0;
  head.nRoomID = pApp ? pApp->GetRoomId() : 0;
  head.nTableNo = pApp ? pApp->GetTableNo() : 0;
  head.nChair = pApp ? pApp->GetChairNo() : 0;
}

BOOL CCardConnection::Send(CString& error, int code, void* body, int size, BOOL bWantReply, int* pnResult,
                           char** ppReply, int* pnLength)
{
  // nLength goes in as the size of the body and comes back as the length of the reply.
  int nLength = size, nResult = 0;
  char* pReply = nullptr;
  BOOL bOk = SendRequest(error, code, &nLength, body, &nResult, bWantReply ? &pReply : nullptr, bWantReply);
  // Stored for failed requests too, so GetLastResult never shows the result of an earlier one.
  m_nLastResult = nResult;
  if (pnResult)
    *pnResult = nResult;
  // A caller that passes ppReply owns the block from here on, even when the request failed.
  if (ppReply)
    *ppReply = pReply;
  else
    free(pReply);
  // Without a reply nLength may still hold the body's size, so 0 is reported instead.
  if (pnLength)
    *pnLength = pReply ? nLength : 0;
  return bOk;
}

BOOL CCardConnection::Post(int code, void* body, int size)
{
  CString error;
  return Send(error, code, body, size, FALSE, nullptr, nullptr, nullptr);
}

// The reply reaches the caller on FALSE as well, so it has to be freed either way.
BOOL CCardConnection::AskOk(int code, void* body, int size, char** ppReply, int* pnLength)
{
  CString error;
  int nResult = 0;
  return Send(error, code, body, size, TRUE, &nResult, ppReply, pnLength) && nResult == GR_RESULT_OK;
}

// A failed request, a reply under four bytes and a true value of 0 all give 0, so callers can't
// tell them apart.
int CCardConnection::AskValue(int code, void* body, int size)
{
  ReplyBlock reply;
  if (!AskOk(code, body, size, &reply.pData, &reply.nLength))
    return 0;
  plat::Reader r(reply.pData, reply.nLength);
  int nValue = r.i32();
  return r ? nValue : 0;
}

// TRUE means the server accepted the start. For the two silver results it returns FALSE but passes
// on the carried amount and the limit; pnResult is set in every case, so the caller can tell the
// reasons apart.
BOOL CCardConnection::SendStartGame(CString& error, int* pnResult, int* pnCarried, int* pnLimit)
{
  error.Empty();
  HeadRequest body = {};
  FillHead(body.head);
  ReplyBlock reply;
  int nResult = 0;
  BOOL bOk = Send(error, GR_START_GAME, &body, sizeof body, TRUE, &nResult, &reply.pData, &reply.nLength);
  if (pnResult)
    *pnResult = nResult;
  if (!bOk)
    return FALSE;
  if (nResult == GR_RESULT_OK)
    return TRUE;
  if (nResult == GR_RESULT_TOO_LITTLE_SILVER || nResult == GR_RESULT_TOO_MUCH_SILVER) {
    plat::Reader r(reply.pData, reply.nLength);
    // The two amounts follow the first 8 bytes, so the reply needs at least 16. A shorter one is
    // logged and leaves both outputs untouched.
    r.seek(8);
    int nCarried = r.i32(), nLimit = r.i32();
    if (r) {
      if (pnCarried)
        *pnCarried = nCarried;
      if (pnLimit)
        *pnLimit = nLimit;
    } else {
      OskLogWrite("start: the silver reply has %d bytes", reply.nLength);
    }
  }
  return FALSE;
}

// Sends the cards with their group type and returns TRUE only when the server accepts them. Ids
// are checked on the way out and on the way in.
BOOL CCardConnection::SendThrow(const int* pIDs, int* pCardsOut, int* pnOut1, int* pnOut2)
{
  ThrowCardsRequest body = {};
  FillHead(body.head);
  body.nTableNo = body.head.nTableNo;
  body.nSenderChair = body.head.nChair;
  body.nSenderUserID = body.head.nUserID;
  GetMachineId(body.szMachineId);
  int n = 0;
  // The bound is tested before the id, so a full list without a closing -1 is not read past its
  // end.
  while (n < THROW_CARDS_MAX && pIDs[n] != -1)
    n++;
  int list[CARD_HAND_SIZE];
  std::fill(list, list + CARD_HAND_SIZE, -1);
  for (int i = 0; i < n; i++) {
    // One bad id refuses the whole throw before anything is sent.
    if (pIDs[i] < 0 || pIDs[i] >= CARD_DECK_SIZE) {
      OskLogWrite("throw: card id %d refused", pIDs[i]);
      return FALSE;
    }
    list[i] = body.nCards[i] = pIDs[i];
  }
  {
    // The type is worked out over the full hand-sized list, padded with -1, and is remembered even
    // if the request then fails.
    CPartnerTableLogic logic;
    logic.SelectWildRule();
    CardGroup group = {};
    logic.ClassifyGroup(CARD_HAND_SIZE, list, &group);
    body.nGroupType = group.nType;
    m_nLastThrowType = group.nType;
  }
  body.nCount = n;
  CString error;
  ReplyBlock reply;
  int nResult = 0;
  // Only the used ids travel: five cards make the fixed head plus 20 bytes.
  if (!Send(error, GR_THROW_CARDS, &body, THROW_REQUEST_HEAD_SIZE + 4 * n, TRUE, &nResult, &reply.pData,
            &reply.nLength))
    return FALSE;
  plat::Reader r(reply.pData, reply.nLength);
  if (nResult == GR_RESULT_OK) {
    int nOut1 = r.i32(), nOut2 = r.i32();
    if (!r)
      return FALSE;
    if (pnOut1)
      *pnOut1 = nOut1;
    if (pnOut2)
      *pnOut2 = nOut2;
    return TRUE;
  }
  if (nResult == GR_RESULT_THROW_RESELECT && pCardsOut) {
    // The count stands at byte 16 with the ids behind it, so a reselect of three cards needs 20 +
    // 12 = 32 bytes.
    r.seek(16);
    int nCount = r.i32();
    // The count sizes the loop that fills ids, so it must be checked before the first id is read.
    if (!r || nCount < 0 || nCount > CARD_HAND_SIZE) {
      OskLogWrite("throw: reselect count %d refused", nCount);
      return FALSE;
    }
    int ids[CARD_HAND_SIZE];
    for (int i = 0; i < nCount; i++)
      ids[i] = r.i32();
    if (!r) {
      OskLogWrite("throw: reselect reply of %d bytes holds fewer than %d ids", reply.nLength, nCount);
      return FALSE;
    }
    for (int i = 0; i < nCount; i++) {
      if (ids[i] < 0 || ids[i] >= CARD_DECK_SIZE) {
        OskLogWrite("throw: reselect card id %d refused", ids[i]);
        return FALSE;
      }
    }
    // Written only after count, length and ids have all passed; a refused reply leaves the
    // caller's array as it was.
    std::fill(pCardsOut, pCardsOut + CARD_HAND_SIZE, -1);
    std::copy(ids, ids + nCount, pCardsOut);
  }
  // A reselect also returns FALSE, because the cards were not accepted; GetLastResult tells it
  // from other failures.
  return FALSE;
}

BOOL CCardConnection::SendPass(int* pnOut1, int* pnOut2)
{
  PassCardsRequest body = {};
  FillHead(body.head);
  body.nTableNo = body.head.nTableNo;
  body.nSenderChair = body.head.nChair;
  body.nSenderUserID = body.head.nUserID;
  GetMachineId(body.szMachineId);
  ReplyBlock reply;
  if (!AskOk(GR_PASS_CARDS, &body, sizeof body, &reply.pData, &reply.nLength))
    return FALSE;
  plat::Reader r(reply.pData, reply.nLength);
  int nOut1 = r.i32(), nOut2 = r.i32();
  // Both words must be present before either output is written.
  if (!r)
    return FALSE;
  if (pnOut1)
    *pnOut1 = nOut1;
  if (pnOut2)
    *pnOut2 = nOut2;
  return TRUE;
}

// Reports another chair's time-out: the head names the chair that ran out of time, while the
// sender fields name the own player. No reply is wanted, so TRUE says nothing about how the server
// took it.
BOOL CCardConnection::SendTimeout(int code, int nChair, int nSize)
{
  CGameApp* pApp = GetApp();
  UserRecord* pSeat = pApp ? pApp->GetSeatRecord(nChair) : nullptr;
  if (!pApp || !pSeat || nChair < 0 || nChair > 3) {
    OskLogWrite("time-out play: chair %d refused", nChair);
    return FALSE;
  }
  ThrowCardsRequest body = {};
  body.head.nUserID = pSeat->nUserID;
  body.head.nRoomID = pApp->GetRoomId();
  body.head.nTableNo = pApp->GetTableNo();
  body.head.nChair = nChair;
  body.bTimedOut = 1;
  body.nTableNo = pApp->GetTableNo();
  body.nSenderChair = pApp->GetChairNo();
  body.nSenderUserID = pApp->GetUserId();
  GetMachineId(body.szMachineId);
  return Post(code, &body, nSize);
}

BOOL CCardConnection::SendTimeoutThrow(int nChair)
{
  // Stops at the fixed head: nCount is 0 and no card ids follow.
  return SendTimeout(GR_THROW_CARDS, nChair, THROW_REQUEST_HEAD_SIZE);
}

BOOL CCardConnection::SendTimeoutPass(int nChair)
{
  // The body is built as a ThrowCardsRequest and cut to the pass size, so both records must keep
  // the same leading fields.
  return SendTimeout(GR_PASS_CARDS, nChair, (int)sizeof(PassCardsRequest));
}

BOOL CCardConnection::SendUserOnline()
{
  UserOnlineRequest body = {};
  FillHead(body.head);
  return Post(GR_USER_ONLINE, &body, sizeof body);
}

BOOL CCardConnection::SendAskLookCards()
{
  HeadRequest body = {};
  FillHead(body.head);
  return Post(GR_ASK_LOOK_CARDS, &body, sizeof body);
}

BOOL CCardConnection::SendAllowLookCards(int nWatcherUserID, BOOL bAllow)
{
  AllowLookCardsRequest body = {};
  FillHead(body.head);
  body.nWatcherUserID = nWatcherUserID;
  body.bAllow = bAllow ? 1 : 0;
  return Post(GR_ALLOW_LOOK_CARDS, &body, sizeof body);
}

BOOL CCardConnection::RequestTableInfo()
{
  HeadRequest body = {};
  FillHead(body.head);
  ReplyBlock reply;
  if (!AskOk(GR_GET_TABLE_INFO, &body, sizeof body, &reply.pData, &reply.nLength))
    return FALSE;
  CGameInfoBox* pBox = GetGameInfoBox();
  return pBox && pBox->SetTableInfoData(reply.pData, reply.nLength);
}

BOOL CCardConnection::QuerySeatStates()
{
  CGameApp* pApp = GetApp();
  // Watchers do not ask.
  if (!pApp || pApp->IsLookOn())
    return FALSE;
  // Goes out as a bare RequestHead, not as the HeadRequest the other simple requests use.
  RequestHead body = {};
  FillHead(body);
  return Post(GR_QUERY_SEAT_STATES, &body, sizeof body);
}

int CCardConnection::QueryDailySilver()
{
  HeadRequest body = {};
  FillHead(body.head);
  return AskValue(GR_QUERY_DAILY_SILVER, &body, sizeof body);
}

int CCardConnection::QueryWelfare(int nActivityID)
{
  QueryWelfareRequest body = {};
  FillHead(body.head);
  body.nActivityID = nActivityID;
  return AskValue(GR_QUERY_WELFARE, &body, sizeof body);
}

BOOL CCardConnection::EnterGame(CString& error)
{
  CGameApp* pApp = GetApp();
  EnterGameRequest body = {};
  FillPlayerInfoEx(&body.ex);
  FillPlayerInfo(&body.info);
  if (!pApp || body.ex.nUserID == 0) {
    error = "对象不存在。";
    return FALSE;
  }
  // Only random-seat rooms send the whole record; elsewhere it ends at ENTER_GAME_SHORT_SIZE.
  int nSize = pApp->IsRandomSeatRoom() ? (int)sizeof body : ENTER_GAME_SHORT_SIZE;
  ReplyBlock reply;
  int nResult = 0;
  if (!Send(error, GR_ENTER_GAME, &body, nSize, TRUE, &nResult, &reply.pData, &reply.nLength))
    return FALSE;

  CTableHost* pView = CTableElement::GetTableView();
  // Done for any result once the exchange itself has worked, including a refused entry.
  if (pView)
    pView->HideSeatButtons();
  switch (nResult) {
  case GR_RESULT_ENTER_OK:
    if (pView)
      pView->InitIdleSeconds();
    // Data with this result means a game is running. The flag still stays FALSE for a watcher, who
    // has no part in it.
    if (reply.nLength > 0) {
      pApp->SetGameInProgress(!pApp->IsLookOn());
      CopyToGameBuffer(reinterpret_cast<const BYTE*>(reply.pData), reply.nLength);
    } else {
      pApp->SetGameInProgress(FALSE);
    }
    return TRUE;
  case GR_RESULT_ENTER_OK_DATA:
    pApp->OnEnterGameData(reply.pData, reply.nLength);
    return TRUE;
  case GR_RESULT_ENTER_OK_STARTED: {
    if (pView)
      pView->InitIdleSeconds();
    pApp->SetGameInProgress(FALSE);
    plat::Reader r(reply.pData, reply.nLength);
    // One state word per chair starts at byte 20, so all four need a reply of 36 bytes.
    r.seek(20);
    for (int nChair = 0; nChair < 4; nChair++) {
      int nWord = r.i32();
      // A short reply ends the marking but not the entry, which still returns TRUE.
      if (!r) {
        OskLogWrite("enter: the started reply has %d bytes", reply.nLength);
        break;
      }
      if ((nWord & SEAT_STATE_STARTED) && pView && pView->GetSeatBoard()) {
        pView->GetSeatBoard()->MarkStarted(nChair);
        pView->SetReadyMarks();
      }
    }
    if (CWnd* pWnd = pView ? pView->GetTableWnd() : nullptr) {
      pWnd->Invalidate();
      pWnd->UpdateWindow();
    }
    return TRUE;
  }
  default:
    return FALSE;
  }
}
