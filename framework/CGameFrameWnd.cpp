/*
 * Runs the game's main window from the hall's first block to the leave. Hall data arrive by
 * WM_COPYDATA, are decoded and handed on by type; the enter block starts a chain of posted
 * messages that leads to EnterGame and the heartbeat. Server notifications arrive as messages
 * whose data the frame must free, and go to the notify handler or, when the connection has ended,
 * to OnConnectionLost. Timers drive the hall watch, the delayed close, the skin change and the
 * notice download, whose detached thread shares a reference-counted NoticeTask with the frame and
 * reports back by a posted message.
 */
#include "framework/CGameFrameWnd.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "afx/CDialogBar.h"
#include "afx/afxinet.h"
#include "framework/CGameApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGameCommDlg.h"
#include "framework/CGameCommThread.h"
#include "framework/CGameConnection.h"
#include "framework/CGameNotifyHandler.h"
#include "framework/CGamePlayerView.h"
#include "framework/CGameSkin.h"
#include "framework/CGameTableView.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameLinks.h"
#include "framework/protocol/HallCipher.h"
#include "net/OskLog.h"
#include "net/OskMessage.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

IMPLEMENT_DYNCREATE(CGameFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CGameFrameWnd, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_COPYDATA()
  ON_WM_TIMER()
  ON_WM_DESTROY()
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_MESSAGE(WM_GAME_HALL_ENTER, OnHallEnter)
  ON_MESSAGE(WM_GAME_ENTER, OnGameEnter)
  ON_MESSAGE(WM_GAME_SKIN_MENU, OnSkinMenu)
  ON_MESSAGE(WM_GAME_SKIN, OnSkin)
  ON_MESSAGE(WM_GAME_NOTIFY_READY, OnNotifyReady)
  ON_MESSAGE(WM_GAME_HIDE_WAIT, OnHideWait)
  ON_MESSAGE(WM_GAME_SERVER_NOTIFY, OnServerNotify)
END_MESSAGE_MAP()

namespace {

#define FRAME_BOX_ICON 65
#define NOTICE_BLOCK 1023
#define NOTICE_TAG "<notify>"

}  // namespace

CGameFrameWnd::CGameFrameWnd() = default;

CGameFrameWnd::~CGameFrameWnd()
{
  // OnDestroy has already emptied the list when the window went the usual way; this covers a frame
  // that still holds tasks.
  for (NoticeTask* pTask : m_noticeTasks)
    ReleaseNoticeTask(pTask);
  m_noticeTasks.clear();
}

BOOL CGameFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
  if (!CFrameWnd::PreCreateWindow(cs))
    return FALSE;
  // The title is the room name alone.
  cs.style &= ~FWS_ADDTOTITLE;
  return TRUE;
}

void CGameFrameWnd::ActivateFrame(int nCmdShow)
{
  // The menu comes off before the base shows the frame, so it is not seen on the way.
  SetMenu(NULL);
  CFrameWnd::ActivateFrame(nCmdShow);
}

// These defaults stand for a frame without panes. A derived frame supplies its own, and the code
// here tests each result for null before using it.
CDialogBar* CGameFrameWnd::GetDialogBar() { return nullptr; }
CGameTableView* CGameFrameWnd::GetTableView() { return nullptr; }
CGameChatView* CGameFrameWnd::GetChatView() { return nullptr; }
CGamePlayerView* CGameFrameWnd::GetPlayerView() { return nullptr; }
CWnd* CGameFrameWnd::GetSafeBoxTarget() { return nullptr; }
void CGameFrameWnd::OnHallData13(const void*, int) {}
void CGameFrameWnd::OnSkinApplied() {}

int CGameFrameWnd::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
    return -1;
  SkinWindow(m_hWnd, FRAME_SKIN_FLAGS);
  // The watch starts with the window, before any hall block has come, so the game also ends if the
  // hall goes away early.
  m_nHallWatchTimer = SetTimer(TIMER_HALL_WATCH, HALL_WATCH_MS, NULL);
  return 0;
}

// ---- The hall's blocks
// ------------------------------------------------------------------------

