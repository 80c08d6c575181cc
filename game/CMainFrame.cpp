/*
 * Builds the game's window: the table pane on the left, and on the right a nested splitter with
 * the operations, advert, player and chat panes. The pane pointers set there are what skin
 * changes, the game-entered message and the player details window work with. The application is
 * looked up by a checked cast at each use, so a handler does little or nothing without it. Menu
 * commands open pages, edit the settings or close the window.
 */
#include "game/CMainFrame.h"

#include "afx/CDocument.h"
#include "framework/CGameApp.h"
#include "framework/CGameChatView.h"
#include "framework/CGameMsgBox.h"
#include "framework/CGamePlayerView.h"
#include "framework/FrameworkUtil.h"
#include "game/CAdvertBetView.h"
#include "game/CCardApp.h"
#include "game/CChatView.h"
#include "game/CGameInfoBox.h"
#include "game/CGameSetDlg.h"
#include "game/COperateView.h"
#include "game/CPlayerView.h"
#include "game/CReqExitDlg.h"
#include "game/CTableView.h"
#include "net/OskLog.h"
#include "plat/reader.h"
#include "res/resource.h"
#include "win/skinpp.h"

// The site of the rules pages and the forum; settings, with these defaults.
#define VRAK_SITE_ENV "VRAK_SITE_URL"
#define VRAK_FORUM_ENV "VRAK_FORUM_URL"
#define VRAK_DEFAULT_SITE "http://www.vrak.test/"
#define VRAK_DEFAULT_FORUM "http://bbs.vrak.test/"

namespace {
CCardApp* App() { return dynamic_cast<CCardApp*>(GetGameApp()); }

CString Setting(const char* pszName, const char* pszDefault)
{
  // A variable that is set but empty counts as unset.
  const char* pszValue = getenv(pszName);
  return pszValue && *pszValue ? pszValue : pszDefault;
}
}  // namespace

// ---- CFixedSplitterWnd ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CFixedSplitterWnd, CSkinSplitter)

BEGIN_MESSAGE_MAP(CFixedSplitterWnd, CSkinSplitter)
  ON_WM_NCHITTEST()
END_MESSAGE_MAP()

UINT CFixedSplitterWnd::OnNcHitTest(CPoint point)
{
  // The bars under the operations pane and above the chat pane stay where they are. The panes'
  // windows reach over their cells, so the bars are found from the rows' sizes.
  CPoint client = point;
  ScreenToClient(&client);
  CRect inside;
  GetInsideRect(inside);
  int y = inside.top;
  // Walks the bars from top to bottom, leaving out the last row, which has none below it. With
  // rows of 50, 190 and 120, a gap of 5 and top 0, the bars start at 50, 245 and 370; the first
  // and third are blocked, the second goes to the base class.
  for (int nRow = 0; nRow + 1 < GetRowCount(); nRow++) {
    int cur = 0, min = 0;
    GetRowInfo(nRow, cur, min);
    y += cur;
    if ((nRow == 0 || nRow == 2) && client.y >= y && client.y < y + m_cySplitterGap && client.x >= inside.left &&
        client.x < inside.right)
      return HTNOWHERE;
    y += m_cySplitterGap;
  }
  return CSkinSplitter::OnNcHitTest(point);
}

// ---- CMainFrame -------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CMainFrame, CGameFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CGameFrameWnd)
  ON_WM_CREATE()
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_COMMAND(1001, OnRules)
  ON_COMMAND(1002, OnSettings)
  ON_COMMAND(1003, OnForum)
  ON_COMMAND(1004, OnExit)
  ON_MESSAGE(WM_GAME_HALL_DATA, OnShowPlayerInfo)
END_MESSAGE_MAP()

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame()
{
  // The details window is modeless and kept between uses, so it may still exist here.
  if (m_playerInfoDlg.GetSafeHwnd())
    m_playerInfoDlg.DestroyWindow();
}

CGameTableView* CMainFrame::GetTableView() { return m_pTableView; }
// A stand-in pane that is not of the framework's class (the fallback chat pane among them) is none.
CGameChatView* CMainFrame::GetChatView() { return dynamic_cast<CGameChatView*>(m_pChatView); }
CGamePlayerView* CMainFrame::GetPlayerView() { return dynamic_cast<CGamePlayerView*>(m_pPlayerView); }
CCardSkin* CMainFrame::GetCardSkin() { return App() ? &App()->GetCardSkin() : nullptr; }
CCardNotifyHandler* CMainFrame::GetCardNotifyHandler() { return App() ? &App()->GetCardNotifyHandler() : nullptr; }
CCardConnection* CMainFrame::GetCardConnection() { return App() ? &App()->GetCardConnection() : nullptr; }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
  // Returning -1 from WM_CREATE makes Windows give up creating the frame.
  if (CGameFrameWnd::OnCreate(lpCreateStruct) == -1)
    return -1;
  if (!m_dialogBar.Create(this, IDD_DIALOG_BAR, CBRS_TOP | CBRS_TOOLTIPS, IDD_DIALOG_BAR)) {
    OskLogWrite("main frame: the dialog bar cannot be created");
    return -1;
  }
  return 0;
}

