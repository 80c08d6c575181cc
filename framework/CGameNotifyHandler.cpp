/*
 * Turns a notification code and its raw body into changes of the application's user records and
 * calls to the table, player and chat panes. DispatchNotify finds the code in kHandlers, checks
 * the body's length against the entry and calls the handler through a member pointer. Where the
 * application stores new data, it does so before the panes are told, and a leaving user's record
 * is cleared only after its last reader. Panes are reached through the main frame at each use, and
 * one that does not exist is skipped. The table-end and session-end codes show a countdown box
 * instead of calling panes.
 */
#include "framework/CGameNotifyHandler.h"

#include <cstddef>
#include <cstring>

#include "afx/afxwin.h"
#include "framework/CGameApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGameConnection.h"
#include "framework/CGameFrameWnd.h"
#include "framework/CGamePlayerView.h"
#include "framework/CGameTableView.h"
#include "framework/FrameworkUtil.h"
#include "framework/protocol/GameCodes.h"
#include "framework/protocol/HallBlocks.h"
#include "framework/protocol/NotifyBodies.h"
#include "framework/protocol/RequestBodies.h"
#include "net/OskLog.h"
#include "plat/image_draw_cache.h"
#include "plat/reader.h"

namespace {

// The boxes that end the client's stay at the table.
#define NOTIFY_BOX_ICON 65

// One known code, its handler and its length check. FindHandler takes the first entry whose code
// matches, so a second entry for the same code would never be reached.
struct HandlerEntry {
  int nCode;
  // A pointer to a virtual member function: the call in DispatchNotify runs a derived class's
  // override although the table names the base class.
  CGameNotifyHandler::Handler pHandler;
  // With 0, a body of any length from 0 up passes and its pointer may be null, so the handler or
  // the pane behind it must check the body itself. With 12, a body of 11 bytes is dropped before
  // the handler runs.
  int nMinLength;
};

using H = CGameNotifyHandler;

// "Whole" bodies go to the panes as they came (0); the others must hold the
// record their handler reads.
const HandlerEntry kHandlers[] = {
    {GN_SCORES, &H::OnScores, int(sizeof(ScoresNotifyHead))},
    {GN_GAME_ABORTED, &H::OnGameAborted, 0},
    {GN_CHAT, &H::OnChat, 0},
    {GN_ROOM_TEXT, &H::OnRoomText, 0},
    {GN_CALL_PLAYER, &H::OnCallPlayer, int(offsetof(CallPlayerRequest, nTargetUserID) + 4)},
    {GN_HALL_FORWARD, &H::OnHallForward, 4},
    {GN_LOOKON_LEFT, &H::OnLookOnLeft, 4},
    {GN_END_NO_SILVER, &H::OnEndNoSilver, 4},
    {GN_END_NO_SCORE, &H::OnEndNoScore, 4},
    {GN_END_SCORE_LIMIT, &H::OnEndScoreLimit, 4},
    {GN_END_USER_BOUT_LIMIT, &H::OnEndUserBoutLimit, int(sizeof(TableEndNotify))},
    {GN_END_TABLE_BOUT_LIMIT, &H::OnEndTableBoutLimit, int(offsetof(TableEndNotify, nTableBoutLimit) + 4)},
    {GN_END_TIME_LIMIT, &H::OnEndTimeLimit, 12},
    {GN_END_TEXT, &H::OnEndText, int(offsetof(TableEndNotify, nTableBoutLimit))},
    {GN_SESSION_END, &H::OnSessionEnd, int(offsetof(SessionEndNotify, szText))},
    {GN_SILVER_CHANGED, &H::OnSilverChanged, int(offsetof(SilverChangedNotify, nKind) + 4)},
    {GN_TABLE_CHANGED, &H::OnTableChanged, int(sizeof(TableChangedNotifyHead))},
    {GN_MEMBER_SKILL, &H::OnMemberSkill, 0},
    {GN_NAMES_CHANGED, &H::OnNamesChanged, int(8 * sizeof(NameEntry))},
    {GN_ASSET_GAIN, &H::OnAssetGain, 0},
    {GN_ASSET_SET, &H::OnAssetSet, 0},
    {GN_GAME_RESULT, &H::OnGameResult, 0},
    {GN_TABLE_EVENT, &H::OnTableEvent, 0},
    {GN_CLOTHING_CHANGED, &H::OnClothingChanged, 0},
    {GN_MEMBER_CHANGED, &H::OnMemberChanged, 0},
    {GN_LOTTERY_STATE, &H::OnLotteryState, 0},
    {GN_LOTTERY_STATE2, &H::OnLotteryState2, 0},
    {GN_LOTTERY_RESULT, &H::OnLotteryResult, 0},
    {GN_LOTTERY_BROADCAST, &H::OnLotteryBroadcast, 0},
    {GN_SERVER_TEXT, &H::OnServerText, 0},
    {GN_PLAYER_ENTERED, &H::OnPlayerEntered, int(sizeof(PlayerInfo))},
    {GN_PLAYER_LEFT, &H::OnPlayerLeft, int(sizeof(PlayerLeftNotify))},
    {GN_RANDOM_SEAT, &H::OnRandomSeat, int(sizeof(RandomSeatNotifyHead))},
};

// nExtraHeight adds to the box's height for longer texts; only the time-limit notice passes one.
void ShowBox(const CString& strText, int nSeconds, int nExtraHeight = 0)
{
  if (!AfxGetMainWnd())
    return;
  ShowCountdownBoxModeless(strText, "确定", "取消", nSeconds, NOTIFY_BOX_ICON, nExtraHeight, 0, FALSE, FALSE);
}

// A text field from the offset to the end of the body (at most 255 bytes).
CString TextAt(const void* pData, int nLength, size_t nOffset)
{
  // The text is read with the count of bytes left in the body, so the read cannot run past its
  // end. If seek refuses the offset, the string stays empty because the buffer was terminated
  // first.
  plat::Reader in(pData, size_t(nLength));
  char szText[256];
  szText[0] = 0;
  if (in.seek(nOffset))
    in.text(in.remaining(), szText, sizeof(szText));
  return szText;
}

// Chairs run from 0 to 3; -1 and 4 are both refused. The numbers come from the server, so handlers
// test them here before they use them to reach a seat record.
bool ValidChair(int nChair) { return nChair >= 0 && nChair < 4; }

}  // namespace