BOOL CGameFrameWnd::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pCopyDataStruct)
{
  CGameApp* pApp = GetGameApp();
  int nLength = pCopyDataStruct ? int(pCopyDataStruct->cbData) : 0;
  // A block without data, or one whose length turns negative as an int, leaves this buffer empty
  // and is refused below.
  std::vector<BYTE> plain(size_t(nLength > 0 ? nLength : 0));
  bool bTyped = pCopyDataStruct && pApp &&
                (pCopyDataStruct->dwData == COPYDATA_ENTER_INFO || pCopyDataStruct->dwData == COPYDATA_LOOKON_ENTER ||
                 pCopyDataStruct->dwData == COPYDATA_PLAYER_QUIT || pCopyDataStruct->dwData == COPYDATA_PLAYER_INFO ||
                 pCopyDataStruct->dwData == COPYDATA_HOOK13);
  if (bTyped && !plain.empty() && pCopyDataStruct->lpData &&
      DecodeHallData(nLength, plain.data(), static_cast<const BYTE*>(pCopyDataStruct->lpData))) {
    switch (pCopyDataStruct->dwData) {
    case COPYDATA_ENTER_INFO:
      // Posted rather than called, so that the hall, which waits in its WM_COPYDATA send, gets its
      // answer before the slower work of entering begins.
      if (pApp->OnHallEnterInfo(plain.data(), nLength))
        PostMessage(WM_GAME_HALL_ENTER, 0, 0);
      break;
    case COPYDATA_LOOKON_ENTER:
      OnLookOnEnter(plain.data(), nLength);
      break;
    case COPYDATA_PLAYER_QUIT:
      OnPlayerQuitData(plain.data(), nLength);
      break;
    case COPYDATA_PLAYER_INFO:
      // Sent, not posted: the decoded bytes live in a local buffer that is gone when this handler
      // returns, so a receiver must copy what it wants to keep.
      SendMessage(WM_GAME_HALL_DATA, WPARAM(plain.data()), LPARAM(nLength));
      break;
    case COPYDATA_HOOK13:
      OnHallData13(plain.data(), nLength);
      break;
    }
  } else if (bTyped) {
    OskLogWrite("hall block of type %lu refused: %d bytes", (unsigned long)pCopyDataStruct->dwData, nLength);
  }
  return CFrameWnd::OnCopyData(pWnd, pCopyDataStruct);
}

void CGameFrameWnd::OnLookOnEnter(const void* pData, int nLength)
{
  CGameApp* pApp = GetGameApp();
  // Without an application the slot is -1, which skips the record lookup and ends in the same
  // early return as a refused block.
  int nSlot = pApp ? pApp->OnHallLookOnEnter(pData, nLength) : -1;
  UserRecord* pRecord = nSlot >= 0 ? pApp->GetLookOnRecord(nSlot) : nullptr;
  if (!pRecord)
    return;
  if (CGamePlayerView* pPlayers = GetPlayerView())
    pPlayers->AddLookerOn(pRecord);
  if (CGameChatView* pChat = GetChatView())
    pChat->OnLookerOnEnter(pRecord);
}

void CGameFrameWnd::OnPlayerQuitData(const void* pData, int nLength)
{
  CGameApp* pApp = GetGameApp();
  PlayerQuitData block{};
  plat::Reader in(pData, size_t(nLength));
  if (!pApp || !in.record(block)) {
    OskLogWrite("player-quit block: %d bytes, too short", nLength);
    return;
  }
  // Only a block for this very table and from this game's own hall window counts; a quit at
  // another table must not end the game here.
  if (!m_bMayClose || block.nTableNo != pApp->GetTableNo() || HWND(intptr_t(block.nHallWnd)) != pApp->GetHallWnd())
    return;
  // Only a player reports the leave to the server, and only while there is a connection; a
  // looker-on just has the table cleared.
  if (!pApp->IsLookOn() && pApp->GetConnection())
    pApp->GetConnection()->LeaveTable(block.nUserID, block.nChair);
  if (CGameTableView* pTable = GetTableView())
    pTable->ClearTable();
  OnPlayerQuit(block);
}

void CGameFrameWnd::OnPlayerQuit(const PlayerQuitData& block)
{
  CGameApp* pApp = GetGameApp();
  CString strText;
  strText.Format("%s已经退出,游戏结束。", pApp ? (LPCTSTR)pApp->GetSeatDisplayName(block.nChair) : "");
  ShowWaitTextFor(strText, 3);
  // The window closes by timer so that the text stays readable for a while; the timer handler
  // checks m_bMayClose again before it posts the close.
  m_nCloseTimer = SetTimer(TIMER_CLOSE_AFTER_QUIT, CLOSE_AFTER_QUIT_MS, NULL);
}