// The multiplication comes first to keep precision: 1440 gives 1040 + 10 = 1050, and a small
// screen of 1024 gives 739 + 40 = 779.
int CMainFrame::LeftColumnWidth(int nScreenWidth, BOOL bSmall) { return nScreenWidth * 13 / 18 + (bSmall ? 40 : 10); }

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
  int W = ::GetSystemMetrics(SM_CXSCREEN), H = ::GetSystemMetrics(SM_CYSCREEN);
  CCardApp* pApp = App();
  BOOL bSmall = pApp && pApp->IsSmallScreen();
  int nLeft = LeftColumnWidth(W, bSmall);
  if (!m_outer.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST))
    return FALSE;
  if (!m_outer.CreateView(0, 0, RUNTIME_CLASS(CTableView), CSize(nLeft, H - 50), pContext))
    return FALSE;
  // The inner splitter is a child of the outer one and takes the id of cell (0, 1), which is how
  // it comes to fill that cell in place of a view.
  if (!m_right.CreateStatic(&m_outer, 4, 1, WS_CHILD | WS_VISIBLE, m_outer.IdFromRowCol(0, 1)))
    return FALSE;
  int nRight = W - nLeft;
  if (!m_right.CreateView(0, 0, RUNTIME_CLASS(COperateView), CSize(nRight, 50), pContext) ||
      !m_right.CreateView(1, 0, RUNTIME_CLASS(CAdvertBetView), CSize(nRight, 190), pContext) ||
      !m_right.CreateView(2, 0, RUNTIME_CLASS(CPlayerView), CSize(nRight, bSmall ? 120 : 200), pContext))
    return FALSE;
  // The chat pane is the one pane with a substitute. When the plain pane is used, m_pChatView is
  // not set here.
  if (m_right.CreateView(3, 0, RUNTIME_CLASS(CChatView), CSize(nRight, 100), pContext)) {
    m_pChatView = m_right.GetPane(3, 0);
  } else if (!m_right.CreateView(3, 0, RUNTIME_CLASS(CChatView2), CSize(nRight, 100), pContext)) {
    return FALSE;
  }
  m_outer.SetColumnInfo(0, nLeft, 0);
  m_pTableView = dynamic_cast<CTableView*>(m_outer.GetPane(0, 0));
  m_pOperateView = m_right.GetPane(0, 0);
  m_pAdvertView = dynamic_cast<CAdvertBetView*>(m_right.GetPane(1, 0));
  m_pPlayerView = m_right.GetPane(2, 0);
  OskLogWrite("main frame: panes 1 x 2, right column 4 rows, left column %d of %d", nLeft, W);
  // Comes after the pane pointers are set, since it passes the skin on through them.
  OnSkinApplied();
  // Without a table pane of the right class the client area counts as failed.
  return m_pTableView != nullptr;
}

void CMainFrame::OnSkinApplied()
{
  HBITMAP hVer = skinppGetBitmapRes("SplitterVerBK"), hHor = skinppGetBitmapRes("SplitterHorBK");
  for (CSkinSplitter* pSplitter : {static_cast<CSkinSplitter*>(&m_outer), static_cast<CSkinSplitter*>(&m_right)}) {
    pSplitter->SetDrawMode(SPLITTER_DRAW_BITMAP);
    pSplitter->SetBarBitmaps(hVer, hHor);
  }
  if (m_pTableView)
    m_pTableView->LoadSkinImages();
  if (auto* pOperate = dynamic_cast<COperateView*>(m_pOperateView)) {
    pOperate->LoadSkin();
    if (pOperate->GetSafeHwnd()) {
      // Loading a skin can change the button offsets, so the pane is laid out again at its present
      // size.
      CRect rc;
      pOperate->GetClientRect(&rc);
      pOperate->LayOut(rc.Width(), rc.Height());
    }
  }
}

LRESULT CMainFrame::OnGameEntered(WPARAM, LPARAM)
{
  // The box is made visible before the panes hear of the game.
  if (CGameInfoBox* pBox = GetGameInfoBox())
    pBox->ShowIfActive();
  for (CWnd* pPane : {m_pChatView, m_pOperateView, m_pPlayerView, static_cast<CWnd*>(m_pTableView)})
    if (pPane && pPane->GetSafeHwnd())
      pPane->SendMessage(WM_GAME_ENTERED, 0, 0);
  if (m_pAdvertView && m_pAdvertView->GetSafeHwnd() && App()) {
    CString strUrl = App()->GetAdvertUrl();
    // The message is posted and handled after this function has returned, so it carries a heap
    // copy instead of a pointer into strUrl. The copy is freed here only when posting fails; after
    // that it belongs to the receiver.
    char* pszCopy = strdup(strUrl);
    if (pszCopy && !m_pAdvertView->PostMessage(WM_GAME_ENTERED, (WPARAM)pszCopy, 0))
      free(pszCopy);
  }
  return 0;
}