CGameNotifyHandler::~CGameNotifyHandler() = default;

// Searches the table from the top. Either output pointer may be null when the caller wants only
// the other value or just the answer; on FALSE neither output is written.
BOOL CGameNotifyHandler::FindHandler(int nCode, Handler* pHandler, int* pnMinLength)
{
  for (const HandlerEntry& e : kHandlers) {
    if (e.nCode == nCode) {
      if (pHandler)
        *pHandler = e.pHandler;
      if (pnMinLength)
        *pnMinLength = e.nMinLength;
      return TRUE;
    }
  }
  return FALSE;
}

// Returns FALSE only for a code missing from the table, so the caller can still treat it in its
// own way. A dropped body gives TRUE as well: the code is known, and nobody else should try to
// read the damaged body.
BOOL CGameNotifyHandler::DispatchNotify(int nCode, const void* pData, int nLength)
{
  Handler pHandler = nullptr;
  int nMinLength = 0;
  if (!FindHandler(nCode, &pHandler, &nMinLength))
    return FALSE;
  // With a minimum of 0 this still refuses a negative length, which would become a huge size in
  // the readers. The null test applies only where a handler is promised bytes to read.
  if (nLength < nMinLength || (nMinLength > 0 && !pData)) {
    OskLogWrite("notification %d: %d bytes, shorter than its %d, dropped", nCode, nLength, nMinLength);
    return TRUE;
  }
  (this->*pHandler)(pData, nLength);
  return TRUE;
}

// The cast gives NULL both when there is no main window and when it is of another class, so
// callers need one test for the two cases.
CGameFrameWnd* CGameNotifyHandler::GetMainFrame() { return dynamic_cast<CGameFrameWnd*>(AfxGetMainWnd()); }

CGameApp* CGameNotifyHandler::GetApp() { return GetGameApp(); }

