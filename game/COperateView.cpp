/*
 * Spaces four equal buttons across the pane and paints its background from the skin's bitmaps.
 * LoadSkin only reads values: the buttons have no size until it has run, and its caller must lay
 * out and repaint afterwards. Sizes lead to LayOut, while button commands go on to the main frame,
 * looked up anew each time.
 */
#include "game/COperateView.h"

#include "framework/CGameApp.h"
#include "framework/CGameTableView.h"
#include "framework/FrameworkUtil.h"
#include "framework/GameMessages.h"
#include "game/CCardSkin.h"
#include "game/CMainFrame.h"
#include "game/CTableElement.h"
#include "res/resource.h"
#include "win/skinpp.h"

IMPLEMENT_DYNCREATE(COperateView, CGameFormView)

BEGIN_MESSAGE_MAP(COperateView, CGameFormView)
  ON_WM_SIZE()
  ON_WM_ERASEBKGND()
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_COMMAND(IDC_OP_RULES, OnRules)
  ON_COMMAND(IDC_OP_SETTINGS, OnSettings)
  ON_COMMAND(IDC_OP_FORUM, OnForum)
  ON_COMMAND(IDC_OP_EXIT, OnExit)
END_MESSAGE_MAP()

namespace {

// This is the order from left to right; DoDataExchange binds and LayOut places the buttons by the
// same index.
const int kButtonIds[OPERATE_BUTTON_COUNT] = {IDC_OP_RULES, IDC_OP_SETTINGS, IDC_OP_FORUM, IDC_OP_EXIT};

// Null while there is no main window or it is of another class; the commands then do nothing.
CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }

}  // namespace

COperateView::COperateView() : CGameFormView(IDD_OPERATE_VIEW) {}

COperateView::~COperateView() = default;

void COperateView::DoDataExchange(CDataExchange* pDX)
{
  CGameFormView::DoDataExchange(pDX);
  // The button objects get their windows in the first exchange. Sizes that arrive earlier are
  // turned away by LayOut.
  for (int i = 0; i < OPERATE_BUTTON_COUNT; i++)
    DDX_Control(pDX, kButtonIds[i], m_buttons[i]);
}

void COperateView::OnInitialUpdate() { CGameFormView::OnInitialUpdate(); }

void COperateView::LoadSkin()
{
  m_hBackground = skinppGetBitmapRes("OperateBK");
  m_hCorner = skinppGetBitmapRes("CornerRightTop");
  CGameApp* pApp = GetApp();
  CGameSkin* pSkin = pApp ? pApp->GetSkin() : nullptr;
  m_nButtonWidth = pSkin ? pSkin->GetButtonWidth() : 0;
  m_nButtonHeight = pSkin ? pSkin->GetButtonHeight() : 0;
  // Without a card skin the offset and interval keep their earlier values, whereas width and
  // height fall to 0 when there is no skin at all.
  if (auto* pCardSkin = dynamic_cast<CCardSkin*>(pSkin)) {
    m_nButtonTopOffset = pCardSkin->GetButtonTopOffset();
    m_nButtonInterval = pCardSkin->GetButtonInterval();
  }
}

LRESULT COperateView::OnGameEntered(WPARAM, LPARAM) { return 0; }

// ---- Layout and painting ----------------------------------------------------------------------

void COperateView::OnSize(UINT nType, int cx, int cy)
{
  CGameFormView::OnSize(nType, cx, cy);
  CRect all(0, 0, cx, cy);
  InvalidateRect(&all, TRUE);
  // The form view may have shown or hidden its scroll bars meanwhile, sending a size of its own:
  // the buttons go by the client as it is now.
  CRect client;
  GetClientRect(&client);
  LayOut(client.Width(), client.Height());
}

void COperateView::LayOut(int cx, int cy)
{
  // The last button is bound last, so its window shows that the whole row is ready.
  if (cx == 0 || !m_buttons[OPERATE_BUTTON_COUNT - 1].m_hWnd)
    return;
  int w = m_nButtonWidth, h = m_nButtonHeight;
  // Four buttons have five gaps. With cx 300 and w 60 the gap is (300 - 240) / 5 = 12, and the
  // buttons start at 12, 84, 156 and 228.
  int gap = (cx - OPERATE_BUTTON_COUNT * w) / (OPERATE_BUTTON_COUNT + 1);
  int y = (cy - h) / 2 - 1;
  for (int i = 0; i < OPERATE_BUTTON_COUNT; i++)
    if (m_buttons[i].m_hWnd)
      m_buttons[i].MoveWindow((i + 1) * gap + i * w, y, w, h);
}

BOOL COperateView::OnEraseBkgnd(CDC* pDC)
{
  CWinThread* pThread = AfxGetThread();
  // Without a main window nothing is painted, but the background is still reported as erased.
  if (!pThread || !pThread->GetMainWnd())
    return TRUE;
  CRect rc;
  GetClientRect(&rc);
  CMainFrame* pFrame = Frame();
  CGameTableView* pTable = pFrame ? pFrame->GetTableView() : nullptr;
  TileBitmap(pDC, rc, m_hBackground, pTable ? pTable->GetBackgroundColor() : 0);
  CSize corner = GetBitmapSize(m_hCorner);
  if (corner.cx > 0) {
    CDC memDC;
    memDC.CreateCompatibleDC(pDC);
    // The old bitmap is selected back before memDC goes, because the corner picture belongs to the
    // skin library and must outlive this DC.
    HGDIOBJ hOld = ::SelectObject(memDC.GetSafeHdc(), m_hCorner);
    // Starting 5 pixels from the right edge, at most the picture's first 5 columns show. Magenta
    // is the transparent colour.
    TransparentBlt(pDC, rc.Width() - 5, 0, corner.cx, corner.cy, &memDC, 0, 0, 0xFF00FF);
    ::SelectObject(memDC.GetSafeHdc(), hOld);
  }
  return TRUE;
}

// ---- Commands, handed to the main frame -------------------------------------------------------

void COperateView::OnRules()
{
  if (CMainFrame* pFrame = Frame())
    pFrame->OnRules();
}

void COperateView::OnSettings()
{
  if (CMainFrame* pFrame = Frame())
    pFrame->OnSettings();
}

void COperateView::OnForum()
{
  if (CMainFrame* pFrame = Frame())
    pFrame->OnForum();
}

void COperateView::OnExit()
{
  if (CMainFrame* pFrame = Frame())
    pFrame->OnExit();
}
