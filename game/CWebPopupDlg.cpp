/*
 * Shows web pages in framed popup windows; one base class does the work, and two small classes
 * supply layout, position and title. A page address travels as a heap copy in a posted message:
 * PostPageAddress enters it in a shared list, and OnGameEntered takes it out, frees it and opens
 * the page, creating the browser on first use. Copies still listed when the window is destroyed
 * are freed in OnDestroy. The list has no lock and a copy is entered only after the post, so
 * posting and handling must stay on the popup's thread.
 */
#include "game/CWebPopupDlg.h"

#include <cstring>
#include <map>

#include "afx/CDC.h"
#include "framework/FrameworkUtil.h"
#include "res/resource.h"

namespace {
// The four frame rectangles give left, top, right and bottom. The last two entries, browser and
// close button, give left, top, width and height, since PlaceChildren hands them to MoveWindow:
// 305, 5, 20, 20 is a button of 20 by 20.
const WebPopupLayout kInnerWeb = {
    326,
    263,
    {"skins\\skin1\\InnerWeb_Top1.bmp", "skins\\skin1\\InnerWeb_Bottom1.bmp", "skins\\skin1\\InnerWeb_Left1.bmp",
     "skins\\skin1\\InnerWeb_Right1.bmp"},
    {{0, 0, 326, 30}, {3, 263, 323, 265}, {0, 0, 2, 265}, {324, 0, 326, 265}},
    {3, 30, 320, 230},
    {305, 5, 20, 20},
};

// The page fills the space between the frames: 5 + 570 reaches the right frame at 575, and 30 +
// 426 the bottom one at 456. The size 580 by 460 is repeated in CExchActDlg::GetPlacement and has
// to be changed there too.
const WebPopupLayout kExchAct = {
    580,
    460,
    {"skins\\skin1\\ExchAct_Top.bmp", "skins\\skin1\\ExchAct_Bottom.bmp", "skins\\skin1\\ExchAct_Left.bmp",
     "skins\\skin1\\ExchAct_Right.bmp"},
    {{0, 0, 580, 30}, {0, 456, 580, 460}, {0, 0, 5, 480}, {575, 0, 580, 480}},
    {5, 30, 570, 426},
    {540, 0, 34, 23},
};

// The address copies posted and not yet taken, by the popup they went to. The queue drops the
// messages of a window that is destroyed, so the copies are kept here and freed with the popup.
std::multimap<HWND, char*>& PendingCopies()
{
  static std::multimap<HWND, char*> pending;
  return pending;
}

// Takes the copy out of the pending ones; FALSE when it was not posted by PostPageAddress.
BOOL TakePendingCopy(HWND hPopup, char* copy)
{
  auto range = PendingCopies().equal_range(hPopup);
  // Only the pointers are compared, so a value that was never posted is turned down without being
  // read.
  for (auto it = range.first; it != range.second; ++it)
    if (it->second == copy) {
      PendingCopies().erase(it);
      return TRUE;
    }
  return FALSE;
}

// The frames are drawn in this order: top, left, right, bottom.
const int kPaintOrder[4] = {0, 2, 3, 1};
}  // namespace

// WM_GAME_ENTERED carries a page address here, with the heap copy in wParam.
BEGIN_MESSAGE_MAP(CWebPopupDlg, CDialog)
  ON_WM_PAINT()
  ON_WM_NCHITTEST()
  ON_WM_SIZE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_GAME_ENTERED, OnGameEntered)
  ON_MESSAGE(WM_GAME_HTML_LINK, CloseOnMemberCloseLink)
END_MESSAGE_MAP()

CWebPopupDlg::CWebPopupDlg(UINT nIDTemplate, UINT nCloseID, const WebPopupLayout& layout, CWnd* pParent)
    : CDialog(nIDTemplate, pParent), m_nCloseID(nCloseID), m_layout(layout)
{
}

// Destroys the window while the browser and the frame pictures still exist as members.
CWebPopupDlg::~CWebPopupDlg()
{
  if (m_hWnd)
    DestroyWindow();
}