namespace {

// NULL when the frame or its pane is missing. Handlers ask again at each use and keep no pane
// pointer beyond the call they make with it.
CGameTableView* TableOf(CGameNotifyHandler* pHandler)
{
  CGameFrameWnd* pFrame = pHandler->GetMainFrame();
  return pFrame ? pFrame->GetTableView() : nullptr;
}

CGameChatView* ChatOf(CGameNotifyHandler* pHandler)
{
  CGameFrameWnd* pFrame = pHandler->GetMainFrame();
  return pFrame ? pFrame->GetChatView() : nullptr;
}

CGamePlayerView* PlayersOf(CGameNotifyHandler* pHandler)
{
  CGameFrameWnd* pFrame = pHandler->GetMainFrame();
  return pFrame ? pFrame->GetPlayerView() : nullptr;
}

// The table, player and chat panes in this order, each that the frame has, with the whole body.
void TablePlayersChat(CGameNotifyHandler* pHandler, void (CGameTableView::*pTableOp)(const void*, int),
                      void (CGamePlayerView::*pPlayersOp)(const void*, int),
                      void (CGameChatView::*pChatOp)(const void*, int), const void* pData, int nLength)
{
  if (CGameTableView* pTable = TableOf(pHandler))
    (pTable->*pTableOp)(pData, nLength);
  if (CGamePlayerView* pPlayers = PlayersOf(pHandler))
    (pPlayers->*pPlayersOp)(pData, nLength);
  if (CGameChatView* pChat = ChatOf(pHandler))
    (pChat->*pChatOp)(pData, nLength);
}

}  // namespace

void CGameNotifyHandler::OnServerText(const void* pData, int nLength)
{
  TablePlayersChat(this, &CGameTableView::OnServerText, &CGamePlayerView::OnServerText, &CGameChatView::OnServerText,
                   pData, nLength);
}

// The chat pane shows a call to whoever it is meant for; the sound is played only when the
// target's ID is this client's own user.
void CGameNotifyHandler::OnCallPlayer(const void* pData, int nLength)
{
  plat::Reader in(pData, size_t(nLength));
  int nCalled = in.i32_at(offsetof(CallPlayerRequest, nTargetUserID));
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnCallPlayer(pData, nLength);
  CGameApp* pApp = GetApp();
  if (in && pApp && nCalled == pApp->GetUserId())
    pApp->PlaySoundById(SOUND_CALL_PLAYER, 1);
}

void CGameNotifyHandler::OnChat(const void* pData, int nLength)
{
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnChatText(pData, nLength);
}

void CGameNotifyHandler::OnGameAborted(const void*, int)
{
  // The frame's flag, the table and the wait text are reset first, and the connection is closed
  // last.
  if (CGameFrameWnd* pFrame = GetMainFrame())
    pFrame->ClearMayClose();
  if (CGameTableView* pTable = TableOf(this))
    pTable->ClearTable();
  ShowWaitText("", FALSE);
  if (CGameApp* pApp = GetApp())
    pApp->CloseConnection();
}

// Takes a player off the table. All panes get the still filled record, since they need it to tell
// who left; it is zeroed only at the very end. While a game is being played the notification is
// ignored.
void CGameNotifyHandler::OnPlayerLeft(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (!pApp || pApp->IsPlaying())
    return;
  PlayerLeftNotify left{};
  plat::Reader in(pData, size_t(nLength));
  if (!in.record(left))
    return;
  UserRecord* pRecord = pApp->FindUserRecord(left.nUserID);
  // The record must still be at the table and chair the notification names. If user 7 now sits in
  // chair 2 and the body says chair 1, the notification no longer fits and nothing is removed.
  if (!pRecord || !ValidChair(left.nChair) || pRecord->nTableNo != left.nTableNo || pRecord->nChair != left.nChair)
    return;
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnPlayerLeaveTable(pRecord);
  // RemovePlayerRow deletes only the row. RemoveUser would also zero the record, which the table
  // pane and the box below still need.
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->RemovePlayerRow(pRecord);
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnPlayerLeaveTable(pRecord);
  // A looker-on has nothing left to watch once the player in the watched chair has gone. The name
  // has to be fetched here, before the record is cleared.
  if (pApp->IsLookOn() && pApp->GetChairNo() == left.nChair) {
    CString strText;
    strText.Format("%s 已经离开，旁观结束。", (LPCTSTR)pApp->GetSeatDisplayName(left.nChair));
    ShowBox(strText, 30);
  }
  memset(pRecord, 0, sizeof(*pRecord));
}

// Puts a new player into the seat record of their chair and then tells the panes, which read
// everything from that record. Like a departure, it is ignored during play.
void CGameNotifyHandler::OnPlayerEntered(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (!pApp || pApp->IsPlaying())
    return;
  PlayerInfo info{};
  plat::Reader in(pData, size_t(nLength));
  if (!in.record(info))
    return;
  UserRecord* pSeat = ValidChair(info.nChair) ? pApp->GetSeatRecord(info.nChair) : nullptr;
  if (!pSeat) {
    OskLogWrite("player entered: chair %d ignored", info.nChair);
    return;
  }
  // Clears what the chair's previous user left behind, so a field that the copy does not set
  // cannot keep an old value.
  memset(pSeat, 0, sizeof(*pSeat));
  pApp->CopyPlayerInfoToUserRecord(pSeat, &info);
  // The player pane asks for this portrait's image index when it adds the row, so the portrait is
  // loaded before the panes are told.
  pApp->LoadPortrait(pSeat->nPortrait);
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnPlayerEnterTable(pSeat);
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->AddUser(pSeat);
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnPlayerEnterTable(pSeat);
}