// ---- Entering
// -------------------------------------------------------------------------------

LRESULT CGameFrameWnd::OnHallEnter(WPARAM, LPARAM)
{
  CGameApp* pApp = GetGameApp();
  if (!pApp)
    return 0;
  // A period of nothing would fire without pause: no download timer then.
  int nPeriod = pApp->GetEnterInfo().nNotifyPeriod;
  // The upper bound keeps the product in milliseconds within 31 bits: 2147483 seconds is the
  // longest period accepted and gives 2147483000.
  if (nPeriod > 0 && nPeriod <= INT32_MAX / 1000)
    m_nNotifyTimer = SetTimer(TIMER_NOTIFY_DOWNLOAD, UINT(nPeriod) * 1000, NULL);
  else
    OskLogWrite("notice period %d: no notice download", nPeriod);
  pApp->LoadPortraits();
  // Entering is a step of its own in the message queue, taken after the portraits are loaded and
  // this handler has returned.
  PostMessage(WM_GAME_ENTER, 0, 0);
  return 0;
}

LRESULT CGameFrameWnd::OnGameEnter(WPARAM, LPARAM)
{
  CGameApp* pApp = GetGameApp();
  CGameConnection* pConnection = pApp ? pApp->GetConnection() : nullptr;
  if (!pConnection)
    return 0;
  CString strError;
  if (pConnection->EnterGame(strError)) {
    if (CGameTableView* pTable = GetTableView())
      pTable->InitIdleSeconds();
    // The entered message is sent, so its handlers have finished before the heartbeat timer is
    // started.
    SendMessage(WM_GAME_ENTERED, 0, 0);
    StartHeartbeat();
  } else {
    // On failure the error text stays up for three seconds, during which this thread handles no
    // messages, and then the window is asked to close.
    ShowWaitText(strError, TRUE);
    ::Sleep(3000);
    PostMessage(WM_CLOSE, 0, 0);
  }
  return 0;
}

void CGameFrameWnd::StartHeartbeatTimer(int nSeconds)
{
  // The old timer is always stopped first, so a repeated call changes the period instead of adding
  // a timer; zero or a negative number of seconds just stops the heartbeat.
  if (m_nHeartbeatTimer) {
    KillTimer(m_nHeartbeatTimer);
    m_nHeartbeatTimer = 0;
  }
  if (nSeconds > 0)
    m_nHeartbeatTimer = SetTimer(TIMER_HEARTBEAT, UINT(nSeconds) * 1000, NULL);
}

void CGameFrameWnd::StartHeartbeat() { StartHeartbeatTimer(HEARTBEAT_SECONDS); }

// ---- Notifications
// --------------------------------------------------------------------------

LRESULT CGameFrameWnd::OnServerNotify(WPARAM wParam, LPARAM lParam)
{
  // This handler owns both the route and the message. Every path has to reach the clean-up at the
  // end, so a notification is dropped by skipping the dispatch, not by returning early.
  auto* pRoute = reinterpret_cast<OskRoute*>(wParam);
  auto* pMessage = reinterpret_cast<OskMessage*>(lParam);
  if (pRoute && pMessage) {
    CGameApp* pApp = GetGameApp();
    CGameConnection* pConnection = pApp ? pApp->GetConnection() : nullptr;
    // A notification may still be queued when its connection has been closed or replaced.
    // Comparing ids keeps such a late one, a close notice above all, from acting on the present
    // connection.
    LONG nCurrent = pConnection ? pConnection->GetId() : -1;
    if (pConnection && pRoute->nConnectionId == nCurrent)
      HandleServerMessage(pRoute, pMessage);
    else
      OskLogWrite("notification %d of connection %d dropped (current %ld)", pMessage->nHeader[1], pRoute->nConnectionId,
                  long(nCurrent));
  }
  FreeMessageData(pMessage);
  delete pMessage;
  delete pRoute;
  return 0;
}