BOOL CWebPopupDlg::OnInitDialog()
{
  CDialog::OnInitDialog();
  CPoint at = GetPlacement();
  SetWindowPos(NULL, at.x, at.y, m_layout.nWidth, m_layout.nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  CString root = GetExeDir();
  // The picture paths are relative to the program's folder. A picture that is not valid after
  // loading is skipped in OnPaint.
  for (int i = 0; i < 4; i++)
    m_frames[i].Load(root + m_layout.pszFrames[i], CXIMAGE_FORMAT_BMP);
  PlaceChildren();
  return TRUE;
}

// Returns TRUE when the copy is on its way and owned by the pending list. If the window is gone or
// the post fails, the copy is freed here. A null address is sent as an empty string.
BOOL CWebPopupDlg::PostPageAddress(HWND hPopup, LPCTSTR pszUrl)
{
  size_t n = std::strlen(pszUrl ? pszUrl : "");
  char* copy = new char[n + 1];
  std::memcpy(copy, pszUrl ? pszUrl : "", n + 1);
  if (hPopup && ::IsWindow(hPopup) && ::PostMessageA(hPopup, WM_GAME_ENTERED, (WPARAM)copy, 0)) {
    PendingCopies().emplace(hPopup, copy);
    return TRUE;
  }
  delete[] copy;
  return FALSE;
}

LRESULT CWebPopupDlg::OnGameEntered(WPARAM wParam, LPARAM)
{
  char* copy = reinterpret_cast<char*>(wParam);
  if (!TakePendingCopy(m_hWnd, copy))
    return 0;
  // The text is copied before the buffer is freed, so the early return below leaks nothing.
  CString url = copy;
  delete[] copy;
  if (!m_browser.m_hWnd && !m_browser.CreateFromStatic(IDC_WEB_PLACE, this))
    return 0;
  // The restriction and the allow list are set before NavigateUrl, so that they apply to the page
  // being opened.
  m_browser.SetRestricted(TRUE);
  m_browser.SetAllowListFile(GetDomainDatPath());
  m_browser.SetNotifyParent(TRUE);
  m_browser.NavigateUrl(url);
  PlaceChildren();
  m_browser.ShowWindow(SW_SHOW);
  return 0;
}

// Takes ownership of the link object and frees it whether or not it asks to close; the answer is
// read before the delete.
LRESULT CWebPopupDlg::CloseOnMemberCloseLink(WPARAM wParam, LPARAM)
{
  CGameLink* link = reinterpret_cast<CGameLink*>(wParam);
  BOOL bClose = link && link->IsMemberClose();
  delete link;
  if (bClose)
    DestroyWindow();
  return 0;
}

void CWebPopupDlg::OnDestroy()
{
  // Addresses posted but not yet taken went with the window's messages: they are freed here.
  auto range = PendingCopies().equal_range(m_hWnd);
  for (auto it = range.first; it != range.second; ++it)
    delete[] it->second;
  PendingCopies().erase(range.first, range.second);
  CDialog::OnDestroy();
}

BOOL CWebPopupDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
  if (LOWORD(wParam) == m_nCloseID && HIWORD(wParam) == BN_CLICKED) {
    CloseWebPopup();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CWebPopupDlg::CloseWebPopup()
{
  ShowWindow(SW_HIDE);
  DestroyWindow();
}

void CWebPopupDlg::ShowAndRedraw()
{
  ShowWindow(SW_SHOW);
  RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// Reports the client area as a title bar, so the popup can be dragged by its frame. Child windows
// such as the browser get their own hit tests.
LRESULT CWebPopupDlg::OnNcHitTest(CPoint point)
{
  CRect client;
  GetClientRect(&client);
  ClientToScreen(&client);
  if (client.PtInRect(point))
    return HTCAPTION;
  return (LRESULT)Default();
}

// Sizes can arrive before the browser exists, so it is tested here and in PlaceChildren.
void CWebPopupDlg::OnSize(UINT nType, int cx, int cy)
{
  CDialog::OnSize(nType, cx, cy);
  PlaceChildren();
  if (m_browser.m_hWnd)
    m_browser.ShowWindow(SW_SHOW);
}

void CWebPopupDlg::PlaceChildren()
{
  const RECT& b = m_layout.browser;
  if (m_browser.m_hWnd)
    m_browser.MoveWindow(b.left, b.top, b.right, b.bottom);
  const RECT& c = m_layout.close;
  if (CWnd* close = GetDlgItem(m_nCloseID))
    close->MoveWindow(c.left, c.top, c.right, c.bottom);
}

void CWebPopupDlg::OnPaint()
{
  CPaintDC dc(this);
  for (int i : kPaintOrder)
    if (m_frames[i].IsValid())
      m_frames[i].Draw(dc.m_hDC, m_layout.frames[i]);
  DrawTitle(&dc);
}

// ---- The two popups -------------------------------------------------------------------------

CInnerWebDlg::CInnerWebDlg(CWnd* pParent) : CWebPopupDlg(IDD_INNER_WEB, IDC_INNER_WEB_CLOSE, kInnerWeb, pParent) {}

// Works from the size of the main window: 1024 by 768 gives 674, 468.
CPoint CInnerWebDlg::GetPlacement()
{
  CRect main(0, 0, 0, 0);
  if (CWnd* pMain = AfxGetMainWnd(); pMain && pMain->m_hWnd)
    pMain->GetWindowRect(&main);
  return CPoint(main.Width() - 350, main.Height() - 300);
}

// The popup gets no parent; the table pane is kept only to place the window over it.
CExchActDlg::CExchActDlg(CWnd* pTable)
    : CWebPopupDlg(IDD_EXCH_ACT, IDC_EXCH_ACT_CLOSE, kExchAct, NULL), m_pTable(pTable)
{
  m_titleFont.CreateFont(-13, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 1, 2, 1, 1, "宋体");
}

// Centres the popup on the table: one spanning 100 to 1100 and 50 to 750 gives 310, 170. Negative
// results become 0, which is also where it lands without a table window.
CPoint CExchActDlg::GetPlacement()
{
  CRect table(0, 0, 0, 0);
  if (m_pTable && m_pTable->m_hWnd)
    m_pTable->GetWindowRect(&table);
  int x = (table.left + table.right - 580) / 2;
  int y = (table.top + table.bottom - 460) / 2;
  return CPoint(x < 0 ? 0 : x, y < 0 ? 0 : y);
}

void CExchActDlg::DrawTitle(CDC* pDC)
{
  CFont* pOld = pDC->SelectObject(&m_titleFont);
  pDC->SetBkMode(TRANSPARENT);
  pDC->SetTextColor(RGB(0, 0, 0));
  pDC->TextOut(8, 7, "奖品兑换");
  // The old font is put back so that the title font is not left selected in the device context.
  pDC->SelectObject(pOld);
}