void CGameNotifyHandler::OnLookOnLeft(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  plat::Reader in(pData, size_t(nLength));
  // A failed read makes the reader test false, which keeps the loop below from running at all.
  int nUserID = in.i32();
  // Only a looker-on's record: a seat is never freed by this notification.
  UserRecord* pRecord = nullptr;
  // ID 0 is excluded because a free slot is all zeros and would match it. The loop stops at the
  // first record found.
  for (int i = 0; pApp && in && nUserID != 0 && !pRecord && i < MAX_LOOKON_COUNT; i++)
    if (pApp->GetLookOnRecord(i)->nUserID == nUserID)
      pRecord = pApp->GetLookOnRecord(i);
  if (!pRecord)
    return;
  // The chat pane comes first because RemoveUser zeroes the record, and the name would be gone by
  // then.
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnLookerOnLeave(pRecord);
  // The player pane frees the record's slot; without one it is freed here, so it is not lost.
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->RemoveUser(pRecord);
  else
    memset(pRecord, 0, sizeof(*pRecord));
}

// Passes the first word of the body on to the hall window, together with the main window's handle.
// The message is posted, so the handler does not wait for the hall.
void CGameNotifyHandler::OnHallForward(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  plat::Reader in(pData, size_t(nLength));
  int nWord = in.i32();
  if (!pApp || !in)
    return;
  CWnd* pMain = AfxGetMainWnd();
  ::PostMessage(pApp->GetHallWnd(), WM_HALL_FORWARD_NOTIFY, WPARAM(pMain ? pMain->GetSafeHwnd() : NULL), LPARAM(nWord));
}

// The seats are stored and their portraits loaded before the panes are told, because the panes get
// no body and rebuild from the seat records. The bytes after the seat records go to
// OnRandomSeatGameData last, when the panes already show the new seats.
void CGameNotifyHandler::OnRandomSeat(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (!pApp)
    return;
  pApp->OnRandomSeatData(pData, nLength);
  pApp->LoadPortraits();
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnRandomSeat();
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->OnRandomSeat();
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnRandomSeat();
  plat::Reader in(pData, size_t(nLength));
  int n = in.i32_at(offsetof(RandomSeatNotifyHead, nCount));
  // With a count of 3 the game's data starts at the head plus three PlayerInfo records. A negative
  // count is taken as 0 for this sum only; the test below then refuses it, along with a count
  // above MAX_SEAT_COUNT or an offset past the end.
  size_t nOffset = sizeof(RandomSeatNotifyHead) + size_t(n < 0 ? 0 : n) * sizeof(PlayerInfo);
  if (in && n >= 0 && n <= MAX_SEAT_COUNT && nOffset <= size_t(nLength))
    OnRandomSeatGameData(static_cast<const BYTE*>(pData) + nOffset, nLength - int(nOffset));
}

// A hook for the derived game; the base class has no use for the data. The length may be 0 when
// the body ends right after the seat records.
void CGameNotifyHandler::OnRandomSeatGameData(const void*, int) {}

void CGameNotifyHandler::OnScores(const void* pData, int nLength)
{
  // Must come before the player pane: the pane takes only the user IDs from the body and reads the
  // new scores from the application's records.
  if (CGameApp* pApp = GetApp())
    pApp->ApplyScores(pData, nLength);
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->OnScores(pData, nLength);
  // Once a game: what the process holds, so that a long run shows whether anything piles up.
  // Pictures' draw caches grow until every picture was drawn once, so they are told apart.
  OskLogWrite("resources: %lu user objects, %lu GDI objects, %lu of them pictures' draw caches",
              (unsigned long)GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS),
              (unsigned long)GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
              (unsigned long)plat::image_draw_cache_count());
}

// The body starts with the user's ID. pszFormat must hold exactly one %s, which receives that
// user's name.
void CGameNotifyHandler::ShowUserEndBox(const char* pszFormat, const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  plat::Reader in(pData, size_t(nLength));
  int nUserID = in.i32();
  if (!pApp || !in)
    return;
  CString strText;
  strText.Format(pszFormat, (LPCTSTR)pApp->GetUserName(nUserID));
  ShowBox(strText, 30);
}