void CGameFrameWnd::HandleServerMessage(const OskRoute*, const OskMessage* pMessage)
{
  int nCode = pMessage->nHeader[1];
  // These two codes tell of the connection itself and never reach the notify handler.
  if (nCode == GN_CONNECTION_CLOSED || nCode == GN_CONNECTION_ERROR) {
    OnConnectionLost();
    return;
  }
  CGameApp* pApp = GetGameApp();
  CGameNotifyHandler* pHandler = pApp ? pApp->GetNotifyHandler() : nullptr;
  // A message without data counts as length 0 whatever its header says, and a negative length
  // becomes 0 as well.
  int nLength = pMessage->pData ? pMessage->nDataLength : 0;
  if (pHandler)
    pHandler->DispatchNotify(nCode, pMessage->pData, nLength < 0 ? 0 : nLength);
}

void CGameFrameWnd::OnConnectionLost()
{
  CGameApp* pApp = GetGameApp();
  if (!pApp)
    return;
  // The playing state is read before the connection is closed and the table cleared, because the
  // choice of text below depends on how things stood when the line broke.
  BOOL bPlaying = pApp->IsPlaying();
  pApp->SetLostWhilePlaying(bPlaying);
  pApp->CloseConnection();
  if (CGameTableView* pTable = GetTableView())
    pTable->ClearTable();
  if (!AfxGetMainWnd())
    return;
  // Only a player in a running game is told to come back and is given the area and place to return
  // to; a looker-on or an idle player gets the plain notice. Both boxes are modeless, so this
  // handler returns at once.
  if (bPlaying && !pApp->IsLookOn()) {
    CString strText;
    strText.Format("断线了！请尽快重入房间续玩。\r\n\r\n您的位置【%s_%s】。", (LPCTSTR)pApp->GetAreaName(),
                   (LPCTSTR)pApp->GetPlaceName());
    ShowCountdownBoxModeless(strText, "确定", "取消", 30, FRAME_BOX_ICON, 16, 0, FALSE, FALSE);
  } else {
    ShowCountdownBoxModeless("与服务器连接断开。", "确定", "取消", 30, FRAME_BOX_ICON, 0, 0, FALSE, FALSE);
  }
}

// ---- Timers
// ---------------------------------------------------------------------------------

void CGameFrameWnd::OnTimer(UINT nIDEvent)
{
  CGameApp* pApp = GetGameApp();
  switch (nIDEvent) {
  case TIMER_HALL_WATCH:
    // Without the hall the game ends by destroying its window, so that every pane and popup
    // frees what it holds; the main window's end then ends the message loop.
    if (pApp && !::IsWindow(pApp->GetHallWnd())) {
      // If the window cannot be destroyed, the message loop is ended directly, so the game does
      // not outlive its hall.
      if (!DestroyWindow())
        ::PostQuitMessage(0);
      return;  // the frame deleted itself with its window
    }
    break;
  case TIMER_NOTIFY_DOWNLOAD:
    StartNotifyDownload();
    break;
  case TIMER_CLOSE_AFTER_QUIT:
    // Windows timers repeat, so the one-time jobs stop theirs before they act; otherwise the close
    // would be posted again at every period.
    KillTimer(TIMER_CLOSE_AFTER_QUIT);
    m_nCloseTimer = 0;
    if (m_bMayClose)
      PostMessage(WM_CLOSE, 0, 0);
    break;
  case TIMER_APPLY_SKIN:
    KillTimer(TIMER_APPLY_SKIN);
    // The path is read only now, so the last skin chosen before the timer fired is the one
    // applied.
    if (pApp && pApp->GetSkin())
      ApplySkin(pApp->GetSkin()->m_strPendingPath);
    break;
  case TIMER_HEARTBEAT:
    // The heartbeat is the net statistics report; without a connection the tick passes and the
    // timer goes on.
    if (pApp && pApp->GetConnection())
      pApp->GetConnection()->ReportNetStats();
    break;
  case TIMER_IDLE_KICK:
    OnIdleKick();
    break;
  default:
    break;
  }
  CFrameWnd::OnTimer(nIDEvent);
}

void CGameFrameWnd::OnIdleKick()
{
  // The timer runs on this frame while the table view keeps its id, so both sides have to be
  // cleared together.
  KillTimer(TIMER_IDLE_KICK);
  if (CGameTableView* pTable = GetTableView())
    pTable->ClearIdleTimerId();
  ShowCountdownBoxModeless("由于您长时间没有开始，系统请您离开游戏！", "确定", "取消", 10, FRAME_BOX_ICON, 0, 0, FALSE,
                           FALSE);
}