LRESULT CMainFrame::OnShowPlayerInfo(WPARAM wParam, LPARAM lParam)
{
  plat::Reader r((const void*)wParam, (int)lParam);
  UserRecord record;
  // A short record is refused before any field of it is used.
  if (!wParam || !r.bytes(&record, sizeof record)) {
    OskLogWrite("player details of %d bytes refused", (int)lParam);
    return 0;
  }
  CCardApp* pApp = App();
  // For a looker-on at a valid chair, the details text is replaced by that seat's name.
  if (record.nLookOn && pApp && record.nChair >= 0 && record.nChair <= 3) {
    CString strSeat = pApp->GetSeatName(record.nChair);
    plat::Reader::copy_text((LPCTSTR)strSeat, (size_t)strSeat.GetLength(), record.szDetails, sizeof record.szDetails);
  }
  // Created on first use and then reused for later records.
  if (!m_playerInfoDlg.GetSafeHwnd() && !m_playerInfoDlg.Create(IDD_PLAYER_INFO, this))
    return 0;
  CRect rcDlg, rcPlayers, rcTable;
  m_playerInfoDlg.GetWindowRect(&rcDlg);
  if (m_pPlayerView && m_pTableView) {
    m_pPlayerView->GetWindowRect(&rcPlayers);
    m_pTableView->GetWindowRect(&rcTable);
    // Puts the window left of the player pane with a gap of 5: a pane at 1050 and a window 300
    // wide give x = 745. Size, stacking and focus stay as they are.
    m_playerInfoDlg.SetWindowPos(NULL, rcPlayers.left - 5 - rcDlg.Width(), rcTable.top, 0, 0,
                                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  m_playerInfoDlg.SetRecord(record);
  m_playerInfoDlg.Invalidate();
  m_playerInfoDlg.UpdateWindow();
  m_playerInfoDlg.ShowWindow(SW_SHOW);
  return 0;
}

// TRUE lets the exit go on. Auto-match rooms ask with a countdown box, other rooms with the game's
// own exit dialog.
BOOL CMainFrame::ConfirmExit()
{
  CCardApp* pApp = App();
  if (pApp && pApp->IsAutoMatchRoom()) {
    int nSeconds = 5;
    if (pApp->IsKeepPlayingRoom()) {
      ShowCountdownBox("生命不息，战斗不止，请继续游戏。\r\n(如果有玩家长时间不活动，请您等待2分钟后再退出)", "确定",
                       "取消", &nSeconds, 0, 0, 0, TRUE, FALSE);
      return FALSE;
    }
    // Every result except 2 counts as consent to leave.
    return ShowCountdownBox("游戏还没有结束，现在退出要扣你分，还要扣你银子。确定退出吗？", "确定", "取消", &nSeconds,
                            33, 0, 0, FALSE, FALSE) != 2;
  }
  PlayResourceSound(29015);
  BOOL bAnyChair = pApp && pApp->GetInfoBox().GetAnyChairFlag();
  return CReqExitDlg(bAnyChair, this).DoModal() == IDOK;
}

void CMainFrame::OnRules()
{
  CWaitCursor wait;
  if (CCardApp* pApp = App()) {
    CString strUrl;
    // The format adds no slash after the site, so the setting has to end with one.
    strUrl.Format("%srules/%s.html", (LPCTSTR)Setting(VRAK_SITE_ENV, VRAK_DEFAULT_SITE), (LPCTSTR)pApp->GetShortName());
    pApp->OpenWebPage(strUrl, FALSE);
  }
}

void CMainFrame::OnSettings()
{
  CCardApp* pApp = App();
  if (!pApp)
    return;
  CGameSetDlg dlg(this);
  // The dialog works on a copy, so cancelling leaves the application's settings untouched.
  dlg.m_settings = pApp->GetGameSettings();
  if (dlg.DoModal() != IDOK)
    return;
  // Stored before the repaint and the save, so that both find the new values.
  pApp->GetGameSettings() = dlg.m_settings;
  if (m_pTableView)
    m_pTableView->Invalidate();
  pApp->SaveGameSettings();
}

void CMainFrame::OnForum()
{
  if (CCardApp* pApp = App())
    pApp->OpenWebPage(Setting(VRAK_FORUM_ENV, VRAK_DEFAULT_FORUM), FALSE);
}

// Goes through WM_CLOSE, the message the window's close button also leads to.
void CMainFrame::OnExit() { SendMessage(WM_CLOSE, 0, 0); }