void CGameNotifyHandler::OnEndNoSilver(const void* pData, int nLength)
{
  ShowUserEndBox("%s的银子不够了，这一桌游戏结束。", pData, nLength);
}

void CGameNotifyHandler::OnEndNoScore(const void* pData, int nLength)
{
  ShowUserEndBox("%s的积分不够了，这一桌游戏结束。", pData, nLength);
}

void CGameNotifyHandler::OnEndScoreLimit(const void* pData, int nLength)
{
  ShowUserEndBox("%s的积分超出限制，这一桌游戏结束。", pData, nLength);
}

// Needs the user's ID and their limit, so the whole record is read; the table requires its full
// size.
void CGameNotifyHandler::OnEndUserBoutLimit(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  TableEndNotify end{};
  plat::Reader in(pData, size_t(nLength));
  if (!pApp || !in.record(end))
    return;
  CString strText;
  strText.Format("%s的总局数超出限制(%d局)，这一桌游戏结束。", (LPCTSTR)pApp->GetUserName(end.nUserID),
                 end.nUserBoutLimit);
  ShowBox(strText, 30);
}

void CGameNotifyHandler::OnEndTableBoutLimit(const void* pData, int nLength)
{
  plat::Reader in(pData, size_t(nLength));
  // Only this one field is read, so the body may end right after it and need not hold a whole
  // TableEndNotify.
  int nLimit = in.i32_at(offsetof(TableEndNotify, nTableBoutLimit));
  if (!in)
    return;
  CString strText;
  strText.Format("这一桌的局数超出限制(%d局)，游戏结束。", nLimit);
  ShowBox(strText, 30);
}

void CGameNotifyHandler::OnEndTimeLimit(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (!pApp)
    return;
  int nPeriods = 0;
  CString strText = pApp->FormatEndTimeLimitText(pData, nLength, &nPeriods);
  // The box grows by 12 scaled units for each period the application put into the text: 3 periods
  // at normal scaling add 36.
  ShowBox(strText, 60, nPeriods * ScaleDpiY(12));
}

// For this code the text takes the place of the record's fields from nTableBoutLimit on and runs
// to the end of the body.
void CGameNotifyHandler::OnEndText(const void* pData, int nLength)
{
  ShowBox(TextAt(pData, nLength, offsetof(TableEndNotify, nTableBoutLimit)), 60);
}

// Disconnects first, so the connection is already down while the box is on the screen.
void CGameNotifyHandler::OnSessionEnd(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (pApp && pApp->GetConnection())
    pApp->GetConnection()->Disconnect();
  CString strText = TextAt(pData, nLength, offsetof(SessionEndNotify, szText));
  // The text is "message|link", split at the first bar: "Done|abc" gives the message "Done" and
  // the link "abc". Without a bar the whole text is the link and the message stays empty.
  CString strMessage, strLink = strText;
  int nBar = strText.Find('|');
  if (nBar >= 0) {
    strMessage = strText.Left(nBar);
    strLink = strText.Mid(nBar + 1);
  }
  if (AfxGetMainWnd())
    ShowCountdownLinkBox(strMessage, "查看成绩", "退出", strLink, FALSE, 60, NOTIFY_BOX_ICON, 0, 0, FALSE);
}

void CGameNotifyHandler::OnSilverChanged(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  plat::Reader in(pData, size_t(nLength));
  int nChair = in.i32_at(offsetof(SilverChangedNotify, nChair));
  int nMarker = in.i32_at(offsetof(SilverChangedNotify, nKind));
  // A zero marker means there is nothing to show. The chair is checked before the seat lookup, and
  // an empty seat, with user ID 0, ends the handler too.
  if (!pApp || !in || nMarker == 0 || !ValidChair(nChair))
    return;
  UserRecord* pSeat = pApp->GetSeatRecord(nChair);
  if (!pSeat || pSeat->nUserID == 0)
    return;
  // The player pane goes first because it also stores the new amount in the seat record; the
  // application is not called for this code.
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->OnSilverChange(pData, nLength);
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnSilverChange(pData, nLength);
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnSilverChange(pData, nLength);
}