void CGameFrameWnd::OnDestroy()
{
  // The ids are zeroed as the timers stop, so nothing later kills a timer by an id that is no
  // longer its own.
  for (UINT_PTR* pTimer : {&m_nHallWatchTimer, &m_nNotifyTimer, &m_nCloseTimer, &m_nHeartbeatTimer}) {
    if (*pTimer)
      KillTimer(*pTimer);
    *pTimer = 0;
  }
  // A thread still running keeps its own reference.
  for (NoticeTask* pTask : m_noticeTasks)
    ReleaseNoticeTask(pTask);
  // Emptying the list here leaves the destructor nothing to release a second time.
  m_noticeTasks.clear();
  m_pRunningNotice = nullptr;
  CFrameWnd::OnDestroy();
}

// ---- Closing
// --------------------------------------------------------------------------------

BOOL CGameFrameWnd::ConfirmExit()
{
  CGameApp* pApp = GetGameApp();
  int nSeconds = 5;
  // In such a room a running game cannot be left at all: the box only informs, and the answer is
  // no whatever button is pressed.
  if (pApp && pApp->IsKeepPlayingRoom()) {
    ShowCountdownBox("生命不息，战斗不止，请继续游戏。\r\n("
                     "如果有玩家长时间不活动，请您等待2分钟后再退出)",
                     "确定", "取消", &nSeconds, 0, 0, 0, FALSE, FALSE);
    return FALSE;
  }
  // A result of 2 keeps the player in the game; any other lets the close go on.
  return ShowCountdownBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", "确定", "取消", &nSeconds, 33,
                          0, 0, FALSE, FALSE) != 2;
}

void CGameFrameWnd::OnClose()
{
  // With no connection there is nobody to ask or tell, so a close after a lost connection goes
  // straight to the hall notice and the shutdown.
  CGameApp* pApp = GetGameApp();
  CGameConnection* pConnection = pApp ? pApp->GetConnection() : nullptr;
  if (pApp && pConnection) {
    // 1. A player in a running game is asked first.
    if (!pApp->IsLookOn() && pConnection->IsInGame() && !ConfirmExit())
      return;
    // 2. The leave.
    if (pApp->IsRandomSeatRoom()) {
      CString strError;
      if (pConnection->LeaveGame(strError, pApp->GetUserId(), pApp->GetChairNo())) {
        int nSeconds = 5;
        ShowCountdownBox(strError, "确定", "取消", &nSeconds, 0, 0, 0, FALSE, FALSE);
        return;
      }
    } else {
      pConnection->LeaveTable(pApp->GetUserId(), pApp->GetChairNo());
    }
  }
  // 3, 4.
  if (pApp)
    pApp->NotifyHallState(m_hWnd);
  // The thread is stopped only after the last request, since it keeps the wait dialog moving while
  // a request blocks this one. The base class comes last because it destroys the window whose
  // handle the hall notice needs.
  StopCommThread();
  // 5.
  CFrameWnd::OnClose();
}

int CGameFrameWnd::GetDialogBarHeight()
{
  CGameApp* pApp = GetGameApp();
  if (!pApp)
    return 0;
  BOOL bSmall = pApp->IsSmallScreen();
  // A player in a hidden-table room gets a fixed height, the same as one row in the formula below:
  // 16 + 56 = 72 small, 32 + 72 = 104 large.
  if (pApp->IsHiddenTableRoom() && !pApp->IsLookOn())
    return bSmall ? 72 : 104;
  int nRows = pApp->GetPlayerRowCount();
  if (nRows > 4)
    nRows = 4;
  if (nRows < 0)
    nRows = 0;
  // With rows held to 0 to 4, the height runs from 56 to 120 on a small screen and from 72 to 200
  // otherwise; three rows give 104 and 168.
  return bSmall ? 16 * nRows + 56 : 32 * nRows + 72;
}

// ---- Sizing
// ---------------------------------------------------------------------------------

void CGameFrameWnd::OnSize(UINT nType, int cx, int cy)
{
  OSVERSIONINFOA version{};
  // GetVersionEx fails unless the structure's size is filled in first.
  version.dwOSVersionInfoSize = sizeof(version);
  if (nType == SIZE_MAXIMIZED && ::GetVersionExA(&version) && version.dwMajorVersion >= 6) {
    // The sizing borders lie outside the work area.
    RECT work{};
    if (::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0)) {
      int bx = ::GetSystemMetrics(SM_CXSIZEFRAME);
      int by = ::GetSystemMetrics(SM_CYSIZEFRAME);
      // The window is made larger than the work area by one border on each side. With a work area
      // of 1920 x 1040 at the origin and borders of 8, it goes to -8, -8 with a size of 1936 x
      // 1056, and its inner part fills the work area exactly.
      SetWindowPos(NULL, work.left - bx, work.top - by, work.right - work.left + 2 * bx,
                   work.bottom - work.top + 2 * by, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  CFrameWnd::OnSize(nType, cx, cy);
}

// ---- Skins
// ----------------------------------------------------------------------------------

LRESULT CGameFrameWnd::OnSkinMenu(WPARAM wParam, LPARAM)
{
  CGameApp* pApp = GetGameApp();
  // The message carries a pointer to the caller's rectangle, so that rectangle must stay alive
  // until this handler has read it.
  const RECT* pRect = reinterpret_cast<const RECT*>(wParam);
  if (!pApp || !pApp->GetSkin() || !pRect)
    return 0;
  CRect frame;
  GetWindowRect(&frame);
  // The menu opens at the frame's right edge, but no further right than the primary screen's width
  // when the frame hangs over it.
  int x = std::min<int>(::GetSystemMetrics(SM_CXSCREEN), frame.right);
  // The rectangle is relative to the window, so the frame's top is added: a bottom of 30 in a
  // frame at 100 gives 130 on the screen.
  int y = pRect->bottom + frame.top;
  CWnd* pOwner = GetDialogBar();
  UINT nChosen = pApp->GetSkin()->ShowSkinMenu(x, y, pOwner ? pOwner : this);
  // The choice is posted, so the menu is completely finished before the skin work starts; 0 means
  // nothing was chosen.
  if (nChosen > 0)
    PostMessage(WM_GAME_SKIN, WPARAM(nChosen), 0);
  return 0;
}

LRESULT CGameFrameWnd::OnSkin(WPARAM wParam, LPARAM)
{
  CGameApp* pApp = GetGameApp();
  CGameSkin* pSkin = pApp ? pApp->GetSkin() : nullptr;
  if (!pSkin)
    return 0;
  CWaitCursor wait;
  UINT nId = UINT(wParam);
  if (nId == ID_SKIN_MORE) {
    pApp->OpenWebPage(pApp->GetWebSkinUrl(), FALSE);
    return 0;
  }
  // The skin map is keyed by the offset from ID_SKIN_FIRST, of which 64 are accepted, 0 to 63; any
  // other id is ignored.
  if (nId < ID_SKIN_FIRST || nId >= ID_SKIN_FIRST + 64)
    return 0;
  CString strPath;
  if (!pSkin->GetSkinMap().Lookup(int(nId - ID_SKIN_FIRST), strPath))
    return 0;
  // The file may have gone since the map was filled, so a missing path or a directory is turned
  // down before the window is minimized.
  DWORD attributes = ::GetFileAttributesA(strPath);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  if (strPath.CompareNoCase(pSkin->GetSkinPath()) == 0)
    return 0;
  // The frame stays minimized during the switch, and ApplySkin restores it. The short timer lets
  // this handler return before that work starts.
  ShowWindow(SW_MINIMIZE);
  // A later choice before the timer fires replaces this one.
  pSkin->m_strPendingPath = strPath;
  SetTimer(TIMER_APPLY_SKIN, 1, NULL);
  return 0;
}

void CGameFrameWnd::ApplySkin(LPCTSTR pszSkinIni)
{
  CGameApp* pApp = GetGameApp();
  CGameSkin* pSkin = pApp ? pApp->GetSkin() : nullptr;
  if (pSkin && pszSkinIni) {
    pSkin->SetSkinPath(pszSkinIni);
    CGameCommThread* pThread = GetCommThread();
    HWND hDialog = pThread ? pThread->GetWaitDialogWnd() : NULL;
    if (hDialog && ::IsWindow(hDialog)) {
      // The dialog gets a heap copy of its own instead of a pointer into this frame's strings. The
      // block starts zeroed and at most MAX_PATH - 1 characters are copied, so the text is always
      // terminated.
      auto* pBlock = static_cast<char*>(calloc(1, MAX_PATH));
      if (pBlock) {
        strncpy(pBlock, pszSkinIni, MAX_PATH - 1);
        // The dialog frees the block.
        if (!::SendMessage(hDialog, WM_GAME_SKIN, WPARAM(pBlock), 0) && !::IsWindow(hDialog))
          free(pBlock);
      }
    }
    SkinSwitch(pszSkinIni, 0);
    OnSkinApplied();
  }
  // The restore lies outside the test above, so a frame minimized by OnSkin comes back even when
  // no skin could be applied.
  ShowWindow(SW_RESTORE);
  CRect rect;
  GetWindowRect(&rect);
  // An explicit WM_SIZE makes the frame lay itself out again under the new skin.
  SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(rect.Width(), rect.Height()));
}

LRESULT CGameFrameWnd::OnHideWait(WPARAM wParam, LPARAM)
{
  // The message hands over its block, which must come from malloc or calloc; a null one is
  // harmless to free.
  free(reinterpret_cast<BrowserLaunchBlock*>(wParam));
  ShowWaitText("", FALSE);
  return 0;
}

// ---- Notice download
// ------------------------------------------------------------------------

void ReleaseNoticeTask(NoticeTask* pTask)
{
  // fetch_sub returns the count from before the subtraction, so 1 marks the last holder. From 2,
  // the first release leaves 1 and the second deletes the task, whichever thread comes first.
  if (pTask && pTask->nRefs.fetch_sub(1) == 1)
    delete pTask;
}

void CGameFrameWnd::StartNotifyDownload()
{
  CGameApp* pApp = GetGameApp();
  if (!pApp)
    return;
  // Without a site there is no address to fetch from, only a malformed one.
  if (pApp->GetSiteRoot().IsEmpty()) {
    OskLogWrite("notice download: no site address, no notice fetched");
    return;
  }
  // One download at a time: a tick that finds one running is skipped, and the next period tries
  // again. The pointer is cleared when the finished task's message arrives.
  if (m_pRunningNotice) {
    OskLogWrite("notice download still running: this one waits its turn");
    return;
  }
  auto* pTask = new NoticeTask{};
  pTask->hWnd = m_hWnd;
  // The thread works from copies inside the task alone, so it never touches the application
  // object, which belongs to the UI thread.
  snprintf(pTask->szSiteRoot, sizeof(pTask->szSiteRoot), "%s", (LPCTSTR)pApp->GetSiteRoot());
  snprintf(pTask->szPath, sizeof(pTask->szPath), "/notify/game/%d.txt", pApp->GetGameId());
  snprintf(pTask->szTempFile, sizeof(pTask->szTempFile), "%s%d_%d.txt", (LPCTSTR)pApp->GetTempDir(),
           pApp->GetNotifyFileId(), pApp->GetGameId());
  // One reference for the list, one for the thread.
  pTask->nRefs = 2;
  m_noticeTasks.push_back(pTask);
  m_pRunningNotice = pTask;
  try {
    std::thread(NotifyDownloadThread, pTask).detach();
  } catch (...) {
    OskLogWrite("notice download: no thread");
    // No thread will ever report back, so the running mark is cleared here, or every later
    // download would be skipped. The thread's reference is dropped as well; the list keeps its
    // own.
    m_pRunningNotice = nullptr;
    ReleaseNoticeTask(pTask);
  }
}

namespace {

// Writes all of the bytes; FALSE on any failure.
BOOL WriteAll(HANDLE hFile, const char* pData, DWORD nCount)
{
  DWORD nWritten = 0;
  // WriteFile can succeed with fewer bytes than asked, on a full disk for instance, so the count
  // is compared too.
  return ::WriteFile(hFile, pData, nCount, &nWritten, NULL) && nWritten == nCount;
}

void DownloadNotice(NoticeTask* pTask)
{
  CString strUrl;
  strUrl.Format("%s/%s", pTask->szSiteRoot, pTask->szPath);
  strUrl = PrefixHttp(strUrl);
  CInternetSession session;
  // The reload flag fetches the notice from the server rather than from the local cache, which
  // could return an old text.
  CStdioFile* pFile = session.OpenURL(strUrl, 1, INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD);
  if (!pFile) {
    OskLogWrite("notice download: %s not opened (%lu)", (LPCTSTR)strUrl, (unsigned long)::GetLastError());
    session.Close();
    return;
  }
  HANDLE hOut = ::CreateFileA(pTask->szTempFile, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
  if (hOut != INVALID_HANDLE_VALUE) {
    ULONGLONG nTotal = pFile->GetLength();
    ULONGLONG nRead = 0;
    char block[NOTICE_BLOCK];
    BOOL bFirst = TRUE, bOk = TRUE;
    for (;;) {
      UINT n = pFile->Read(block, sizeof(block));
      if (n == 0)
        break;
      // Only the first block is tested. It must begin with the tag, in upper or lower case, so an
      // error page sent in place of a notice is turned away before a byte is written.
      if (bFirst && (n < strlen(NOTICE_TAG) || strncasecmp(block, NOTICE_TAG, strlen(NOTICE_TAG)) != 0)) {
        OskLogWrite("notice download: not a notice");
        bOk = FALSE;
        break;
      }
      bFirst = FALSE;
      if (!WriteAll(hOut, block, n)) {
        OskLogWrite("notice download: the temporary file was not written");
        bOk = FALSE;
        break;
      }
      nRead += n;
    }
    // A read that stops short of the answer's length is a failure, not its end.
    if (bOk && nRead != nTotal) {
      OskLogWrite("notice download: read %llu of %llu bytes", (unsigned long long)nRead, (unsigned long long)nTotal);
      bOk = FALSE;
    }
    // OPEN_ALWAYS keeps an existing file's contents, so the file is cut at the last byte written:
    // 300 new bytes over an old 500 would otherwise leave 200 stale ones behind. An answer with no
    // bytes leaves bFirst set and does not count as written.
    if (bOk && !bFirst && ::SetEndOfFile(hOut))
      pTask->bWritten = 1;
    ::CloseHandle(hOut);
  } else {
    OskLogWrite("notice download: %s not opened", pTask->szTempFile);
  }
  pFile->Close();
  delete pFile;
  session.Close();
}

}  // namespace

void NotifyDownloadThread(NoticeTask* pTask)
{
  // An exception that left a thread's function would end the whole program, so a failed download
  // stops here and is only logged.
  try {
    DownloadNotice(pTask);
  } catch (...) {
    OskLogWrite("notice download: failed");
  }
  // The message takes no reference: a frame that receives it still holds the task in its list,
  // and one destroyed first never sees it, so nothing is left behind with the lost message.
  if (::IsWindow(pTask->hWnd))
    ::PostMessage(pTask->hWnd, WM_GAME_NOTIFY_READY, WPARAM(pTask), 0);
  // After this call the task may already be deleted, so the release has to be the thread's last
  // use of it.
  ReleaseNoticeTask(pTask);
}

LRESULT CGameFrameWnd::OnNotifyReady(WPARAM wParam, LPARAM)
{
  auto* pTask = reinterpret_cast<NoticeTask*>(wParam);
  // The pointer is only compared with the list until it is found there; nothing is read through it
  // before that.
  if (!pTask || std::find(m_noticeTasks.begin(), m_noticeTasks.end(), pTask) == m_noticeTasks.end())
    return 0;
  // Cleared for a failed download too, so the next timer tick can start a new one.
  if (pTask == m_pRunningNotice)
    m_pRunningNotice = nullptr;
  if (pTask->bWritten && pTask->nZero == 0) {
    HANDLE hFile = ::CreateFileA(pTask->szTempFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (hFile != INVALID_HANDLE_VALUE) {
      DWORD nSize = ::GetFileSize(hFile, NULL);
      // When the size cannot be read the text is empty, the read is skipped and an empty notice is
      // shown.
      std::string text(nSize == INVALID_FILE_SIZE ? 0 : nSize, '\0');
      DWORD nRead = 0;
      BOOL bRead = text.empty() || ::ReadFile(hFile, text.data(), DWORD(text.size()), &nRead, NULL);
      ::CloseHandle(hFile);
      ::DeleteFileA(pTask->szTempFile);
      if (bRead) {
        text.resize(nRead);
        // Taken as a C string, the notice ends at its first zero byte.
        m_strNoticeText = text.c_str();
        if (CGameChatView* pChat = GetChatView())
          pChat->ShowNotifyText(m_strNoticeText);
      }
    }
  }
  // The task itself stays in the list.
  return 0;
}