void CGameNotifyHandler::OnClothingChanged(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  // The application decides whether the change concerns this table; when it returns FALSE no pane
  // hears of it.
  if (!pApp || !pApp->OnClothingChanged(pData, nLength))
    return;
  TablePlayersChat(this, &CGameTableView::OnNewClothes, &CGamePlayerView::OnNewClothes, &CGameChatView::OnNewClothes,
                   pData, nLength);
}

void CGameNotifyHandler::OnMemberChanged(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (!pApp || !pApp->OnMemberChanged(pData, nLength))
    return;
  TablePlayersChat(this, &CGameTableView::OnMemberChange, &CGamePlayerView::OnMemberChange,
                   &CGameChatView::OnMemberChange, pData, nLength);
}

// Ignored during play. The application takes over the new seats and portraits before any pane is
// told, since the player pane rebuilds its rows from the seat records alone.
void CGameNotifyHandler::OnTableChanged(const void* pData, int nLength)
{
  CGameApp* pApp = GetApp();
  if (!pApp || pApp->IsPlaying())
    return;
  pApp->OnTableChangedData(pData, nLength);
  pApp->LoadPortraits();
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnTableChanged(pData, nLength);
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnTableChanged(pData, nLength);
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->OnTableChanged(pData, nLength);
}

void CGameNotifyHandler::OnMemberSkill(const void* pData, int nLength)
{
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnMemberSkill(pData, nLength);
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnMemberSkill(pData, nLength);
}

// The panes get no body: they have to take the new names from the application, which is why it is
// updated first.
void CGameNotifyHandler::OnNamesChanged(const void* pData, int nLength)
{
  if (CGameApp* pApp = GetApp())
    pApp->OnNamesChanged(pData, nLength);
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnNamesChanged();
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnNamesChanged();
}

void CGameNotifyHandler::OnTableEvent(const void* pData, int nLength)
{
  if (CGameTableView* pTable = TableOf(this))
    pTable->OnTableEvent(pData, nLength);
}

void CGameNotifyHandler::OnLotteryState(const void* pData, int nLength)
{
  TablePlayersChat(this, &CGameTableView::OnLotteryState, &CGamePlayerView::OnLotteryState,
                   &CGameChatView::OnLotteryState, pData, nLength);
}

void CGameNotifyHandler::OnLotteryState2(const void* pData, int nLength)
{
  TablePlayersChat(this, &CGameTableView::OnLotteryState2, &CGamePlayerView::OnLotteryState2,
                   &CGameChatView::OnLotteryState2, pData, nLength);
}

void CGameNotifyHandler::OnLotteryResult(const void* pData, int nLength)
{
  TablePlayersChat(this, &CGameTableView::OnLotteryWin, &CGamePlayerView::OnLotteryWin, &CGameChatView::OnLotteryWin,
                   pData, nLength);
}

void CGameNotifyHandler::OnLotteryBroadcast(const void* pData, int nLength)
{
  TablePlayersChat(this, &CGameTableView::OnLotteryBroadcast, &CGamePlayerView::OnLotteryBroadcast,
                   &CGameChatView::OnLotteryBroadcast, pData, nLength);
}

void CGameNotifyHandler::OnRoomText(const void* pData, int nLength)
{
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnRoomText(pData, nLength);
}

void CGameNotifyHandler::OnAssetGain(const void* pData, int nLength)
{
  // The application books the gain before the player pane runs, because that pane shows the
  // amounts held in the seat record, not those in the body.
  if (CGameApp* pApp = GetApp())
    pApp->OnAssetGain(pData, nLength);
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->OnAssetGain(pData, nLength);
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnRechargeResult(pData, nLength);
}

void CGameNotifyHandler::OnAssetSet(const void* pData, int nLength)
{
  // Without an application nothing is done at all. AfterAssetSet comes last, when the row already
  // shows the new amounts.
  if (CGameApp* pApp = GetApp()) {
    pApp->OnAssetSet(pData, nLength);
    if (CGamePlayerView* pPlayers = PlayersOf(this))
      pPlayers->OnAssetSet(pData, nLength);
    pApp->AfterAssetSet(pData, nLength);
  }
}

void CGameNotifyHandler::OnGameResult(const void* pData, int nLength)
{
  // The player pane copies the score from the seat record into the row, so the application has to
  // store the result first.
  if (CGameApp* pApp = GetApp())
    pApp->OnGameResultData(pData, nLength);
  if (CGamePlayerView* pPlayers = PlayersOf(this))
    pPlayers->OnGameResult(pData, nLength);
  if (CGameChatView* pChat = ChatOf(this))
    pChat->OnGameResult(pData, nLength);
}
